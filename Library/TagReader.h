// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Library/LibraryIndex.h"

#include <QSet>
#include <QString>

// Reads one file's tags through TagLib.
namespace TagReader {

// The lower-case file name endings TagLib reads ("mp3", "flac", "ogg", "opus", "m4a", …).
const QSet<QString>& audioSuffixes();
bool hasAudioSuffix(const QString& fileName);
// The same for a name as the file system spells it (no decoding: called for every file).
bool hasAudioSuffix(const char* fileName);

// The file's tags and duration into `track` (its path left as is); false when TagLib cannot
// read the file (broken, truncated, gone, not audio). Texts are cleaned of control characters
// and kept to a sane length whatever the file holds.
bool readTrack(const QString& path, LibraryTrack& track);
// The same for a path as the file system spells it.
bool readTrackAt(const QByteArray& encodedPath, LibraryTrack& track);

} // namespace TagReader
