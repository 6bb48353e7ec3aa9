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

TagLib::String toTagLib(const QString& text)
{
    return TagLib::String(text.toStdWString());
}

// The untagged file of one format, made once.
QString templateFile(const QString& suffix)
{
    static QTemporaryDir folder;
    static QHash<QString, QString> made;
    if (const auto it = made.constFind(suffix); it != made.constEnd())
        return *it;
    const QString path = folder.filePath(QStringLiteral("template.") + suffix);
    if (suffix == QLatin1String("mp3")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(mp3Frames(40)) < 0)
            return {};
    } else {
        // Half a second of a quiet tone, mono at 8 kHz: the smallest real file of the format.
        const int rc = QProcess::execute(QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-c"), QStringLiteral("1"),
             path, QStringLiteral("synth"), QStringLiteral("0.5"), QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.1")});
        if (rc != 0 || !QFileInfo::exists(path))
            return {};
    }
    made.insert(suffix, path);
    return path;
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
    return frame.repeated(frames);
}

QByteArray id3v24ArtistTag(const QByteArray& bytes, char encoding)
{
    const auto syncsafe = [](quint32 n) {
        QByteArray out(4, '\0');
        for (int i = 3; i >= 0; --i) {
            out[i] = char(n & 0x7F);
            n >>= 7;
        }
        return out;
    };
    QByteArray frame = QByteArray("TPE1") + syncsafe(quint32(bytes.size() + 1)) + QByteArray(2, '\0') + encoding + bytes;
    return QByteArray("ID3\x04\x00\x00", 6) + syncsafe(quint32(frame.size())) + frame;
}

bool tag(const QString& path, const Tags& tags)
{
    const QByteArray name = QFile::encodeName(path);
    TagLib::FileRef ref(name.constData(), false);
    if (ref.isNull() || !ref.tag())
        return false;
    TagLib::PropertyMap properties = ref.file()->properties();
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
    const QString source = templateFile(QFileInfo(path).suffix().toLower());
    if (source.isEmpty())
        return false;
    QFile::remove(path);
    return QFile::copy(source, path) && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
        && tag(path, tags);
}

} // namespace TaggedAudioFiles
