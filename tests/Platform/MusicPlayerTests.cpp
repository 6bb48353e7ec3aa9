// SPDX-License-Identifier: GPL-3.0-or-later
// The music-player bridge against real MPRIS players (test-mpris-player processes) on a
// D-Bus session bus private to each test process.
#include "Platform/MusicPlayer.h"
#include "support/MprisPlayerProcess.h"
#include "support/PrivateSessionBus.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>
#include <vector>

// Found by argument-dependent lookup, so it must share PlayerAnswer's (global) namespace.
static std::ostream& operator<<(std::ostream& out, const PlayerAnswer& answer)
{
    // Lets failure messages print a whole answer. The optional artist appears in quotes when
    // present and as "none" when absent.
    return out << "{isRunning " << answer.isRunning << ", artist "
               << (answer.artist ? '"' + answer.artist->toStdString() + '"' : std::string("none"))
               << ", error \"" << answer.errorText.toStdString() << "\"}";
}

namespace {

class MusicPlayerTest : public ::testing::Test {
protected:
    // Every test needs the private bus running; its errorText tells why it is not.
    void SetUp() override { ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString(); }

    // The process stays alive in `players` for the whole test. The returned reference stays valid
    // when the vector grows, because each process lives on the heap behind its unique_ptr.
    // EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function that returns a value.
    MprisPlayerProcess& startPlayer(const QStringList& arguments)
    {
        players.push_back(std::make_unique<MprisPlayerProcess>(arguments));
        EXPECT_TRUE(players.back()->isReady()) << arguments.join(' ').toStdString();
        return *players.back();
    }

    // One query, waited for; counts the calls of `done` in `calls`.
    PlayerAnswer query(const QString& followedIdentity = {})
    {
        // A fresh MusicPlayer is built for every query, so each answer reflects the players as
        // they are at that moment. The local context object bounds the callback's lifetime. If no
        // answer arrives within 3 s, a default PlayerAnswer is returned.
        MusicPlayer player(bus.connection());
        QObject context;
        std::optional<PlayerAnswer> answer;
        calls = 0;
        player.queryCurrentArtist(followedIdentity, &context, [&](const PlayerAnswer& a) {
            answer = a;
            ++calls;
        });
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, 3000)) << "no answer";
        return answer.value_or(PlayerAnswer{});
    }

    static void expectArtist(const PlayerAnswer& answer, const QString& artist)
    {
        EXPECT_TRUE(answer.isRunning) << answer;
        EXPECT_EQ(answer.artist, std::optional<QString>(artist)) << answer;
        EXPECT_TRUE(answer.errorText.isEmpty()) << answer;
    }

    // This does not check errorText; callers check it where it matters.
    static void expectNoPlayer(const PlayerAnswer& answer)
    {
        EXPECT_FALSE(answer.isRunning) << answer;
        EXPECT_FALSE(answer.artist) << answer;
    }

    PrivateSessionBus bus;
    // Members are destroyed in reverse order of declaration, so these processes end before the bus
    // declared above them.
    std::vector<std::unique_ptr<MprisPlayerProcess>> players; // stopped before the bus
    int calls = 0;
};

TEST_F(MusicPlayerTest, NoPlayerOnTheBusIsNotRunning)
{
    const PlayerAnswer answer = query();
    expectNoPlayer(answer);
    EXPECT_TRUE(answer.errorText.isEmpty()) << answer;
}

TEST_F(MusicPlayerTest, TheAnswerCarriesTheTrackAsThePlayRuleNeedsIt)
{
    MprisPlayerProcess& player = startPlayer({"--name", "mpv", "--artist", "Massive Attack feat. Elizabeth Fraser",
                                              "--title", "Teardrop", "--status", "Paused"});
    ASSERT_TRUE(player.send("album Mezzanine"));
    // Lengths are in microseconds: 330000000 µs is 330 s, and 12000000 µs is 12 s.
    ASSERT_TRUE(player.send("length 330000000"));
    ASSERT_TRUE(player.send("position 12000000"));
    PlayerAnswer answer = query();
    // The answer's artist is cut to the main artist, while track.artist keeps the full credit.
    expectArtist(answer, "Massive Attack");
    EXPECT_FALSE(answer.track.playing);
    EXPECT_EQ(answer.track.artist, "Massive Attack feat. Elizabeth Fraser") << "the credit as written";
    EXPECT_EQ(answer.track.title, "Teardrop");
    EXPECT_EQ(answer.track.album, "Mezzanine");
    EXPECT_EQ(answer.track.trackId, "/org/corvale/test/track/1");
    EXPECT_EQ(answer.track.lengthUs, 330000000);
    EXPECT_EQ(answer.track.positionUs, 12000000);
    ASSERT_TRUE(player.send("status Playing"));
    // The status change shows up in a new query's track.playing.
    EXPECT_TRUE(query().track.playing);
}

TEST_F(MusicPlayerTest, PlayingPlayerGivesItsMainArtist)
{
    startPlayer({"--name", "mpv", "--artist", "Massive Attack feat. Elizabeth Fraser"});
    expectArtist(query(), "Massive Attack");
}

TEST_F(MusicPlayerTest, PlayingPlayerIsPreferredOverEarlierPausedOnes)
{
    startPlayer({"--name", "aaa", "--status", "Paused", "--artist", "Paused One"});
    startPlayer({"--name", "bbb", "--status", "Stopped", "--artist", "Stopped One"});
    // Both ccc and ddd play; ccc wins as the first in bus-name order, ahead of the earlier paused
    // and stopped players.
    startPlayer({"--name", "ccc", "--status", "Playing", "--artist", "Playing One"});
    startPlayer({"--name", "ddd", "--status", "Playing", "--artist", "Later Playing One"});
    expectArtist(query(), "Playing One");
}

TEST_F(MusicPlayerTest, WithoutAPlayingPlayerTheFirstInBusNameOrderCounts)
{
    startPlayer({"--name", "zed", "--status", "Paused", "--artist", "Zed Artist"});
    startPlayer({"--name", "abc", "--status", "Stopped", "--artist", "Abc Artist"});
    // abc is chosen although it is stopped and was started later, because with nothing playing
    // only the bus-name order decides.
    expectArtist(query(), "Abc Artist");
}

TEST_F(MusicPlayerTest, FollowedIdentityChoosesThePlayerAndIsExact)
{
    startPlayer({"--name", "alpha", "--identity", "Alpha Player", "--artist", "Alpha Artist"});
    startPlayer({"--name", "beta", "--identity", "Beta Player", "--status", "Paused", "--artist", "Beta Artist"});
    // Only Beta Player matches, and it is chosen even though it is paused while alpha plays.
    expectArtist(query("Beta Player"), "Beta Artist");
    // Identity matching is case-sensitive and must cover the whole name. A followed identity that
    // matches no one gives "no player" even though other players are running.
    expectNoPlayer(query("beta player"));
    expectNoPlayer(query("Beta"));
    expectNoPlayer(query("Gamma Player"));
    // Without a followed identity the usual choice applies, and alpha, which sets no status, wins.
    expectArtist(query(""), "Alpha Artist"); // empty: not following anyone
}

TEST_F(MusicPlayerTest, BrowserCountsOnlyWhenNoOtherPlayerIsThere)
{
    // The bus name firefox.instance_1_42 marks this player as a browser.
    auto& browser = startPlayer({"--name", "firefox.instance_1_42", "--identity", "Mozilla Firefox",
                                 "--artist", "Browser Artist"});
    expectArtist(query(), "Browser Artist");

    startPlayer({"--name", "vlc", "--status", "Paused", "--artist", "Local Artist"});
    expectArtist(query(), "Local Artist"); // even though only the browser plays

    // Following the browser by its identity is the user's explicit choice.
    expectArtist(query("Mozilla Firefox"), "Browser Artist");
    ASSERT_TRUE(browser.send("artist Other Browser Artist"));
    // An artist change in the browser shows up on the next query.
    expectArtist(query("Mozilla Firefox"), "Other Browser Artist");
}

TEST_F(MusicPlayerTest, ChangesOfThePlayerAreSeenOnTheNextQuery)
{
    auto& first = startPlayer({"--name", "one", "--status", "Paused", "--artist", "Air"});
    auto& second = startPlayer({"--name", "two", "--status", "Paused", "--artist", "Bonobo"});
    // Both are paused, so bus-name order picks "one".
    expectArtist(query(), "Air");

    ASSERT_TRUE(first.send("artist Portishead"));
    expectArtist(query(), "Portishead");

    ASSERT_TRUE(second.send("status Playing"));
    expectArtist(query(), "Bonobo");

    // Sending "artist" with no value leaves the player's track without an artist.
    ASSERT_TRUE(second.send("artist"));
    const PlayerAnswer noArtist = query();
    EXPECT_TRUE(noArtist.isRunning) << noArtist;
    // The optional holds an empty string, which is distinct from std::nullopt.
    EXPECT_EQ(noArtist.artist, QString()) << "a track without an artist answers the empty artist";
    EXPECT_TRUE(noArtist.errorText.isEmpty()) << noArtist;
}

// Metadata as players send it, and what the query makes of it.
struct MetadataCase {
    const char* name;
    QStringList options;
    std::optional<QString> artist; // none: an error naming the reason; empty: a track without artist
    const char* reason;

    // Makes gtest print the case's name in failure messages.
    friend void PrintTo(const MetadataCase& c, std::ostream* out) { *out << c.name; }
};

// Reuses the whole fixture while adding parameters.
class MusicPlayerMetadataTest : public MusicPlayerTest, public ::testing::WithParamInterface<MetadataCase> {};

TEST_P(MusicPlayerMetadataTest, ArtistOrError)
{
    const MetadataCase& c = GetParam();
    // Every case uses the bus name "player", which the error text is expected to include.
    startPlayer(QStringList{"--name", "player"} + c.options);
    const PlayerAnswer answer = query();
    EXPECT_TRUE(answer.isRunning) << answer;
    EXPECT_EQ(answer.artist, c.artist) << answer;
    if (c.artist) {
        EXPECT_TRUE(answer.errorText.isEmpty()) << answer;
    } else {
        EXPECT_TRUE(answer.errorText.contains(c.reason)) << answer;
        EXPECT_TRUE(answer.errorText.contains("org.mpris.MediaPlayer2.player")) << answer;
    }
}

// Several artists give the first one. A plain-string artist is cut at its "ft." credit. No
// metadata gives an error naming "no current track". A missing, empty or blank artist gives the
// empty artist. The last lambda names each case after its `name` field.
INSTANTIATE_TEST_SUITE_P(
    Metadata, MusicPlayerMetadataTest,
    ::testing::Values(
        MetadataCase{"FirstOfSeveralArtists", {"--artist", "Simon", "--artist", "Garfunkel"}, "Simon", ""},
        MetadataCase{"PlainStringArtist", {"--plain-string-artist", "--artist", "Björk ft. Thom Yorke"}, "Björk", ""},
        MetadataCase{"NoTrack", {"--no-metadata", "--artist", "Ghost"}, std::nullopt, "no current track"},
        MetadataCase{"TrackWithoutArtist", {}, QString(), ""},
        MetadataCase{"EmptyArtist", {"--artist", ""}, QString(), ""},
        MetadataCase{"BlankPlainStringArtist", {"--plain-string-artist", "--artist", "  "}, QString(), ""}),
    [](const ::testing::TestParamInfo<MetadataCase>& info) { return std::string(info.param.name); });

TEST_F(MusicPlayerTest, HungPlayerAnswersWithAnErrorByTheDeadlineAndOnlyOnce)
{
    startPlayer({"--name", "stuck", "--hang", "--artist", "Never Told"});
    MusicPlayer player(bus.connection());
    QObject context;
    std::optional<PlayerAnswer> answer;
    int count = 0;
    player.queryCurrentArtist({}, &context, [&](const PlayerAnswer& a) {
        answer = a;
        ++count;
    });
    // The answer is never delivered inside queryCurrentArtist itself.
    EXPECT_FALSE(answer) << "answered inside the call";
    // Not a timing measurement: without its own deadline the query would wait for D-Bus's 25 s.
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 2000));
    EXPECT_TRUE(answer->isRunning) << *answer;
    EXPECT_FALSE(answer->artist) << *answer;
    // The error names the bus of the player that did not answer.
    EXPECT_TRUE(answer->errorText.contains("org.mpris.MediaPlayer2.stuck")) << *answer;
    // Keeps the event loop running after the deadline so that a second delivery would be counted.
    spinEventLoop(300);
    EXPECT_EQ(count, 1);
}

TEST_F(MusicPlayerTest, HungPlayerThatDoesNotCountDisturbsNothing)
{
    startPlayer({"--name", "aaa", "--hang", "--status", "Paused"});
    startPlayer({"--name", "bbb", "--identity", "Bee", "--artist", "Bee Artist"});
    // The hung player is paused and so is not the one chosen. Its silence must not delay or spoil
    // the answer, whether or not an identity is followed.
    expectArtist(query(), "Bee Artist");
    expectArtist(query("Bee"), "Bee Artist");
}

TEST_F(MusicPlayerTest, NoAnswerOnceTheContextIsDestroyed)
{
    startPlayer({"--name", "stuck", "--hang"});
    startPlayer({"--name", "fine", "--identity", "Fine", "--artist", "Answer"});
    MusicPlayer player(bus.connection());
    int count = 0;
    // One query chooses by default and one follows "Fine". Each context is destroyed right after
    // its call, before any reply can arrive.
    for (const QString& followed : {QString(), QStringLiteral("Fine")}) {
        auto context = std::make_unique<QObject>();
        player.queryCurrentArtist(followed, context.get(), [&](const PlayerAnswer&) { ++count; });
        context.reset();
    }
    // Waits past the query's deadline, so that both the hung player's timeout and the prompt reply
    // would have had their chance to call back.
    spinEventLoop(MusicPlayer::deadlineMs + 300);
    EXPECT_EQ(count, 0);

    // A context destroyed by the answer itself is fine too.
    auto context = std::make_unique<QObject>();
    std::optional<PlayerAnswer> answer;
    player.queryCurrentArtist("Fine", context.get(), [&](const PlayerAnswer& a) {
        answer = a;
        // Destroying the context from inside its own callback must work.
        context.reset();
    });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 2000));
    expectArtist(*answer, "Answer");
    // Runs any remaining events after the context is gone.
    spinEventLoop(50);
}

TEST_F(MusicPlayerTest, DisconnectedBusAnswersLaterWithAnError)
{
    // A connection under a name that was never opened is not connected. A nullptr context is also
    // accepted.
    MusicPlayer player(QDBusConnection(QStringLiteral("no such connection")));
    std::optional<PlayerAnswer> answer;
    player.queryCurrentArtist({}, nullptr, [&](const PlayerAnswer& a) { answer = a; });
    EXPECT_FALSE(answer) << "answered inside the call";
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 2000));
    EXPECT_FALSE(answer->isRunning);
    EXPECT_FALSE(answer->errorText.isEmpty());
}

TEST(MusicPlayerMainArtist, CutsBeforeAFeaturingCredit)
{
    // Credits are cut at the first "feat.", "ft." or "featuring", in any case and within brackets,
    // and the result is trimmed. The word must stand alone after a name: at the start ("Featuring
    // Nobody"), joined by dots ("Left.ft.Right"), or inside a word ("Featherweights", "Soft Cell")
    // nothing is cut.
    const std::pair<QString, QString> cases[] = {
        {"Pink Floyd", "Pink Floyd"},
        {"Jay-Z feat. Beyoncé", "Jay-Z"},
        {"Gorillaz ft. De La Soul", "Gorillaz"},
        {"Santana featuring Rob Thomas", "Santana"},
        {"Santana FEATURING Rob Thomas", "Santana"},
        {"Calvin Harris Feat. Rihanna", "Calvin Harris"},
        {"Mark Ronson  ft.  Bruno Mars", "Mark Ronson"},
        {"Eminem (feat. Dido)", "Eminem"},
        {"Eminem [Ft. Dido]", "Eminem"},
        {"A feat. B feat. C", "A"},
        {"  Air  ", "Air"},
        {"Featuring Nobody", "Featuring Nobody"}, // no credit before the word
        {"Daft Punk", "Daft Punk"},
        {"Left.ft.Right", "Left.ft.Right"},
        {"The Featherweights", "The Featherweights"},
        {"Soft Cell", "Soft Cell"},
        {"", ""},
    };
    for (const auto& [credit, main] : cases)
        EXPECT_EQ(MusicPlayer::mainArtist(credit), main) << credit.toStdString();
}

TEST(MusicPlayerBrowsers, AreRecognisedByBusName)
{
    // Browser players such as firefox, chromium, chrome and brave carry an instance suffix after
    // their name; plain player names are not browsers.
    const std::pair<const char*, bool> cases[] = {
        {"org.mpris.MediaPlayer2.firefox.instance_1_42", true},
        {"org.mpris.MediaPlayer2.chromium.instance1234", true},
        {"org.mpris.MediaPlayer2.chrome.instance99", true},
        {"org.mpris.MediaPlayer2.brave.instance7", true},
        {"org.mpris.MediaPlayer2.mpv", false},
        {"org.mpris.MediaPlayer2.vlc", false},
        {"org.mpris.MediaPlayer2.spotify", false},
    };
    for (const auto& [name, browser] : cases)
        EXPECT_EQ(MusicPlayer::isBrowserBusName(QString::fromLatin1(name)), browser) << name;
}

} // namespace
