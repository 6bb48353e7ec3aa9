// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/Playlist.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

// removeOldPlaylists only removes files named with this prefix and suffix, so other files in the
// folder stay.
const QString filePrefix = QStringLiteral("corvale-");
const QString fileSuffix = QStringLiteral(".m3u8");

bool isControl(QChar c)
{
    // The Unicode line and paragraph separators count with the Cc control characters, since they
    // too end a line of text.
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A tag on the one line of its #EXTINF: every control character, line breaks above all, a space.
QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (isControl(c))
            c = u' ';
    }
    // Trimming drops the spaces the replacement leaves at either end, so "Title\n" becomes
    // "Title".
    return line.trimmed();
}

bool holdsControl(const QString& text)
{
    return std::any_of(text.begin(), text.end(), isControl);
}

} // namespace

QByteArray Playlist::m3u8(const QList<PlaylistEntry>& entries)
{
    QByteArray text = "#EXTM3U\n";
    for (const PlaylistEntry& entry : entries) {
        const QString artist = oneLine(entry.artist);
        const QString title = oneLine(entry.title);
        // Artist and title join as "Artist - Title"; with one of them missing, the other stands
        // alone.
        QString label = artist.isEmpty() ? title : title.isEmpty() ? artist : artist + QStringLiteral(" - ") + title;
        if (label.isEmpty())
            label = QFileInfo(entry.path).completeBaseName();
        // The file name may hold control characters too, hence oneLine again. A length of zero or
        // less is written as -1, so seconds 0 gives "#EXTINF:-1,".
        text += "#EXTINF:" + QByteArray::number(entry.seconds > 0 ? entry.seconds : -1) + ',' + oneLine(label).toUtf8() + '\n';
        // A path starts with "/", so never reads as a comment; one with a line break in it
        // would split, so it goes as an address, whose escapes keep it on one line.
        if (holdsControl(entry.path))
            text += QUrl::fromLocalFile(entry.path).toEncoded() + '\n';
        else
            text += entry.path.toUtf8() + '\n';
    }
    return text;
}

QString Playlist::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/corvale/playlists");
}

void Playlist::removeOldPlaylists(const QString& folderPath)
{
    QDir dir(folderPath);
    // QDir::Time sorts newest first, so index i counts how many matching playlists are newer than
    // this one.
    const QFileInfoList files = dir.entryInfoList({filePrefix + QLatin1Char('*') + fileSuffix}, QDir::Files, QDir::Time);
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-keptSeconds);
    for (int i = 0; i < files.size(); ++i) {
        // A file goes when it is past the first keptPlaylists or older than keptSeconds. With 25
        // files, the 5 oldest go, plus any of the 20 newest that are over a day old.
        if (i >= keptPlaylists || files[i].lastModified().toUTC() < oldest)
            QFile::remove(files[i].absoluteFilePath());
    }
}

QString Playlist::write(const QList<PlaylistEntry>& entries, QString* errorText)
{
    auto fail = [errorText](const QString& why) {
        if (errorText)
            *errorText = why;
        return QString();
    };
    QList<PlaylistEntry> present;
    present.reserve(entries.size());
    for (const PlaylistEntry& entry : entries) {
        // Relative paths and files that are no longer there are dropped; the rest keep their
        // order.
        if (QFileInfo(entry.path).isAbsolute() && QFileInfo::exists(entry.path))
            present.append(entry);
    }
    if (present.isEmpty())
        return fail(QStringLiteral("none of the %1 tracks' files is there").arg(entries.size()));

    const QString path = folder();
    if (!QDir().mkpath(path))
        return fail(QStringLiteral("cannot make the folder %1").arg(path));
    // The newest stays, whatever the limits: it goes to the player next.
    removeOldPlaylists(path);
    // The name joins a millisecond UTC stamp with a random number below 1000000, so two writes in
    // the same millisecond rarely share a name.
    const QString name = filePrefix + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"))
        + QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate() % 1000000) + fileSuffix;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees a
    // half-written playlist.
    QSaveFile file(path + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    file.write(m3u8(present));
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
    return QFileInfo(file.fileName()).absoluteFilePath();
}
