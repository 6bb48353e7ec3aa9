// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TaggedAudioFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

namespace TaggedAudioFiles {

namespace {

// Passes the text to TagLib as a wide string, so characters beyond Latin-1 are kept.
TagLib::String toTagLib(const QString& text)
{
    return TagLib::String(text.toStdWString());
}

// Declared ahead because templateFile picks them by suffix before they are defined further down.
QByteArray opusFile();
QByteArray m4aFile();

// The untagged file of one format, made once.
QString templateFile(const QString& suffix)
{
    // Both statics live until the program ends, when the folder and its templates are removed. A
    // suffix that failed is never put in made, so the next call tries it again.
    static QTemporaryDir folder;
    static QHash<QString, QString> made;
    if (const auto it = made.constFind(suffix); it != made.constEnd())
        return *it;
    const QString path = folder.filePath(QStringLiteral("template.") + suffix);
    // Only mp3, opus and m4a are built in memory. Every other suffix, flac, ogg and wav included,
    // gets an empty array here and is handed to sox below, which fails for a format it cannot
    // write.
    const QByteArray written = suffix == QLatin1String("mp3") ? mp3Frames(40)
        : suffix == QLatin1String("opus")                    ? opusFile()
        : suffix == QLatin1String("m4a")                     ? m4aFile()
                                                             : QByteArray();
    if (!written.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(written) < 0)
            return {};
    } else {
        // Half a second of a quiet tone, mono at 8 kHz: the smallest real file of the format.
        const int rc = QProcess::execute(QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"), QStringLiteral("1"),
             path, QStringLiteral("synth"), QStringLiteral("0.5"), QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.1")});
        // The exit status alone is not taken as proof: the file must also exist before it is
        // cached.
        if (rc != 0 || !QFileInfo::exists(path))
            return {};
    }
    made.insert(suffix, path);
    return path;
}

// Little-endian writers, each built from the smaller one: le32(0x01020304) gives the bytes 04 03
// 02 01.
QByteArray le16(quint16 n) { return QByteArray(1, char(n & 0xFF)) + char(n >> 8); }
QByteArray le32(quint32 n) { return le16(quint16(n & 0xFFFF)) + le16(quint16(n >> 16)); }
QByteArray le64(quint64 n) { return le32(quint32(n & 0xFFFFFFFF)) + le32(quint32(n >> 32)); }
// Big-endian, as MP4 box fields need. It fills from the last byte back, so be32(500) gives 00 00
// 01 F4.
QByteArray be32(quint32 n)
{
    QByteArray out(4, '\0');
    for (int i = 3; i >= 0; --i, n >>= 8)
        out[i] = char(n & 0xFF);
    return out;
}

// The Ogg page checksum: CRC-32, polynomial 0x04c11db7, not reflected, starting at 0.
quint32 oggCrc(const QByteArray& page)
{
    // Shifts each byte into the top of the register and steps through it bit by bit. It runs over
    // the whole page while the checksum field is still zero, as the Ogg format requires.
    quint32 crc = 0;
    for (const char byte : page) {
        crc ^= quint32(quint8(byte)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Wraps one whole packet in a single page. The lacing table holds 255 for each full 255 bytes,
// then the remainder: 300 bytes become 255, 45, and exactly 255 bytes become 255, 0. The closing
// value below 255 marks where the packet ends.
QByteArray oggPage(const QByteArray& packet, char flags, quint64 granule, quint32 sequence)
{
    QByteArray segments;
    qsizetype left = packet.size();
    do {
        segments.append(char(std::min<qsizetype>(left, 255)));
        left -= 255;
    } while (left >= 0);
    QByteArray page = QByteArray("OggS", 4) + char(0) + flags + le64(granule) + le32(0x436f7276) + le32(sequence) + le32(0)
        + char(segments.size()) + segments + packet;
    // Written over bytes 22 to 25, the header's checksum field, which lies 4 + 1 + 1 + 8 + 4 + 4
    // bytes in.
    const QByteArray crc = le32(oggCrc(page));
    page.replace(22, 4, crc);
    return page;
}

// An Ogg Opus stream: the identification header, an empty comment header, and one packet of
// silence ending at half a second (48 kHz granules).
QByteArray opusFile()
{
    const QByteArray head = QByteArray("OpusHead", 8) + char(1) + char(1) + le16(312) + le32(48000) + le16(0) + char(0);
    // A comment header with a 7-byte vendor string and a count of zero comments, which TagLib
    // fills when tagging.
    const QByteArray tags = QByteArray("OpusTags", 8) + le32(7) + QByteArray("Corvale") + le32(0);
    const QByteArray silence("\xf8\xff\xfe", 3); // one 20 ms CELT frame of silence
    // The first page is flagged 0x02 as the stream's start and the last 0x04 as its end. The final
    // granule is 24000, half a second at 48 kHz, plus the same 312 the head carries as pre-skip.
    return oggPage(head, 0x02, 0, 0) + oggPage(tags, 0x00, 0, 1) + oggPage(silence, 0x04, 24000 + 312, 2);
}

QByteArray atom(const char* type, const QByteArray& body)
{
    // Each box is its 32-bit size, which counts its own 8-byte header, then the four-letter type,
    // then the body. An empty mdat is therefore 8 bytes.
    return be32(quint32(body.size() + 8)) + QByteArray(type, 4) + body;
}

// An M4A file with an AAC track description and no samples: enough for TagLib to read and
// write its tags and to know its length (half a second).
QByteArray m4aFile()
{
    const QByteArray ftyp = atom("ftyp", QByteArray("M4A ", 4) + be32(0) + QByteArray("M4A mp42isom", 12));
    // Timescale 1000 with duration 500 gives the movie half a second.
    const QByteArray mvhd = atom("mvhd", be32(0) + be32(0) + be32(0) + be32(1000) + be32(500) + be32(0x00010000)
        + QByteArray("\x01\x00", 2) + QByteArray(10, '\0')
        + be32(0x00010000) + be32(0) + be32(0) + be32(0) + be32(0x00010000) + be32(0) + be32(0) + be32(0) + be32(0x40000000)
        + QByteArray(24, '\0') + be32(2));
    // The media header repeats the length in its own units: 22050 at 44100 per second is also half
    // a second.
    const QByteArray mdhd = atom("mdhd", be32(0) + be32(0) + be32(0) + be32(44100) + be32(22050) + be32(0x55c40000));
    const QByteArray hdlr = atom("hdlr", be32(0) + be32(0) + QByteArray("soun", 4) + QByteArray(12, '\0') + QByteArray(1, '\0'));
    const QByteArray esds = atom("esds", be32(0) + QByteArray("\x03\x19\x00\x01\x00\x04\x11\x40\x15\x00\x00\x00\x00\x01\xf4\x00\x00\x01\xf4\x00\x05\x02\x12\x08\x06\x01\x02", 27));
    // The sample rate field is 16.16 fixed point, hence 44100 shifted left by 16.
    const QByteArray mp4a = atom("mp4a", QByteArray(6, '\0') + QByteArray("\x00\x01", 2) + QByteArray(8, '\0')
        + QByteArray("\x00\x01\x00\x10", 4) + QByteArray(4, '\0') + be32(44100u << 16) + esds);
    const QByteArray stsd = atom("stsd", be32(0) + be32(1) + mp4a);
    // Every sample table has zero entries, so the track describes AAC but holds no samples,
    // matching the empty mdat.
    const QByteArray stbl = atom("stbl", stsd + atom("stts", be32(0) + be32(0)) + atom("stsc", be32(0) + be32(0))
        + atom("stsz", be32(0) + be32(0) + be32(0)) + atom("stco", be32(0) + be32(0)));
    const QByteArray minf = atom("minf", atom("smhd", be32(0) + be32(0)) + stbl);
    const QByteArray trak = atom("trak", atom("tkhd", be32(7) + QByteArray(80, '\0')) + atom("mdia", mdhd + hdlr + minf));
    return ftyp + atom("moov", mvhd + trak) + atom("mdat", QByteArray());
}

} // namespace

QByteArray mp3Frames(int frames)
{
    // Header FF FB 90 64: MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, no padding, joint stereo;
    // 144 * 128000 / 44100 = 417 bytes a frame.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    // Each frame is the same header followed by zeros. The 40 frames the mp3 template asks for
    // come to 16680 bytes, about a second.
    return frame.repeated(frames);
}

QByteArray id3v24ArtistTag(const QByteArray& bytes, char encoding)
{
    // ID3v2.4 sizes keep 7 bits per byte with the top bit clear: 200 becomes 00 00 01 48.
    const auto syncsafe = [](quint32 n) {
        QByteArray out(4, '\0');
        for (int i = 3; i >= 0; --i) {
            out[i] = char(n & 0x7F);
            n >>= 7;
        }
        return out;
    };
    // The frame size counts the encoding byte plus the text, and two zero flag bytes follow it.
    // The tag header gives version 4.0 with no flags, and its size covers everything after its own
    // ten bytes.
    QByteArray frame = QByteArray("TPE1") + syncsafe(quint32(bytes.size() + 1)) + QByteArray(2, '\0') + encoding + bytes;
    return QByteArray("ID3\x04\x00\x00", 6) + syncsafe(quint32(frame.size())) + frame;
}

bool tag(const QString& path, const Tags& tags)
{
    const QByteArray name = QFile::encodeName(path);
    // false skips reading audio properties; only the tags are read and written.
    TagLib::FileRef ref(name.constData(), false);
    // A file TagLib cannot open, or one with no tag at all, fails here before anything changes.
    if (ref.isNull() || !ref.tag())
        return false;
    TagLib::PropertyMap properties = ref.file()->properties();
    // Empty text, or a track or disc of 0 or less, removes the key instead of writing an empty
    // value. A later tag call can therefore clear what an earlier one set.
    const auto set = [&properties](const char* key, const QString& value) {
        if (value.isEmpty())
            properties.erase(key);
        else
            properties.replace(key, TagLib::StringList(toTagLib(value)));
    };
    set("ARTIST", tags.artist);
    set("ALBUMARTIST", tags.albumArtist);
    set("ALBUM", tags.album);
    set("TITLE", tags.title);
    set("TRACKNUMBER", tags.track > 0 ? QString::number(tags.track) : QString());
    set("DISCNUMBER", tags.disc > 0 ? QString::number(tags.disc) : QString());
    ref.file()->setProperties(properties);
    return ref.save();
}

bool write(const QString& path, const Tags& tags)
{
    // The suffix is lower-cased, so song.FLAC uses the flac template. A name with no suffix gets
    // an empty one and goes to sox.
    const QString source = templateFile(QFileInfo(path).suffix().toLower());
    if (source.isEmpty())
        return false;
    // QFile::copy does not overwrite, so any file already at the path is removed first. Tagging
    // runs only if both copying and setting permissions succeeded.
    QFile::remove(path);
    return QFile::copy(source, path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
        && tag(path, tags);
}

} // namespace TaggedAudioFiles
