// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/AdView.h"
#include "Application/Browser/BrowserView.h"
#include "Application/Browser/CVBrowserView.h"
#include "Application/Browser/MetaTableView.h"
#include "Application/MainNode.h"
#include "Application/iTunesNode.h"
#include "Platform/MusicPlayer.h"

#include "ApplicationTestSupport.h"
#include "support/MprisPlayerProcess.h"
#include "support/PrivateSessionBus.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry state.
// Tests clear it before each use.
QStringList logged;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged.append(message);
}

// A private bus first (before anything touches the session bus), then the service, then
// whatever players a test starts, then the browser whose follower polls them.
struct FollowerFixture : ::testing::Test {
    // Members are built in declaration order and destroyed in reverse. The private bus therefore
    // exists before the server, the players and the browser, and it outlives them all. The banner
    // is declared before the browser, so it outlives the browser's connection to it.
    PrivateSessionBus bus;
    SimilarArtistServer server;
    std::vector<std::unique_ptr<MprisPlayerProcess>> players;
    std::unique_ptr<AdView> banner = std::make_unique<AdView>();
    std::unique_ptr<CVBrowserView> browser;

    // Every test depends on the private bus, so a bus that failed to start aborts the test with
    // its error text.
    void SetUp() override { ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString(); }

    // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions that
    // return void. Each process is kept in the vector until the fixture ends.
    MprisPlayerProcess& startPlayer(const QStringList& arguments)
    {
        players.push_back(std::make_unique<MprisPlayerProcess>(arguments));
        EXPECT_TRUE(players.back()->isReady());
        return *players.back();
    }
    // The browser is created on demand so that a test can start its players, or seed defaults,
    // before the follower's first poll.
    void startBrowser()
    {
        browser = std::make_unique<CVBrowserView>();
        QObject::connect(browser.get(), &BrowserView::artistShown, banner.get(), &AdView::setKeywords);
    }
    // The follower is the root's second child. at() throws if the browser has not been started.
    std::shared_ptr<iTunesNode> follower() const { return std::dynamic_pointer_cast<iTunesNode>(browser->rootNode()->nodes().at(1)); }
};

} // namespace

TEST_F(FollowerFixture, WithoutAPlayerTheEntryWaits)
{
    startBrowser();
    // 700 ms covers the immediate first poll and the deadline it waits for an answer. With no
    // player on the bus, the entry shows only its placeholder and asks the server nothing.
    spinEventLoop(700); // the first poll and its deadline
    EXPECT_EQ(follower()->secondaryString(), "");
    EXPECT_EQ(primaries(*follower()), QStringList{"Current iTunes Artist"});
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(FollowerFixture, FollowsTheArtistOfThePlayingTrack)
{
    server.answers["Pink Floyd"] = {{"Yes", 8}, {"Camel", 5}};
    MprisPlayerProcess& player = startPlayer({"--name", "testplayer", "--artist", "Pink Floyd feat. Someone", "--status", "Playing"});
    startBrowser();
    browser->tableAtIndex(0)->selectRowByExtendingSelection(3, false); // another entry is selected

    ASSERT_TRUE(waitUntil([&] { return follower()->secondaryString() == "Pink Floyd"; }, 3000)) << "the first poll comes at once";
    EXPECT_EQ(follower()->nodes().front()->primaryString(), "Similar to Pink Floyd");
    EXPECT_EQ(banner->keywords(), "Pink Floyd");
    ASSERT_TRUE(waitUntil([&] { return follower()->isLoaded(); }));
    EXPECT_EQ(primaries(*follower()), (QStringList{"Similar to Pink Floyd", "Yes", "Camel"}));
    EXPECT_EQ(server.askedArtists(), QStringList{"Pink Floyd"}) << "the main artist, without the credit";
    EXPECT_EQ(browser->tableAtIndex(0)->selectedRow(), 3) << "following never moves the selection";

    ASSERT_TRUE(player.send("artist Pink Floyd"));
    // A full poll interval plus margin guarantees at least one more poll of the unchanged artist.
    spinEventLoop(iTunesNode::pollIntervalMs + 800);
    EXPECT_EQ(server.requestCount(), 1) << "the same artist again asks nothing";

    // The server has no answer prepared for Björk, so the rows become the header and the "No
    // Similar Artists Found" entry.
    ASSERT_TRUE(player.send("artist Bj\u00f6rk"));
    ASSERT_TRUE(waitUntil([&] { return follower()->secondaryString() == "Bj\u00f6rk"; }, iTunesNode::pollIntervalMs + 1500));
    EXPECT_EQ(follower()->nodes().front()->primaryString(), "Similar to Bj\u00f6rk");
    // The follower stays loaded from its first answer; the new rows tell the second one.
    ASSERT_TRUE(waitUntil([&] { return follower()->nodes().size() == 2; }));
    EXPECT_EQ(server.askedArtists().last(), "Bj\u00f6rk");
    EXPECT_EQ(primaries(*follower()), (QStringList{"Similar to Bj\u00f6rk", "No Similar Artists Found"}));

    // A track without an artist: back to following nobody, and nothing is asked.
    const int asked = server.requestCount();
    // Selecting the follower makes column 1 show its two rows. The test can then see that column
    // shrink when the artist goes away.
    browser->tableAtIndex(0)->selectRowByExtendingSelection(1, false);
    ASSERT_EQ(browser->tableAtIndex(1)->numberOfRows(), 2);
    ASSERT_TRUE(player.send("artist"));
    ASSERT_TRUE(waitUntil([&] { return follower()->secondaryString().isEmpty(); }, iTunesNode::pollIntervalMs + 1500));
    EXPECT_EQ(primaries(*follower()), QStringList{"Current iTunes Artist"}) << "the last artist's answer is gone";
    EXPECT_EQ(browser->tableAtIndex(1)->numberOfRows(), 1) << "nor is it shown";
    EXPECT_EQ(banner->keywords(), "");
    spinEventLoop(300);
    EXPECT_EQ(server.requestCount(), asked);
}

TEST_F(FollowerFixture, DoubleClickSavesTheArtistWithoutMovingTheSelection)
{
    startBrowser();
    // The fixture root holds five nodes with no saved lookups. The refused empty name leaves it at
    // five.
    follower()->doubleClickedNode(); // no artist yet: the empty name is refused
    EXPECT_EQ(browser->rootNode()->nodes().size(), 5u);

    startPlayer({"--name", "testplayer", "--artist", "Low", "--status", "Playing"});
    ASSERT_TRUE(waitUntil([&] { return follower()->secondaryString() == "Low"; }, iTunesNode::pollIntervalMs + 1500));
    browser->tableAtIndex(0)->selectRowByExtendingSelection(2, false);
    // Row 2 is selected first, so the double-click must append "Low" at index 5 and leave row 2
    // selected.
    follower()->doubleClickedNode();
    ASSERT_EQ(browser->rootNode()->nodes().size(), 6u);
    EXPECT_EQ(browser->rootNode()->nodes()[5]->primaryString(), "Low");
    EXPECT_EQ(browser->tableAtIndex(0)->selectedRow(), 2);
    follower()->doubleClickedNode();
    EXPECT_EQ(browser->rootNode()->nodes().size(), 6u) << "already saved";
}

TEST_F(FollowerFixture, APlayerThatCannotAnswerIsLoggedAndTheArtistKept)
{
    // A player that fails the metadata query. The handler is installed before the browser is made,
    // so the first poll's log lines are caught.
    startPlayer({"--name", "testplayer", "--no-metadata", "--status", "Stopped"});
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    startBrowser();
    // Other lines may come first (transfers an earlier test left running end now).
    const bool sawError = waitUntil([&] {
        const qsizetype at = logged.indexOf(iTunesNode::queryText());
        return at >= 0 && at + 1 < logged.size();
    }, 3000);
    // The previous handler is restored before any assertion, so gtest's own failure output is
    // printed normally.
    qInstallMessageHandler(previous);
    ASSERT_TRUE(sawError);
    const qsizetype at = logged.indexOf(iTunesNode::queryText());
    ASSERT_GE(at, 0) << logged.join('\n').toStdString();
    ASSERT_LT(at + 1, logged.size());
    EXPECT_TRUE(logged.at(at + 1).startsWith("NSAppleScript Error: ")) << logged.at(at + 1).toStdString();
    EXPECT_EQ(follower()->secondaryString(), "");
    EXPECT_EQ(server.requestCount(), 0);

    // The same failure at the next polls is not logged again.
    logged.clear();
    qInstallMessageHandler(recordMessage);
    // Forces an immediate poll, then waits past the player deadline so that its failure, if
    // logged, would be in the list.
    follower()->polliTunes();
    spinEventLoop(MusicPlayer::deadlineMs + 300);
    qInstallMessageHandler(previous);
    EXPECT_FALSE(logged.contains(iTunesNode::queryText())) << logged.join('\n').toStdString();
}

// The poll stays (first at once, then 5 s after each answer); besides, a player's announcement
// of a new track, or a player appearing, is acted on at once.
TEST_F(FollowerFixture, ANewTrackOrANewPlayerIsNoticedWhenAnnounced)
{
    startBrowser();
    // One poll and its deadline pass with no player, so the next scheduled poll is a full interval
    // away.
    spinEventLoop(MusicPlayer::deadlineMs + 200); // the first poll found nobody
    EXPECT_EQ(follower()->secondaryString(), "");

    QElapsedTimer clock;
    clock.start();
    MprisPlayerProcess& player = startPlayer({"--name", "testplayer", "--artist", "Low", "--status", "Playing"});
    ASSERT_TRUE(waitUntil([&] { return follower()->secondaryString() == "Low"; }, 2000)) << "a player that appears";
    // Seeing the artist before a poll interval has elapsed shows that it came from the player's
    // appearance, not from the next poll.
    EXPECT_LT(clock.elapsed(), iTunesNode::pollIntervalMs) << "well before the next poll";

    clock.restart();
    ASSERT_TRUE(player.send("artist Bj\u00f6rk"));
    ASSERT_TRUE(waitUntil([&] { return follower()->secondaryString() == "Bj\u00f6rk"; }, 2000)) << "a new track";
    EXPECT_LT(clock.elapsed(), iTunesNode::pollIntervalMs);
    // Records the measured latency as a property in gtest's test report.
    RecordProperty("new_track_ms", int(clock.elapsed()));
    EXPECT_TRUE(waitUntil([&] { return server.askedArtists().contains("Bj\u00f6rk"); }));
}

// A real player on the bus with a two-second track: heard after one second of playing, once;
// a paused player adds nothing.
TEST_F(FollowerFixture, APlayHeardForHalfItsLengthIsHandedOnOnce)
{
    std::vector<HeardPlay> heard;
    // The handler is static and captures the local vector. Reset's destructor clears it on every
    // exit, including a failed ASSERT, so it never outlives heard.
    iTunesNode::setPlayHeardHandler([&](const HeardPlay& play) { heard.push_back(play); });
    struct Reset {
        ~Reset() { iTunesNode::setPlayHeardHandler({}); }
    } reset;
    MprisPlayerProcess& player = startPlayer({"--name", "testplayer", "--artist", "Portishead", "--title", "Roads", "--status", "Paused"});
    ASSERT_TRUE(player.send("album Dummy"));
    // MPRIS lengths are in microseconds, so this is a two-second track.
    ASSERT_TRUE(player.send("length 2000000"));
    startBrowser();
    spinEventLoop(1500);
    EXPECT_TRUE(heard.empty()) << "a paused track is not heard";

    QElapsedTimer playing;
    playing.start();
    ASSERT_TRUE(player.send("status Playing"));
    ASSERT_TRUE(waitUntil([&] { return !heard.empty(); }, 4000)) << "heard once it played for half its length";
    // Half of two seconds is one second. 900 ms leaves room for timer granularity.
    EXPECT_GE(playing.elapsed(), 900);
    EXPECT_EQ(heard.front().artist, "Portishead");
    EXPECT_EQ(heard.front().title, "Roads");
    EXPECT_EQ(heard.front().album, "Dummy");
    EXPECT_EQ(heard.front().secondsHeard, 1);
    EXPECT_LE(qAbs(heard.front().playedAt.secsTo(QDateTime::currentDateTimeUtc())), 5);
    // Another 1.5 s carries playback past the track's end, yet the count must stay at one.
    spinEventLoop(1500);
    EXPECT_EQ(heard.size(), 1u) << "one play counts once";

    // A new title alone starts a new track, which is heard again on its own.
    ASSERT_TRUE(player.send("title Sour Times"));
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }, 4000)) << "the next track counts on its own";
    EXPECT_EQ(heard.back().title, "Sour Times");
}
