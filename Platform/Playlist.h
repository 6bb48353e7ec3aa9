// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// M3U8 playlists handed to the user's music player: written into the cache folder, one file per
// hand-over, and cleaned up later, since a player reads the file when it is given it and some
// re-read it when their queue restarts.

#include <QByteArray>
#include <QList>
#include <QString>

// One track of a playlist.
struct PlaylistEntry {
    QString path;   // absolute file path
    QString artist;
    QString title;
    int seconds = 0; // 0 when unknown; written as -1, as M3U has it
};

namespace Playlist {

// Playlists kept beside the newest one: older ones beyond this count go at the next write.
constexpr int keptPlaylists = 20;
// A playlist older than this goes at the next write, however few there are.
constexpr qint64 keptSeconds = 24 * 60 * 60;

// The M3U8 text: "#EXTM3U", then per entry "#EXTINF:<seconds>,<Artist> - <Title>" and its path.
// Nothing in a tag can break a line or start one: carriage returns, line feeds and other control
// characters become spaces. A path that holds a control character is written as its
// percent-encoded file:// address, so that it stays on its one line.
QByteArray m3u8(const QList<PlaylistEntry>& entries);

// The folder playlists are written to: "playlists" in the XDG cache folder of the application.
QString folder();

// Writes the entries whose file is still there as a new playlist in folder(), after removing
// the playlists the limits above let go. Returns the playlist's absolute path, or an empty
// text (with errorText set) when none of the files is there or the file cannot be written.
QString write(const QList<PlaylistEntry>& entries, QString* errorText = nullptr);

// Removes the playlists of the folder beyond the limits above (only files this writer names).
void removeOldPlaylists(const QString& folderPath);

} // namespace Playlist
