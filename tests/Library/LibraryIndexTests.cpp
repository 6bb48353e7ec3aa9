// SPDX-License-Identifier: GPL-3.0-or-later
#include "Library/LibraryIndex.h"
#include "Library/LibraryScanner.h"

#include "support/TaggedAudioFiles.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using TaggedAudioFiles::Tags;

namespace {

// Moves a file's modification time ahead, as a later write would.
void touchLater(const QString& path, int seconds)
{
    // The file is opened read-write because setFileTime acts on an open file. The new time is the
    // current time plus `seconds`, so it differs from the stamp a scan recorded even when the
    // rewrite happened within the same second as that scan.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

// Each test gets its own temporary directory holding a Music folder and the database path. SetUp
// creates only Music, not the database's folder, which is why the garbage-database test makes that
// folder by hand.
class LibraryIndexTest : public testing::Test {
protected:
    QString music() const { return m_dir.filePath(QStringLiteral("Music")); }
    QString database() const { return m_dir.filePath(QStringLiteral("data/corvale/library.sqlite")); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(music()));
    }

    // Writes a tagged audio file under Music, creating any missing folders, and returns its full
    // path. EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros only compile
    // in functions returning void.
    QString add(const QString& relative, const Tags& tags)
    {
        const QString path = music() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(TaggedAudioFiles::write(path, tags)) << relative.toStdString();
        return path;
    }

    // Writes bytes as they are, with no tagging, to build malformed or hand-made inputs. It
    // returns void, so ASSERT_TRUE is allowed here.
    void writeRaw(const QString& relative, const QByteArray& bytes)
    {
        const QString path = music() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // setFolders starts a scan and waitForIdle blocks until it ends, so the returned index already
    // holds the scanned counts. Returning a unique_ptr lets a test destroy the index at the end of
    // a scope and then open the same database again.
    std::unique_ptr<LibraryIndex> scannedIndex()
    {
        auto index = std::make_unique<LibraryIndex>(database());
        index->setFolders({music()});
        index->waitForIdle();
        return index;
    }

    QTemporaryDir m_dir;
};

// One album artist's album with a guest, in four formats, and a compilation.
TEST_F(LibraryIndexTest, ReadsTheTagsOfEveryFormatAndCountsTracksPerArtist)
{
    // The Tags fields run in this order: artist, album artist, album, title, track number, and a
    // last number. Here, for example, the album is Dummy and the title is Mysterons.
    add(QStringLiteral("Portishead/Dummy/01.flac"), {QStringLiteral("Portishead"), QStringLiteral("Portishead"), QStringLiteral("Dummy"), QStringLiteral("Mysterons"), 1, 1});
    add(QStringLiteral("Portishead/Dummy/02.ogg"), {QStringLiteral("Portishead"), QStringLiteral("Portishead"), QStringLiteral("Dummy"), QStringLiteral("Sour Times"), 2, 1});
    add(QStringLiteral("Portishead/Third/01.mp3"), {QStringLiteral("Portishead feat. Guest Singer"), QStringLiteral("Portishead"), QStringLiteral("Third"), QStringLiteral("Silence"), 1, 1});
    // This WAV has no album artist, so it can count for Portishead only through its artist field.
    add(QStringLiteral("Portishead/Dummy/03.wav"), {QStringLiteral("Portishead"), QString(), QStringLiteral("Dummy"), QStringLiteral("Strangers"), 3, 1});
    add(QStringLiteral("Various/Mix/01.mp3"), {QStringLiteral("Björk"), QStringLiteral("Various Artists"), QStringLiteral("Mix"), QStringLiteral("Joga"), 1, 1});
    add(QStringLiteral("Various/Mix/02.flac"), {QStringLiteral("Simon & Garfunkel"), QStringLiteral("Various Artists"), QStringLiteral("Mix"), QStringLiteral("America"), 2, 1});
    add(QStringLiteral("Portishead/Roseland/01.opus"), {QStringLiteral("Portishead"), QStringLiteral("Portishead"), QStringLiteral("Roseland NYC Live"), QStringLiteral("Humming"), 1, 1});
    add(QStringLiteral("Portishead/Roseland/02.m4a"), {QStringLiteral("Portishead"), QStringLiteral("Portishead"), QStringLiteral("Roseland NYC Live"), QStringLiteral("Only You"), 2, 1});
    add(QStringLiteral("S&G/Bookends/01.ogg"), {QStringLiteral("Simon & Garfunkel"), QStringLiteral("Simon & Garfunkel"), QStringLiteral("Bookends"), QStringLiteral("Old Friends"), 1, 1});

    // A band's whole album without an album artist tag: its credit is a name of its own. A
    // duet on a compilation counts for both singers.
    add(QStringLiteral("EWF/1.mp3"), {QStringLiteral("Earth, Wind & Fire"), {}, QStringLiteral("Gratitude"), QStringLiteral("Shining Star"), 1, 1});
    add(QStringLiteral("EWF/2.mp3"), {QStringLiteral("Earth, Wind & Fire"), {}, QStringLiteral("Gratitude"), QStringLiteral("Sing a Song"), 2, 1});
    add(QStringLiteral("Various/Mix/03.flac"), {QStringLiteral("Nick Cave & Kylie Minogue"), QStringLiteral("Various Artists"), QStringLiteral("Mix"), QStringLiteral("Where the Wild Roses Grow"), 3, 1});

    auto index = scannedIndex();
    // "Earth, Wind and Fire" matches a credit written "Earth, Wind & Fire", so the two spellings
    // of "and" are treated alike. The 0 for "Wind" on the next line shows the comma does not split
    // the name.
    EXPECT_EQ(index->trackCount(QStringLiteral("Earth, Wind and Fire")), 2);
    EXPECT_EQ(index->trackCount(QStringLiteral("Wind")), 0);
    // "Nick Cave & Kylie Minogue" has no album of its own, so it splits into two singers and each
    // is credited with the one track.
    EXPECT_EQ(index->trackCount(QStringLiteral("Kylie Minogue")), 1);
    EXPECT_EQ(index->trackCount(QStringLiteral("Nick Cave")), 1);
    // That is 9 files in the first block and 3 in the second, giving 12.
    EXPECT_EQ(index->totalTracks(), 12);
    // Six tracks count: Dummy 01 to 03 (03 through its artist alone), Third 01 through the
    // featuring credit, and Roseland 01 and 02.
    EXPECT_EQ(index->trackCount(QStringLiteral("Portishead")), 6);
    EXPECT_EQ(index->trackCount(QStringLiteral("portishead")), 6);
    EXPECT_EQ(index->trackCount(QStringLiteral("Guest Singer")), 1);
    // "Bjork" without the diacritic matches "Björk".
    EXPECT_EQ(index->trackCount(QStringLiteral("Bjork")), 1);
    // The three Mix tracks all carry this album artist.
    EXPECT_EQ(index->trackCount(QStringLiteral("Various Artists")), 3);  // the album artist counts whole
    // Simon & Garfunkel count for Mix 02 and for Bookends 01. Bookends names them as both artist
    // and album artist but still counts once.
    EXPECT_EQ(index->trackCount(QStringLiteral("Simon and Garfunkel")), 2);
    EXPECT_EQ(index->trackCount(QStringLiteral("Garfunkel")), 0);  // a known name stays whole
    EXPECT_EQ(index->trackCount(QStringLiteral("Massive Attack")), 0);

    const QList<LibraryTrack> tracks = index->tracksOf(QStringLiteral("Portishead"));
    QStringList titles;
    for (const LibraryTrack& t : tracks)
        titles.append(t.title);
    // The expected order is album name, then track number: Dummy 1–3, Roseland NYC Live 1–2, Third
    // 1.
    EXPECT_EQ(titles, (QStringList{"Mysterons", "Sour Times", "Strangers", "Humming", "Only You", "Silence"}));
    ASSERT_FALSE(tracks.isEmpty());
    EXPECT_TRUE(tracks.first().path.endsWith(QLatin1String("Dummy/01.flac")));
    EXPECT_EQ(tracks.first().albumArtist, QStringLiteral("Portishead"));
    // Only a non-negative duration is required, since generated files may have no meaningful
    // length.
    EXPECT_GE(tracks.first().seconds, 0);
    // The second argument caps how many tracks come back.
    EXPECT_EQ(index->tracksOf(QStringLiteral("Portishead"), 2).size(), 2);
}

// The first scanner lives in its own block and is destroyed before the second opens the same
// database. The later results must therefore come from what was stored in the file, not from
// memory.
TEST_F(LibraryIndexTest, RescanReadsOnlyWhatChangedAndDropsWhatVanished)
{
    const QString kept = add(QStringLiteral("a.flac"), {QStringLiteral("Air"), {}, QStringLiteral("Moon Safari"), QStringLiteral("La femme d'argent"), 1, 0});
    const QString changed = add(QStringLiteral("b.mp3"), {QStringLiteral("Air"), {}, QStringLiteral("Moon Safari"), QStringLiteral("Sexy Boy"), 2, 0});
    const QString removed = add(QStringLiteral("c.ogg"), {QStringLiteral("Moloko"), {}, QStringLiteral("Things"), QStringLiteral("Sing It Back"), 1, 0});
    // The flag is never set in this test; scan takes it by reference so it can be checked while
    // the scan runs.
    std::atomic<bool> cancel{false};
    {
        LibraryScanner scanner(database());
        const auto first = scanner.scan({music()}, cancel, {});
        EXPECT_EQ(first.read, 3);
        const auto again = scanner.scan({music()}, cancel, {});
        // All three files are counted as seen, but none is read again because none changed.
        EXPECT_EQ(again.seen, 3);
        EXPECT_EQ(again.read, 0);
    }
    ASSERT_TRUE(TaggedAudioFiles::tag(changed, {QStringLiteral("Zero 7"), {}, QStringLiteral("Simple Things"), QStringLiteral("Destiny"), 1, 0}));
    touchLater(changed, 5);
    ASSERT_TRUE(QFile::remove(removed));
    add(QStringLiteral("new/d.flac"), {QStringLiteral("Moloko"), {}, QStringLiteral("Statues"), QStringLiteral("Familiar Feeling"), 1, 0});
    LibraryScanner scanner(database());
    const auto outcome = scanner.scan({music()}, cancel, {});
    // The three files seen are a.flac, b.mp3 and new/d.flac. b (retagged) and d (new) are read,
    // and the entry for c, whose file was deleted, is dropped.
    EXPECT_EQ(outcome.seen, 3);
    EXPECT_EQ(outcome.read, 2);
    EXPECT_EQ(outcome.dropped, 1);
    const auto counts = scanner.counts();
    EXPECT_EQ(counts->trackCount, 3);
    // Keys are lowercased names: Air keeps only a.flac, and Moloko has only d.flac because c.ogg
    // was dropped.
    EXPECT_EQ(counts->tracksPerKey.value(QStringLiteral("air")), 1);
    EXPECT_EQ(counts->tracksPerKey.value(QStringLiteral("zero 7")), 1);
    EXPECT_EQ(counts->tracksPerKey.value(QStringLiteral("moloko")), 1);
    // `kept` only names the file that stays untouched throughout.
    Q_UNUSED(kept);
}

// A library track makes an artist known at once. Plays alone make an artist known only after
// enough of them: here two are not enough and the third is.
TEST_F(LibraryIndexTest, CountsAndPlaysSurviveARestart)
{
    add(QStringLiteral("a.flac"), {QStringLiteral("Lamb"), {}, QStringLiteral("Lamb"), QStringLiteral("Gorecki"), 1, 0});
    {
        auto index = scannedIndex();
        EXPECT_TRUE(index->isKnown(QStringLiteral("Lamb")));
        QSignalSpy changed(index.get(), &LibraryIndex::changed);
        for (int i = 0; i < 2; ++i)
            index->recordPlay({QStringLiteral("Goldfrapp"), QStringLiteral("Lovely Head"), QStringLiteral("Felt Mountain"), 200, QDateTime::currentDateTimeUtc()});
        // Play counts are looked up regardless of case.
        EXPECT_EQ(index->playCount(QStringLiteral("goldfrapp")), 2);
        EXPECT_FALSE(index->isKnown(QStringLiteral("Goldfrapp")));
        index->recordPlay({QStringLiteral("Goldfrapp"), QStringLiteral("Utopia"), QStringLiteral("Felt Mountain"), 200, QDateTime::currentDateTimeUtc()});
        EXPECT_TRUE(index->isKnown(QStringLiteral("Goldfrapp")));
        // changed fires once per recordPlay, both for the plays that do not make Goldfrapp known
        // and for the one that does.
        EXPECT_EQ(changed.count(), 3);
        // Lets pending work finish before the index is destroyed and a new one opens the same
        // file.
        index->waitForIdle();
    }
    LibraryIndex index(database());
    index.setFolders({music()});
    // The scan started by setFolders is cancelled, so the counts below have to come from load()
    // reading the stored file.
    index.cancelScan();
    index.load();
    index.waitForIdle();
    EXPECT_EQ(index.trackCount(QStringLiteral("Lamb")), 1);
    EXPECT_EQ(index.playCount(QStringLiteral("Goldfrapp")), 3);
    EXPECT_TRUE(index.isKnown(QStringLiteral("Goldfrapp")));
    // Counted once, not once in memory and once more from the file.
    index.rescan();
    index.waitForIdle();
    EXPECT_EQ(index.playCount(QStringLiteral("Goldfrapp")), 3);
}

TEST_F(LibraryIndexTest, NoticesAChangedFolderWithinSeconds)
{
    add(QStringLiteral("Album/a.flac"), {QStringLiteral("Tricky"), {}, QStringLiteral("Maxinquaye"), QStringLiteral("Overcome"), 1, 0});
    auto index = scannedIndex();
    // Subfolders are watched one by one, not just the listed root.
    EXPECT_TRUE(index->watchedFolders().contains(music() + QStringLiteral("/Album")));
    add(QStringLiteral("Album/b.flac"), {QStringLiteral("Tricky"), {}, QStringLiteral("Maxinquaye"), QStringLiteral("Ponderosa"), 2, 0});
    // No rescan is called, so the file watch alone must trigger the update within 10 s.
    EXPECT_TRUE(waitUntil([&] { return index->trackCount(QStringLiteral("Tricky")) == 2; }, 10000));
    ASSERT_TRUE(QDir(music() + QStringLiteral("/Album")).removeRecursively());
    EXPECT_TRUE(waitUntil([&] { return index->trackCount(QStringLiteral("Tricky")) == 0; }, 10000));
}

TEST_F(LibraryIndexTest, BadFilesNeitherCrashNorCorruptTheIndex)
{
    add(QStringLiteral("good.flac"), {QStringLiteral("Morcheeba"), {}, QStringLiteral("Big Calm"), QStringLiteral("The Sea"), 1, 0});
    // 5000 identical bytes with no audio structure.
    writeRaw(QStringLiteral("noise.mp3"), QByteArray(5000, '\x5a'));
    writeRaw(QStringLiteral("empty.flac"), {});
    {
        // A truncated copy of a real file.
        QFile full(add(QStringLiteral("whole.flac"), {QStringLiteral("Truncated"), {}, {}, {}, 0, 0}));
        ASSERT_TRUE(full.open(QIODevice::ReadOnly));
        const QByteArray head = full.read(60);
        full.close();
        full.remove();
        writeRaw(QStringLiteral("truncated.flac"), head);
    }
    // An ID3v2 artist in Latin-1, and one whose UTF-8 is broken, before real MPEG frames.
    writeRaw(QStringLiteral("latin1.mp3"), TaggedAudioFiles::id3v24ArtistTag(QByteArray("Bj\xf6rk"), 0) + TaggedAudioFiles::mp3Frames(20));
    writeRaw(QStringLiteral("broken-utf8.mp3"), TaggedAudioFiles::id3v24ArtistTag(QByteArray("Sigur R\xc3\xb3s\xc3\x28\xff"), 3) + TaggedAudioFiles::mp3Frames(20));
    // An empty artist must not produce a countable entry, as the trackCount(QString()) check below
    // confirms.
    add(QStringLiteral("no-artist.ogg"), {QString(), {}, QStringLiteral("Untitled"), QStringLiteral("Track 1"), 1, 0});
    // A folder that links back to its parent, and a link to nowhere.
    ASSERT_EQ(::symlink("..", QFile::encodeName(music() + QStringLiteral("/loop")).constData()), 0);
    ASSERT_EQ(::symlink("/nonexistent/x.flac", QFile::encodeName(music() + QStringLiteral("/dangling.flac")).constData()), 0);

    auto index = scannedIndex();
    EXPECT_EQ(index->trackCount(QStringLiteral("Morcheeba")), 1);
    // The Latin-1 byte must be decoded into Björk.
    EXPECT_EQ(index->trackCount(QStringLiteral("Björk")), 1);
    EXPECT_EQ(index->trackCount(QStringLiteral("Truncated")), 0);
    // Broken UTF-8 is read as far as it goes; the name never carries control characters.
    for (const LibraryTrack& track : index->tracksOf(QStringLiteral("Sigur Rós"))) {
        for (const QChar ch : track.artist) {
            EXPECT_NE(ch.category(), QChar::Other_Control);
        }
    }
    EXPECT_EQ(index->trackCount(QString()), 0);
    // The index is consistent: a second scan reads nothing (broken files are remembered too).
    LibraryScanner scanner(database());
    std::atomic<bool> cancel{false};
    EXPECT_EQ(scanner.scan({music()}, cancel, {}).read, 0);
    // The scanner's stored count must agree with what the index holds in memory.
    EXPECT_EQ(scanner.counts()->trackCount, index->totalTracks());
}

TEST_F(LibraryIndexTest, FilesDeletedOrRewrittenDuringTheScanAreReadAgainNextTime)
{
    const QString deleted = add(QStringLiteral("a.flac"), {QStringLiteral("Hooverphonic"), {}, {}, QStringLiteral("One"), 1, 0});
    const QString rewritten = add(QStringLiteral("b.flac"), {QStringLiteral("Hooverphonic"), {}, {}, QStringLiteral("Two"), 2, 0});
    LibraryScanner scanner(database());
    std::atomic<bool> cancel{false};
    bool done = false;
    // Progress (0, total) comes after the walk and before any file is read.
    scanner.scan({music()}, cancel, [&](int, int) {
        if (done)
            return;
        done = true;
        QFile::remove(deleted);
        TaggedAudioFiles::tag(rewritten, {QStringLiteral("Sneaker Pimps"), {}, {}, QStringLiteral("Six Underground"), 2, 0});
        // Moves the modification time 10 s ahead, so the file's stamp differs from the one the
        // walk saw.
        touchLater(rewritten, 10);
    });
    const auto outcome = scanner.scan({music()}, cancel, {});
    // The second scan sees b only. It drops the entry left for the vanished a and reads b once
    // more.
    EXPECT_EQ(outcome.seen, 1);
    EXPECT_EQ(outcome.dropped, 1);
    EXPECT_EQ(outcome.read, 1);
    const auto counts = scanner.counts();
    // value() gives a default-constructed value for an absent key, so this passes whether the key
    // is gone or kept at zero.
    EXPECT_EQ(counts->tracksPerKey.value(QStringLiteral("hooverphonic")), 0);
    EXPECT_EQ(counts->tracksPerKey.value(QStringLiteral("sneaker pimps")), 1);
}

TEST_F(LibraryIndexTest, ACancelledScanKeepsWhatItReadAndDropsNothing)
{
    add(QStringLiteral("a.flac"), {QStringLiteral("Lamb"), {}, {}, QStringLiteral("Gold"), 1, 0});
    LibraryScanner scanner(database());
    std::atomic<bool> cancel{false};
    ASSERT_EQ(scanner.scan({music()}, cancel, {}).read, 1);
    add(QStringLiteral("b.flac"), {QStringLiteral("Lamb"), {}, {}, QStringLiteral("Cotton Wool"), 2, 0});
    // The index now holds a.flac, whose file is gone, while b.flac has not been scanned yet.
    ASSERT_TRUE(QFile::remove(music() + QStringLiteral("/a.flac")));
    // Cancelled after the walk, before any file is read.
    const auto outcome = scanner.scan({music()}, cancel, [&cancel](int, int) { cancel = true; });
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.read, 0);
    EXPECT_EQ(outcome.dropped, 0);
    // The stale entry for a still counts until a scan completes.
    EXPECT_EQ(scanner.counts()->tracksPerKey.value(QStringLiteral("lamb")), 1);
    // The same atomic is passed by reference to every scan, so it must be cleared before the next
    // one.
    cancel = false;
    const auto again = scanner.scan({music()}, cancel, {});
    // Completing the scan reads b and drops a, leaving Lamb at one track.
    EXPECT_EQ(again.read, 1);
    EXPECT_EQ(again.dropped, 1);
    EXPECT_EQ(scanner.counts()->tracksPerKey.value(QStringLiteral("lamb")), 1);
}

TEST_F(LibraryIndexTest, AFolderThatVanishesKeepsItsTracksUntilItIsBack)
{
    // Disk lies outside Music, so it can vanish on its own while Music stays.
    const QString disk = m_dir.filePath(QStringLiteral("Disk"));
    QDir().mkpath(disk);
    ASSERT_TRUE(TaggedAudioFiles::write(disk + QStringLiteral("/x.flac"), {QStringLiteral("Sade"), {}, {}, QStringLiteral("Kiss of Life"), 1, 0}));
    add(QStringLiteral("y.flac"), {QStringLiteral("Everything but the Girl"), {}, {}, QStringLiteral("Missing"), 1, 0});
    auto index = std::make_unique<LibraryIndex>(database());
    index->setFolders({music(), disk});
    index->waitForIdle();
    EXPECT_EQ(index->trackCount(QStringLiteral("Sade")), 1);
    // Unmounted: the folder is gone as a whole.
    ASSERT_TRUE(QDir().rename(disk, disk + QStringLiteral("-away")));
    QSignalSpy problems(index.get(), &LibraryIndex::folderProblem);
    index->rescan();
    index->waitForIdle();
    // The rescan keeps Sade's track even though its folder cannot be found.
    EXPECT_EQ(index->trackCount(QStringLiteral("Sade")), 1);
    EXPECT_EQ(index->trackCount(QStringLiteral("Everything but the Girl")), 1);
    // A folder the user no longer lists is dropped.
    index->setFolders({music()});
    index->waitForIdle();
    // Removing the folder from the list, unlike its vanishing, drops its tracks.
    EXPECT_EQ(index->trackCount(QStringLiteral("Sade")), 0);
}

TEST_F(LibraryIndexTest, NoFolderOrAnEmptyOneMarksNothingAndSaysSoOnce)
{
    struct Case {
        const char* name;
        QStringList folders;
    };
    // An existing folder with no files inside.
    const QString empty = m_dir.filePath(QStringLiteral("Empty"));
    QDir().mkpath(empty);
    // The three cases are: no folders at all, a folder that does not exist, and a folder that
    // exists but is empty.
    for (const Case& c : {Case{"none", {}}, Case{"missing", {m_dir.filePath(QStringLiteral("Nowhere"))}}, Case{"empty", {empty}}}) {
        // Each case gets its own database file, for example none.sqlite, so the cases share no
        // state.
        const QString file = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QLatin1String(c.name)));
        LibraryIndex index(file);
        QSignalSpy problems(&index, &LibraryIndex::folderProblem);
        index.load();
        index.setFolders(c.folders);
        index.waitForIdle();
        // folderProblem fires once for each of the three cases.
        EXPECT_EQ(problems.count(), 1) << c.name;
        EXPECT_EQ(index.totalTracks(), 0) << c.name;
        index.rescan();
        index.waitForIdle();
        // The rescan must not report the same problem again.
        EXPECT_EQ(problems.count(), 1) << c.name << ": said once";
        EXPECT_FALSE(index.isKnown(QStringLiteral("Portishead"))) << c.name;
        // With nothing to store no index file is made; the first play heard makes it.
        EXPECT_FALSE(QFileInfo::exists(file)) << c.name;
        // Records exactly as many plays as it takes to make an artist known.
        for (int i = 0; i < LibraryIndex::playsToKnow; ++i)
            index.recordPlay({QStringLiteral("Portishead"), QStringLiteral("Roads"), QStringLiteral("Dummy"), 200, QDateTime::currentDateTimeUtc()});
        index.waitForIdle();
        EXPECT_TRUE(QFileInfo::exists(file)) << c.name;
        // A second index loads the same file, proving the plays were written and not just held in
        // memory.
        LibraryIndex again(file);
        again.load();
        again.waitForIdle();
        EXPECT_TRUE(again.isKnown(QStringLiteral("Portishead"))) << c.name << ": the plays were stored";
    }
}

TEST_F(LibraryIndexTest, TenThousandFilesInOneFolder)
{
    // All later files are copies of this one, so every one of them starts as Artist 0.
    const QString first = add(QStringLiteral("flat/00000.flac"), {QStringLiteral("Artist 0"), {}, QStringLiteral("Album"), QStringLiteral("Title"), 1, 0});
    for (int i = 1; i < 10000; ++i) {
        // The number is zero-padded to five digits, so 42 becomes 00042 and 9999 becomes 09999.
        const QString path = music() + QStringLiteral("/flat/%1.flac").arg(i, 5, 10, QLatin1Char('0'));
        // std::filesystem copies in the kernel; QFile::copy goes through a temporary file.
        ASSERT_TRUE(std::filesystem::copy_file(first.toStdString(), path.toStdString()));
        // Retags 1000, 2000 … 9000, which is 9 files. That leaves 10000 − 9 tracks for Artist 0
        // and exactly one each for names such as Artist 5000.
        if (i % 1000 == 0) {
            ASSERT_TRUE(TaggedAudioFiles::tag(path, {QStringLiteral("Artist %1").arg(i), {}, QStringLiteral("Album"), QStringLiteral("Title"), 1, 0}));
        }
    }
    auto index = std::make_unique<LibraryIndex>(database());
    QSignalSpy progress(index.get(), &LibraryIndex::scanProgress);
    index->setFolders({music()});
    // The scan runs off this thread: the event loop keeps turning meanwhile.
    int turns = 0;
    // setFolders has returned while the scan still runs. More than one turn of the event loop
    // proves the scan does not block this thread.
    while (index->isScanning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ++turns;
    }
    // Waits for any remaining work after isScanning turns false, so the counts checked below are
    // final.
    index->waitForIdle();
    EXPECT_GT(turns, 1);
    EXPECT_EQ(index->totalTracks(), 10000);
    EXPECT_EQ(index->trackCount(QStringLiteral("Artist 0")), 10000 - 9);
    EXPECT_EQ(index->trackCount(QStringLiteral("Artist 5000")), 1);
    ASSERT_FALSE(progress.isEmpty());
    // The last progress signal reports all 10000 files done out of 10000.
    EXPECT_EQ(progress.last().at(0).toInt(), 10000);
    EXPECT_EQ(progress.last().at(1).toInt(), 10000);
}

TEST_F(LibraryIndexTest, AFileSQLiteCannotUseIsMovedAsideAndRebuilt)
{
    add(QStringLiteral("a.flac"), {QStringLiteral("Massive Attack"), {}, {}, QStringLiteral("Teardrop"), 1, 0});
    // The folder has to exist before the garbage file can be written there.
    QDir().mkpath(QFileInfo(database()).absolutePath());
    {
        QFile garbage(database());
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        // 8192 bytes that SQLite cannot open as a database.
        garbage.write(QByteArray(8192, '\x42'));
    }
    auto index = scannedIndex();
    EXPECT_EQ(index->trackCount(QStringLiteral("Massive Attack")), 1);
    // The unusable file is kept under a name with a .broken- suffix, while a fresh database is
    // built and scanned in its place.
    const QStringList aside = QDir(QFileInfo(database()).absolutePath()).entryList({QStringLiteral("library.sqlite.broken-*")});
    EXPECT_EQ(aside.size(), 1);
}

} // namespace
