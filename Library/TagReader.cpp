// SPDX-License-Identifier: GPL-3.0-or-later
#include "Library/TagReader.h"

#include <QFile>

#include <cstring>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

namespace TagReader {

namespace {

// A tag is text a person wrote; anything longer is a broken or hostile file, and the rows
// could not show it anyway.
constexpr qsizetype maxTextLength = 1024;

QString cleaned(const TagLib::String& text)
{
    QString result = QString::fromStdWString(text.toWString());
    if (result.size() > maxTextLength)
        result.truncate(maxTextLength);
    // NULs and other control characters come from broken tags; they would cut or garble the
    // text where it is drawn.
    for (QChar& ch : result) {
        if (ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Surrogate)
            ch = QLatin1Char(' ');
    }
    return result.trimmed();
}

int leadingNumber(const TagLib::StringList& values)
{
    if (values.isEmpty())
        return 0;
    // "2/3" is disc 2 of 3.
    const QString text = cleaned(values.front());
    int n = 0;
    for (const QChar ch : text) {
        if (!ch.isDigit() || ch.digitValue() < 0)
            break;
        if (n > 100000)
            break;
        n = n * 10 + ch.digitValue();
    }
    return n;
}

} // namespace

const QSet<QString>& audioSuffixes()
{
    static const QSet<QString> suffixes = [] {
        QSet<QString> set;
        for (const TagLib::String& ext : TagLib::FileRef::defaultFileExtensions())
            set.insert(QString::fromStdWString(ext.toWString()).toLower());
        // Tracker module formats are no one's artist credits.
        for (const char* skip : {"mod", "module", "nst", "wow", "s3m", "it", "xm"})
            set.remove(QString::fromLatin1(skip));
        return set;
    }();
    return suffixes;
}

bool hasAudioSuffix(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || fileName.size() - dot > 6)
        return false;
    return audioSuffixes().contains(fileName.mid(dot + 1).toLower());
}

bool hasAudioSuffix(const char* fileName)
{
    // The endings are ASCII and at most five letters: lower-cased into a small buffer.
    static const QSet<QByteArray> suffixes = [] {
        QSet<QByteArray> set;
        for (const QString& suffix : audioSuffixes())
            set.insert(suffix.toLatin1());
        return set;
    }();
    const char* dot = std::strrchr(fileName, '.');
    if (!dot)
        return false;
    char lower[8];
    size_t n = 0;
    for (const char* c = dot + 1; *c; ++c) {
        if (n == sizeof lower - 1)
            return false;
        lower[n++] = char(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
    return suffixes.contains(QByteArray::fromRawData(lower, qsizetype(n)));
}

bool readTrack(const QString& path, LibraryTrack& track)
{
    return readTrackAt(QFile::encodeName(path), track);
}

bool readTrackAt(const QByteArray& name, LibraryTrack& track)
{
    TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Fast);
    if (ref.isNull() || !ref.file()->isValid())
        return false;
    if (const TagLib::Tag* tag = ref.tag()) {
        track.artist = cleaned(tag->artist());
        track.album = cleaned(tag->album());
        track.title = cleaned(tag->title());
        track.track = int(std::min(tag->track(), 100000u));
    }
    const TagLib::PropertyMap properties = ref.file()->properties();
    const auto albumArtist = properties.find("ALBUMARTIST");
    if (albumArtist != properties.end() && !albumArtist->second.isEmpty())
        track.albumArtist = cleaned(albumArtist->second.front());
    const auto disc = properties.find("DISCNUMBER");
    if (disc != properties.end())
        track.disc = leadingNumber(disc->second);
    if (const TagLib::AudioProperties* audio = ref.audioProperties())
        track.seconds = std::max(0, audio->lengthInSeconds());
    return true;
}

} // namespace TagReader
