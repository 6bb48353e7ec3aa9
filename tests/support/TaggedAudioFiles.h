// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real, short audio files with real tags, for the music index's tests and its benchmark:
// FLAC, Ogg Vorbis and WAV made by sox; MP3 from plain MPEG frames, Ogg Opus and M4A (AAC)
// from their headers written here (no encoder for them is at hand); each tagged through
// TagLib. One file of each format is made once per process and copied, so ten thousand files
// cost ten thousand copies and tag writes, not ten thousand encoder runs.

#include <QByteArray>
#include <QString>

namespace TaggedAudioFiles {

struct Tags {
    QString artist;
    QString albumArtist;
    QString album;
    QString title;
    int track = 0;
    int disc = 0;
};

// Writes a tagged file of the format `path` ends with ("flac", "ogg", "wav", "mp3", "opus",
// "m4a"); false
// when it could not (sox missing, no room).
bool write(const QString& path, const Tags& tags);
// Tags an existing file through TagLib.
bool tag(const QString& path, const Tags& tags);
// `frames` MPEG-1 Layer III frames of silence (128 kbit/s, 44.1 kHz), about 26 ms each.
QByteArray mp3Frames(int frames);
// An ID3v2.4 tag with one artist frame holding `bytes` as its text in `encoding` (0 Latin-1,
// 3 UTF-8), written by hand so the bytes may be malformed.
QByteArray id3v24ArtistTag(const QByteArray& bytes, char encoding);

} // namespace TaggedAudioFiles
