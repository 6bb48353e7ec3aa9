// SPDX-License-Identifier: GPL-3.0-or-later
// M3U8 playlists: what a player reads back line by line, the cache folder, the clean-up.
#include "Platform/Playlist.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The playlist as a player reads it: a line is a directive, a comment or a track.
struct ReadBack {
    // Compared against the expected "length,artist - title" text.
    QStringList infos;  // the text after "#EXTINF:"
    // Compared against each entry's path.
    QStringList tracks; // the track lines (paths, or file:// addresses made local)
    bool startsWithHeader = false;
};

// Splits only on '\n', so any other raw line break inside a tag stays within its line. A raw '\n'
// in a tag would add a line and throw off the counts below.
ReadBack readBack(const QByteArray& text)
{
    ReadBack back;
    const QList<QByteArray> lines = text.split('\n');
    // True only when the first line is exactly "#EXTM3U".
    back.startsWithHeader = !lines.isEmpty() && lines.first() == "#EXTM3U";
    // The first line is skipped whatever it holds; empty lines, including the one after the final
    // '\n', are ignored.
    for (const QByteArray& line : lines.mid(1)) {
        if (line.isEmpty())
            continue;
        const QString text = QString::fromUtf8(line);
        // "#EXTINF:" is eight characters, so mid(8) keeps only the text after it.
        if (text.startsWith(QLatin1String("#EXTINF:")))
            back.infos.append(text.mid(8));
        else if (!text.startsWith(u'#'))
            back.tracks.append(text.startsWith(QLatin1String("file://")) ? QUrl(text).toLocalFile() : text);
    }
    return back;
}

// XDG_CACHE_HOME points at a temporary folder for each test, so Playlist writes there. TearDown
// puts the old value back.
class PlaylistTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cache.isValid());
        previousCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", previousCache); }

    // Creates a real file, since write keeps only entries whose file exists.
    QString makeFile(const QString& name)
    {
        const QString path = music.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write("not really audio; the playlist only names it");
        return path;
    }

    QTemporaryDir cache;
    QTemporaryDir music;
    QByteArray previousCache;
};

TEST_F(PlaylistTest, EveryTrackKeepsItsOwnTwoLinesWhateverItsTagsHold)
{
    struct Case {
        const char* name;
        PlaylistEntry entry;
        QString info; // expected text after "#EXTINF:"
    };
    // Entries are path, artist, title and seconds. Line breaks and tabs become spaces, so "\r\n"
    // gives two spaces. A length of 0 is written as -1. With no tags, the file name without its
    // extension stands in. Commas stay as they are.
    const QList<Case> cases = {
        {"plain", {"/music/a.flac", "Portishead", "Roads", 305}, "305,Portishead - Roads"},
        {"hash in the tags", {"/music/b.flac", "#1 Dads", "#9 Dream", 200}, "200,#1 Dads - #9 Dream"},
        {"line feed in the title", {"/music/c.flac", "Air", "Sexy\nBoy", 298}, "298,Air - Sexy Boy"},
        {"carriage return and tab", {"/music/d.flac", "Mo\r\nby", "Por\tcelain", 241}, "241,Mo  by - Por celain"},
        {"unicode line separator", {"/music/e.flac", "Björk", "Jóga\u2028x", 305}, "305,Björk - Jóga x"},
        {"unknown length", {"/music/f.flac", "Can", "Vitamin C", 0}, "-1,Can - Vitamin C"},
        {"no tags at all", {"/music/g h.flac", "", "", 10}, "10,g h"},
        {"comma in the artist", {"/music/i.flac", "Crosby, Stills & Nash", "Wooden Ships", 329}, "329,Crosby, Stills & Nash - Wooden Ships"},
        {"line feed in the path", {"/music/odd\nname #.flac", "X", "Y", 1}, "1,X - Y"},
    };
    QList<PlaylistEntry> entries;
    for (const Case& c : cases)
        entries.append(c.entry);
    const QByteArray text = Playlist::m3u8(entries);
    const ReadBack back = readBack(text);
    EXPECT_TRUE(back.startsWithHeader);
    ASSERT_EQ(back.infos.size(), cases.size()) << text.toStdString();
    ASSERT_EQ(back.tracks.size(), cases.size()) << text.toStdString();
    EXPECT_EQ(text.count('\n'), 1 + 2 * cases.size()) << "one header line, two lines per track";
    for (int i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(back.infos[i], cases[i].info) << cases[i].name;
        EXPECT_EQ(back.tracks[i], cases[i].entry.path) << cases[i].name;
    }
}

// Tags and paths of random characters, line breaks and "#" among them: every track still reads
// back as its one #EXTINF line and its one path line.
TEST_F(PlaylistTest, RandomTagsNeverBreakALine)
{
    // A fixed seed, so every run writes the same 500 entries.
    QRandomGenerator random(20261212);
    // Many kinds of line and page breaks, together with '#', ',', '%', ':' and '/', the characters
    // most likely to split or disguise a line.
    const QString alphabet = QString::fromUtf8("ab #,-\r\n\t\v\f\u0085\u2028\u2029\u00e9\u266a/:%");
    const auto randomText = [&](int length) {
        QString text;
        for (int i = 0; i < length; ++i)
            text.append(alphabet.at(int(random.bounded(quint32(alphabet.size())))));
        return text;
    };
    QList<PlaylistEntry> entries;
    for (int i = 0; i < 500; ++i)
        entries.append({"/music/" + randomText(12), randomText(10), randomText(10), int(random.bounded(600u))});
    const QByteArray text = Playlist::m3u8(entries);
    const ReadBack back = readBack(text);
    ASSERT_EQ(back.infos.size(), entries.size());
    ASSERT_EQ(back.tracks.size(), entries.size());
    // Only paths are compared, since the #EXTINF text is normalised and differs from the raw tags.
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(back.tracks[i], entries[i].path) << i;
}

TEST_F(PlaylistTest, WritesOnlyTracksWhoseFileIsThereIntoTheCacheFolder)
{
    const QString here = makeFile("here.flac");
    const QString alsoHere = makeFile("also here.flac");
    QString error;
    // Two existing files, one missing file and one relative path; only the two existing files may
    // be written, in their original order.
    const QString path = Playlist::write({{here, "A", "One", 60}, {music.filePath("gone.flac"), "A", "Gone", 60},
                                          {"relative.flac", "A", "Relative", 60}, {alsoHere, "B", "Two", 61}},
                                         &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    // The playlist lands in corvale/playlists under the redirected cache folder.
    EXPECT_TRUE(path.startsWith(cache.path() + "/corvale/playlists/")) << path.toStdString();
    EXPECT_TRUE(path.endsWith(".m3u8"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(readBack(file.readAll()).tracks, (QStringList{here, alsoHere}));

    // When no entry survives, the result is an empty path with an error text; an empty list also
    // gives an empty path.
    EXPECT_TRUE(Playlist::write({{music.filePath("gone.flac"), "A", "Gone", 60}}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(Playlist::write({}, &error).isEmpty());
}

TEST_F(PlaylistTest, OldPlaylistsGoAndOnlyTheWritersOwnFiles)
{
    const QString track = makeFile("t.flac");
    const QDir folder(Playlist::folder());
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    // A day-old playlist, and a file of someone else in the folder.
    QFile stale(folder.filePath("corvale-20200101-000000000-1.m3u8"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("#EXTM3U\n");
    stale.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-Playlist::keptSeconds - 60), QFileDevice::FileModificationTime);
    stale.close();
    // Its name does not match the writer's pattern, so it must survive even at thirty days old.
    QFile other(folder.filePath("mine.m3u8"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    other.setFileTime(QDateTime::currentDateTimeUtc().addDays(-30), QFileDevice::FileModificationTime);

    QStringList written;
    // Writes five more than keptPlaylists, so the clean-up has to bound the count.
    for (int i = 0; i < Playlist::keptPlaylists + 5; ++i)
        written.append(Playlist::write({{track, "A", "T", 1}}));
    EXPECT_FALSE(QFile::exists(stale.fileName()));
    EXPECT_TRUE(QFile::exists(other.fileName()));
    const QStringList left = folder.entryList({"corvale-*.m3u8"}, QDir::Files);
    // At most one file over keptPlaylists may remain of the writer's own files.
    EXPECT_LE(left.size(), Playlist::keptPlaylists + 1);
    EXPECT_TRUE(QFile::exists(written.last())) << "the newest stays";
    // Even writes made in quick succession each get a distinct name.
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()).size(), written.size()) << "each write names a new file";
}

} // namespace
