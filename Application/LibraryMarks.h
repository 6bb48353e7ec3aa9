// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the artist rows learn from the user's own music: whether an artist is in it (the
// mark, the accessible name's ", in your library"), and whether artists the user knows are
// hidden from the similar-artist columns and the recommendations ("Hide Artists I Know").
// Without a music index (tests, or no folder) every answer is "no" and nothing changes.

#include <QString>
#include <QStringList>

namespace LibraryMarks {

// Defaults keys: the folders scanned (a list of paths), and the hiding toggle.
inline constexpr const char* musicFoldersKey = "MusicFolders";
inline constexpr const char* hideKnownArtistsKey = "HideKnownArtists";

// Tracks of the artist in the shared index; 0 without one.
int trackCount(const QString& artist);
// In the library, or played often enough to count as known.
bool isKnown(const QString& artist);

// "HideKnownArtists", read from the defaults store at first use and kept.
bool hidesKnownArtists();
void setHidesKnownArtists(bool hide);

// The folders the user chose ("MusicFolders"), else the XDG music folder.
QStringList musicFolders();
// Stores the folders; an empty list stores that none is wanted.
void setMusicFolders(const QStringList& folders);

} // namespace LibraryMarks
