// SPDX-License-Identifier: GPL-3.0-or-later
// Playing from the library in the real window: a real index over real tagged files, a real
// similar-artist server, a real MPRIS player on a private bus, and the playlists it was given
// read back from disk.
#include "Application/CorrelationNode.h"
#include "Application/MainController.h"
#include "Application/PlayController.h"
#include "Library/LibraryIndex.h"
#include "Platform/PlayerHandOff.h"

#include "ApplicationTestSupport.h"
#include "Browser/BrowserTestSupport.h"
#include "support/MprisPlayerProcess.h"
#include "support/OpenedLinks.h"
#include "support/PrivateSessionBus.h"
#include "support/TaggedAudioFiles.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The track paths of a playlist, as a player reads them.
QStringList playlistTracks(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty list, which callers then compare against.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList tracks;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The first line must be the M3U header.
    EXPECT_EQ(lines.value(0), "#EXTM3U");
    for (const QByteArray& line : lines) {
        // Blank lines and every line starting with '#' are skipped, leaving only the track paths.
        if (!line.isEmpty() && !line.startsWith('#'))
            tracks.append(QString::fromUtf8(line));
    }
    return tracks;
}

// A private bus and cache first, then the library, the service and the player, then the window.
struct Play : ::testing::Test {
    PrivateSessionBus bus;
    QTemporaryDir home;
    // Saved so TearDown can restore the caller's cache location.
    QByteArray previousCache = qgetenv("XDG_CACHE_HOME");
    std::unique_ptr<LibraryIndex> library;
    SimilarArtistServer server;
    std::unique_ptr<MprisPlayerProcess> player;
    std::unique_ptr<ShownWindow> shown;
    QHash<QString, QStringList> owned; // artist → paths in album and track order

    void SetUp() override
    {
        // Every later step relies on the private bus, so a failure stops here with the bus's
        // error.
        ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));
        // Written out of order, so the index's order shows.
        addTrack("Air", "Moon Safari", 2, "Sexy Boy");
        addTrack("Air", "Moon Safari", 1, "La Femme d'Argent");
        addTrack("Air", "Talkie Walkie", 1, "Venus");
        addTrack("Moby", "Play", 1, "Honey");
        addTrack("Moby", "Play", 2, "Find My Baby");
        addTrack("Portishead", "Dummy", 1, "Mysterons");
        library = std::make_unique<LibraryIndex>(home.filePath("data/library.sqlite"));
        library->setFolders({home.filePath("Music")});
        // waitForIdle followed by processEvents lets the index finish its scan and deliver its
        // queued signals before the counts are read.
        library->waitForIdle();
        QCoreApplication::processEvents();
        ASSERT_EQ(library->trackCount("Air"), 3);
        LibraryIndex::setShared(library.get());

        // Portishead's similar artists are Air (9), Phoenix (7) and Moby (5); Air and Moby are
        // owned, Phoenix is not. None of Daft Punk's similar artists is owned.
        server.answers["Portishead"] = {{"Air", 9}, {"Phoenix", 7}, {"Moby", 5}};
        server.answers["Daft Punk"] = {{"Phoenix", 9}, {"Justice", 5}};
        player = std::make_unique<MprisPlayerProcess>(QStringList{"--name", "testplayer", "--status", "Stopped"});
        ASSERT_TRUE(player->isReady());
        shown = std::make_unique<ShownWindow>(QSize(700, 420));
        shown->window.setLibraryIndex(library.get());
    }
    void TearDown() override
    {
        // The window goes first, while the shared index it uses is still set; then the index is
        // unset and the environment restored.
        shown.reset();
        LibraryIndex::setShared(nullptr);
        qputenv("XDG_CACHE_HOME", previousCache);
    }

    void addTrack(const QString& artist, const QString& album, int track, const QString& title)
    {
        // Paths follow Music/artist/album/track.flac, which is the layout artistOfPath relies on.
        const QString path = home.filePath(QString("Music/%1/%2/%3.flac").arg(artist, album).arg(track));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(TaggedAudioFiles::write(path, {artist, artist, album, title, track, 1}));
        owned[artist].append(path);
    }

    PlayController& play() { return *shown->window.controller()->playController(); }

    // The lookup, selected, with its answer in.
    void lookUp(const QString& name)
    {
        shown->window.controller()->handleURLEvent(name);
        // Done only once the first column has a selected node and its answer has arrived.
        ASSERT_TRUE(waitUntil([&] { return shown->column(0).selectedNode() && shown->column(0).selectedNode()->isLoaded(); }));
    }

    // The playlists the player took, read back.
    QList<QStringList> taken(int expected)
    {
        QList<QStringList> playlists;
        // Gives up after 4000 ms and returns whatever arrived, so callers assert the count
        // themselves.
        waitUntil([&] { return player->openedUris().size() >= expected; }, 4000);
        for (const QString& uri : player->openedUris())
            playlists.append(playlistTracks(QUrl(uri).toLocalFile()));
        return playlists;
    }
};

QString artistOfPath(const QString& path)
{
    // The third segment from the end is the artist folder, as in ".../Music/Air/Moon
    // Safari/1.flac".
    return path.section('/', -3, -3);
}

TEST_F(Play, PlaySimilarMixesTheOwnedSimilarArtistsByKeyAndByMenu)
{
    lookUp("Portishead");
    QAction& action = *shown->window.playSimilarAction();
    EXPECT_TRUE(action.isEnabled()) << action.toolTip().toStdString();
    // The shortcut and the trigger each hand the player one playlist, which gives the two awaited
    // below.
    QTest::keyClick(&shown->window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    action.trigger();
    const QList<QStringList> playlists = taken(2);
    ASSERT_EQ(playlists.size(), 2);
    for (const QStringList& tracks : playlists) {
        // Air and Moby are owned; Phoenix is not; the seed's own track stays out.
        EXPECT_EQ(tracks.size(), 5) << tracks.join('\n').toStdString();
        EXPECT_EQ(QSet<QString>(tracks.begin(), tracks.end()), QSet<QString>(owned["Air"].begin(), owned["Air"].end()) + QSet<QString>(owned["Moby"].begin(), owned["Moby"].end()));
        for (int i = 1; i < tracks.size(); ++i)
            EXPECT_NE(artistOfPath(tracks[i]), artistOfPath(tracks[i - 1])) << "the same artist twice in a row";
        // Air, which has the highest score of 9, opens the mix.
        EXPECT_EQ(artistOfPath(tracks.first()), "Air") << "the most stars first";
    }
}

TEST_F(Play, PlayAnArtistByKeyContextMenuAndScreenReaderInAlbumOrder)
{
    lookUp("Portishead");
    const int airRow = shown->rowOf(1, "Air");
    ASSERT_GE(airRow, 0);
    shown->click(1, airRow);
    QAction& action = *shown->window.playArtistAction();
    EXPECT_EQ(action.text(), "Play Air");
    EXPECT_TRUE(action.isEnabled());
    // Ctrl+P, the context menu and the accessible action each give one playlist, three in all.
    QTest::keyClick(&shown->column(1), Qt::Key_P, Qt::ControlModifier);

    // The row's context menu.
    MetaTableView& column = shown->column(1);
    const QPoint centre = shown->centreOfRow(1, airRow);
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, column.viewport()->mapToGlobal(centre));
    QMenu* menu = shown->window.menuForEvent(&event);
    ASSERT_TRUE(menu);
    // The row's menu holds exactly one entry, named after the artist.
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Play Air");
    menu->actions().first()->trigger();

    // The row's accessible action.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&column);
    ASSERT_TRUE(table);
    QAccessibleInterface* row = table->child(airRow);
    ASSERT_TRUE(row && row->actionInterface());
    EXPECT_TRUE(row->actionInterface()->actionNames().contains("Play Air"));
    row->actionInterface()->doAction("Play Air");

    const QList<QStringList> playlists = taken(3);
    ASSERT_EQ(playlists.size(), 3);
    // Files were added as track 2, track 1, then the second album. Album and track order is
    // therefore [1], [0], [2].
    const QStringList inAlbumOrder = {owned["Air"][1], owned["Air"][0], owned["Air"][2]};
    for (const QStringList& tracks : playlists)
        EXPECT_EQ(tracks, inAlbumOrder);
}

TEST_F(Play, WithoutAnOwnedTrackTheActionsAreDisabledAndSayWhy)
{
    lookUp("Daft Punk");
    QAction& similar = *shown->window.playSimilarAction();
    EXPECT_FALSE(similar.isEnabled());
    EXPECT_EQ(similar.toolTip(), "Your music library has no track by any of these similar artists.");
    shown->click(1, shown->rowOf(1, "Phoenix"));
    QAction& artist = *shown->window.playArtistAction();
    EXPECT_FALSE(artist.isEnabled());
    EXPECT_EQ(artist.toolTip(), "Your music library has no track by Phoenix.");
    // Both shortcuts are pressed while their actions are disabled. The single playlist checked at
    // the end shows that they handed nothing over.
    QTest::keyClick(&shown->column(1), Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&shown->column(1), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);

    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&shown->column(1))->child(shown->rowOf(1, "Phoenix"));
    ASSERT_TRUE(row && row->actionInterface());
    EXPECT_FALSE(row->actionInterface()->actionNames().join(' ').contains("Play"));
    const QPoint centre = shown->centreOfRow(1, shown->rowOf(1, "Phoenix"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, centre, shown->column(1).viewport()->mapToGlobal(centre));
    QMenu* menu = shown->window.menuForEvent(&event);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    EXPECT_EQ(menu->actions().first()->toolTip(), "Your music library has no track by Phoenix.");

    // Files gone since the scan are left out; with none left, nothing is handed over.
    QFile::remove(owned["Air"][0]);
    // One of Air's three files is removed, but the two that remain still make a playlist.
    EXPECT_TRUE(play().playArtist("Air")) << "two of Air's files are still there";
    for (const QString& path : owned["Air"])
        QFile::remove(path);
    QSignalSpy nothing(&play(), &PlayController::nothingToPlay);
    // With every file gone, playArtist returns false and emits nothingToPlay once instead of
    // handing over an empty playlist.
    EXPECT_FALSE(play().playArtist("Air"));
    EXPECT_EQ(nothing.size(), 1);
    spinEventLoop(300);
    ASSERT_EQ(player->openedUris().size(), 1) << "only the playlist with files went to the player";
    EXPECT_EQ(playlistTracks(QUrl(player->openedUris().first()).toLocalFile()), (QStringList{owned["Air"][1], owned["Air"][2]}));
}

TEST_F(Play, PlaysShowAsTheSecondLineOfArtistsWithoutTracksAndTheActionsRunFromTheBus)
{
    lookUp("Portishead");
    QSignalSpy changed(library.get(), &LibraryIndex::changed);
    library->recordPlay({"Phoenix", "Lisztomania", "Wolfgang", 200, QDateTime::currentDateTimeUtc()});
    library->recordPlay({"Phoenix", "1901", "Wolfgang", 190, QDateTime::currentDateTimeUtc()});
    library->recordPlay({"Air", "Venus", "Talkie Walkie", 150, QDateTime::currentDateTimeUtc()});
    // Two recorded plays of Phoenix, an artist with no owned track, become its second line.
    ASSERT_TRUE(waitUntil([&] { return shown->column(1).nodeAtRow(shown->rowOf(1, "Phoenix"))->secondaryString() == "Played 2 times"; }));
    // Owned artists get no played line, even Air, which has a recorded play.
    EXPECT_FALSE(shown->column(1).nodeAtRow(shown->rowOf(1, "Air"))->secondary()) << "Air is in the library: no played line";
    EXPECT_FALSE(shown->column(1).nodeAtRow(shown->rowOf(1, "Moby"))->secondary());

    // The running instance's actions, as the bus hands them over.
    play().runAction("play-artist", "Moby");
    play().runAction("play-similar", "Portishead");
    // Without a name: the top recommendation, Air, is looked up and its similar artists mixed.
    server.answers["Air"] = {{"Moby", 9}, {"Portishead", 5}};
    play().runAction("play-similar", "");
    const QList<QStringList> playlists = taken(3);
    ASSERT_EQ(playlists.size(), 3);
    // Moby's playlist follows album and track order, which here is the order its files were
    // written.
    EXPECT_EQ(playlists[0], owned["Moby"]);
    EXPECT_EQ(playlists[1].size(), 5);
    // The name-less action looked up Air, the top recommendation for Portishead.
    EXPECT_EQ(server.askedArtists().last(), "Air");
    ASSERT_FALSE(playlists[2].isEmpty());
    // Among Air's similar artists, Moby is owned and scores 9, so Moby opens the mix. Air's own
    // tracks are left out as the seed's.
    EXPECT_EQ(artistOfPath(playlists[2].first()), "Moby") << "Moby has the most stars";
    for (const QString& track : playlists[2])
        EXPECT_NE(artistOfPath(track), "Air") << "Air's own tracks stay out";
}

} // namespace
