// SPDX-License-Identifier: GPL-3.0-or-later
// Handing a playlist to the music player: the choice of player, and real players on a private
// bus that take the address, refuse it or leave before answering, with the desktop as fallback.
#include "Platform/PlayerHandOff.h"
#include "support/MprisPlayerProcess.h"
#include "support/OpenedLinks.h"
#include "support/PrivateSessionBus.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Each candidate holds a bus name, a status, and a number where the highest value marks the player
// that played last (30 beats 20 and 10). Playing wins first, then that number, then bus-name
// order. A browser-style name drops behind every other player whatever its status, but it is taken
// when it stands alone. No candidates yields an empty name.
TEST(PlayerChoice, PlayingThenLastPlayedThenAnyWithBrowsersLast)
{
    using C = PlayerCandidate;
    const QString mpv = "org.mpris.MediaPlayer2.mpv", vlc = "org.mpris.MediaPlayer2.vlc",
                  elisa = "org.mpris.MediaPlayer2.elisa", firefox = "org.mpris.MediaPlayer2.firefox.instance_1_7";
    struct Case {
        const char* name;
        QList<C> candidates;
        QString chosen;
    };
    const QList<Case> cases = {
        {"nobody", {}, {}},
        {"the only one", {C{vlc, "Stopped", 0}}, vlc},
        {"the playing one", {C{mpv, "Paused", 50}, C{vlc, "Playing", 0}}, vlc},
        {"two playing: bus-name order", {C{vlc, "Playing", 0}, C{mpv, "Playing", 0}}, mpv},
        {"none playing: the one that played last", {C{elisa, "Paused", 10}, C{mpv, "Stopped", 30}, C{vlc, "Paused", 20}}, mpv},
        {"none ever played: the first by bus name", {C{vlc, "Stopped", 0}, C{elisa, "", 0}}, elisa},
        {"a playing browser yields to a stopped player", {C{firefox, "Playing", 99}, C{vlc, "Stopped", 0}}, vlc},
        {"a browser alone is taken", {C{firefox, "Paused", 0}}, firefox},
        {"silent players still count", {C{mpv, "", 0}, C{vlc, "", 5}}, vlc},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerHandOff::choosePlayer(c.candidates), c.chosen) << c.name;
}

// Each test gets a private bus and a temporary folder holding a playlist that contains only its
// header line.
class PlayerHandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test needs the private bus; without it nothing below can run.
        ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
        playlist = folder.filePath("mix.m3u8");
        QFile file(playlist);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#EXTM3U\n");
    }

    // Players are owned through unique_ptr, so the reference returned stays valid even when the
    // vector grows.
    MprisPlayerProcess& startPlayer(const QStringList& arguments)
    {
        players.push_back(std::make_unique<MprisPlayerProcess>(arguments));
        EXPECT_TRUE(players.back()->isReady()) << arguments.join(' ').toStdString();
        return *players.back();
    }

    // Waits up to the hand-off deadline plus three seconds. It then turns the loop 50 ms more, so
    // that a second call of `done` would still be counted. On a timeout the failure is already
    // reported, and an empty result is returned.
    HandOffResult handOff(PlayerHandOff& handOff)
    {
        std::optional<HandOffResult> result;
        int calls = 0;
        handOff.openPlaylist(playlist, [&](const HandOffResult& r) {
            result = r;
            ++calls;
        });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, PlayerHandOff::deadlineMs + 3000));
        spinEventLoop(50);
        EXPECT_EQ(calls, 1) << "done is called exactly once";
        return result.value_or(HandOffResult{});
    }

    // The fully encoded file address, which is exactly the text a player is expected to receive.
    QString address() const { return QUrl::fromLocalFile(playlist).toString(QUrl::FullyEncoded); }

    PrivateSessionBus bus;
    QTemporaryDir folder;
    QString playlist;
    // Declared after the bus, so it is destroyed before it.
    std::vector<std::unique_ptr<MprisPlayerProcess>> players; // stopped before the bus
};

TEST_F(PlayerHandOffTest, ThePlayingPlayerGetsTheFileAddressEvenWhenItAdvertisesNoSchemes)
{
    // The test player lists no URI schemes and no MIME types, like players that open playlists anyway.
    MprisPlayerProcess& paused = startPlayer({"--name", "aaa", "--status", "Paused"});
    // "aaa" comes first by bus name, so the choice of "bbb" shows that its Playing status outranks
    // name order.
    MprisPlayerProcess& playing = startPlayer({"--name", "bbb", "--status", "Playing"});
    // Records what the desktop was asked to open; it must stay empty when a player takes the file.
    OpenedLinks desktop({"file"});
    PlayerHandOff handOff(bus.connection());
    const HandOffResult result = this->handOff(handOff);
    EXPECT_EQ(result.way, HandOffResult::Way::Player) << result.errorText.toStdString();
    EXPECT_EQ(result.player, "org.mpris.MediaPlayer2.bbb");
    EXPECT_EQ(playing.openedUris(), QStringList{address()});
    EXPECT_TRUE(paused.openedUris().isEmpty());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST_F(PlayerHandOffTest, WithNothingPlayingThePlayerThatPlayedLastGetsIt)
{
    MprisPlayerProcess& first = startPlayer({"--name", "aaa", "--status", "Stopped"});
    MprisPlayerProcess& second = startPlayer({"--name", "bbb", "--status", "Stopped"});
    PlayerHandOff handOff(bus.connection());
    // The hand-off exists before these changes, so it can only learn of them from the players'
    // announcements. After Playing then Paused, "bbb" is the one that played last, while neither
    // is playing now.
    ASSERT_TRUE(second.send("status Playing"));
    ASSERT_TRUE(second.send("status Paused"));
    spinEventLoop(200); // the announcements reach the hand-off
    const HandOffResult result = this->handOff(handOff);
    EXPECT_EQ(result.player, "org.mpris.MediaPlayer2.bbb");
    EXPECT_EQ(second.openedUris(), QStringList{address()});
    EXPECT_TRUE(first.openedUris().isEmpty());
}

TEST_F(PlayerHandOffTest, TheDesktopOpensThePlaylistWhenNoPlayerTakesIt)
{
    struct Case {
        const char* name;
        const char* openUriMode; // nullptr: no player on the bus
    };
    // No player, a player that refuses the address, and a player that exits before answering: each
    // must end with the desktop opening the file.
    for (const Case& c : {Case{"no player", nullptr}, Case{"a player that refuses", "refuse"},
                          Case{"a player that leaves before answering", "vanish"}}) {
        SCOPED_TRACE(c.name);
        MprisPlayerProcess* player = nullptr;
        if (c.openUriMode) {
            player = &startPlayer({"--name", QString("p%1").arg(players.size())});
            // Tells the test player how to answer the open request.
            ASSERT_TRUE(player->send(QString("openuri ") + c.openUriMode));
        }
        OpenedLinks desktop({"file"});
        PlayerHandOff handOff(bus.connection());
        const HandOffResult result = this->handOff(handOff);
        EXPECT_EQ(result.way, HandOffResult::Way::Desktop);
        EXPECT_FALSE(result.errorText.isEmpty());
        // With a player on the bus, the result still names the player that was asked, even though
        // the desktop opened the file.
        EXPECT_EQ(result.player.isEmpty(), player == nullptr) << "the player was asked first";
        ASSERT_EQ(desktop.opened.size(), 1);
        EXPECT_EQ(desktop.opened.first(), QUrl::fromLocalFile(playlist));
        if (player && QString(c.openUriMode) == "vanish") {
            // The vanishing player exits by itself; its exit is awaited before the players are
            // cleared.
            EXPECT_TRUE(waitUntil([&] { return !player->isRunning(); }, 2000));
        }
        // Stops this case's players so the next case starts with an empty bus.
        players.clear();
    }
}

} // namespace
