// SPDX-License-Identifier: GPL-3.0-or-later
// The mix of "Play Similar from My Library": its rules checked on every mix of a table of
// libraries, over many random seeds.
#include "Application/PlayMix.h"
#include "Platform/MusicPlayer.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

namespace {

MixArtist artist(const QString& name, int stars, int tracks, const QString& tag = {})
{
    // Each track gets a distinct path under the artist's folder, a title, a length of 200 and an
    // artist tag. The tag is the artist's name unless a tag is given.
    MixArtist a{name, stars, {}};
    for (int i = 0; i < tracks; ++i)
        a.tracks.append({QString("/music/%1/%2.flac").arg(name).arg(i), tag.isEmpty() ? name : tag, QString("Track %1").arg(i), 200});
    return a;
}

// Every rule the mix keeps, whatever the input.
void expectRules(const QList<PlaylistEntry>& mix, const QList<MixArtist>& artists, const QString& seed, int maximum)
{
    // The rules checked are: the size cap, no path twice, no track whose main artist folds to the
    // seed, no track that no input artist lists, and no two neighbours with the same folded tag.
    EXPECT_LE(mix.size(), maximum);
    QSet<QString> paths;
    QHash<QString, QString> ownerOfPath;
    for (const MixArtist& a : artists) {
        for (const PlaylistEntry& t : a.tracks)
            ownerOfPath.insert(t.path, a.name);
    }
    for (int i = 0; i < mix.size(); ++i) {
        EXPECT_FALSE(paths.contains(mix[i].path)) << "track twice: " << mix[i].path.toStdString();
        paths.insert(mix[i].path);
        // The tag is reduced with MusicPlayer::mainArtist before folding. A track credited mainly
        // to the seed therefore counts as the seed's own track, whichever artist lists it.
        EXPECT_NE(PlayMix::foldedName(MusicPlayer::mainArtist(mix[i].artist)), PlayMix::foldedName(seed)) << "the seed's own track";
        ASSERT_TRUE(ownerOfPath.contains(mix[i].path)) << "a track from nowhere";
        // Every test track is tagged with the artist that lists it.
        if (i > 0) {
            EXPECT_NE(PlayMix::foldedName(mix[i].artist), PlayMix::foldedName(mix[i - 1].artist)) << "the same artist twice in a row at " << i;
        }
    }
}

QHash<QString, int> countByArtist(const QList<PlaylistEntry>& mix)
{
    QHash<QString, int> counts;
    for (const PlaylistEntry& t : mix)
        ++counts[t.artist];
    return counts;
}

TEST(PlayMix, KeepsItsRulesOnEveryKindOfLibrary)
{
    MixArtist sharedA = artist("Air", 3, 4);
    MixArtist sharedB = artist("Moby", 2, 0);
    // Both artists now list the same four paths, so a path may belong to either of them.
    sharedB.tracks = sharedA.tracks; // the same files credited to two artists
    for (PlaylistEntry& t : sharedB.tracks)
        t.artist = "Moby";
    MixArtist withSeedFeature = artist("Tricky", 4, 6);
    // Two of this artist's six tracks are credited to spellings of the seed. That leaves four
    // usable tracks, which alternate with four of Can's in the expected eight.
    withSeedFeature.tracks[0].artist = "PORTISHEAD"; // a track of the seed listed under another artist
    withSeedFeature.tracks[1].artist = "Portishéad feat. Tricky";
    struct Case {
        const char* name;
        QList<MixArtist> artists;
        int expectedSize;
    };
    // An expectedSize of 0 skips the size check, so those cases are held only to the rules.
    // Examples of the sizes: Air and Moby alternating until Moby's 3 run out gives 7. Two
    // Portishead spellings are excluded, leaving one Air track, since two Air tracks would sit
    // side by side. Out-of-range stars with 5 and 5 tracks alternate fully to 10.
    const QList<Case> cases = {
        {"nothing owned", {artist("Air", 4, 0), artist("Moby", 2, 0)}, 0},
        {"no artists", {}, 0},
        {"one artist: one track, never twice in a row", {artist("Air", 4, 30)}, 1},
        {"two artists, one small: alternating until it runs out", {artist("Air", 4, 30), artist("Moby", 1, 3)}, 7},
        {"many artists: the cap", {artist("Air", 4, 40), artist("Moby", 3, 40), artist("Tricky", 2, 40), artist("Can", 1, 40)}, 50},
        {"the seed among the similar is left out", {artist("Portishead", 4, 40), artist("portishead", 4, 40), artist("Air", 1, 2)}, 1},
        {"the same files under two artists come once", {sharedA, sharedB, artist("Can", 1, 10)}, 0},
        {"the seed's tracks under another artist are left out", {withSeedFeature, artist("Can", 1, 10)}, 8},
        {"an artist listed twice counts once", {artist("Air", 4, 3), artist("AIR", 4, 3)}, 1},
        {"ten thousand tracks of one artist", {artist("Massive", 4, 10000), artist("Can", 1, 100)}, 50},
        {"stars out of range", {artist("Air", 99, 5), artist("Moby", -3, 5)}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forty seeds per case, so the rules hold across the random draws and not for one order
        // only.
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            const QList<PlaylistEntry> mix = PlayMix::mix(c.artists, "Portishead", seed);
            expectRules(mix, c.artists, "Portishead", PlayMix::maximumTracks);
            if (c.expectedSize > 0) {
                EXPECT_EQ(mix.size(), c.expectedSize) << "seed " << seed;
            }
        }
    }
}

TEST(PlayMix, MoreStarsGiveMoreTracksAndTheSameSeedTheSameMix)
{
    const QList<MixArtist> artists = {artist("Can", 1, 100), artist("Air", 4, 100), artist("Moby", 2, 100), artist("Neu", 1, 100)};
    const QList<PlaylistEntry> mix = PlayMix::mix(artists, "Portishead", 7);
    ASSERT_EQ(mix.size(), PlayMix::maximumTracks);
    const QHash<QString, int> counts = countByArtist(mix);
    // With 100 tracks each, the counts must follow the stars: Air with 4 above Moby with 2, and
    // Moby above Can with 1.
    EXPECT_GT(counts["Air"], counts["Moby"]);
    EXPECT_GT(counts["Moby"], counts["Can"]);
    EXPECT_GE(counts["Can"], 1) << "every owned artist gets a turn";
    EXPECT_GE(counts["Neu"], 1);
    EXPECT_EQ(mix.first().artist, "Air") << "the most stars opens the mix";

    QStringList first, again, other;
    for (const PlaylistEntry& t : mix)
        first.append(t.path);
    for (const PlaylistEntry& t : PlayMix::mix(artists, "Portishead", 7))
        again.append(t.path);
    for (const PlaylistEntry& t : PlayMix::mix(artists, "Portishead", 8))
        other.append(t.path);
    // Seed 7 twice gives the same paths in the same order, so the mix is deterministic per seed.
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other) << "another seed draws other tracks";
}

// The shares worked out from counts alone are what the mix gives when every track is usable.
TEST(PlayMix, SharesFromCountsAreTheMixsOwn)
{
    // Each pair is (stars, track count). Zero-track and single-track artists test shares that are
    // smaller than the stars would ask for.
    const QList<QList<std::pair<int, int>>> libraries = {
        {{4, 100}, {3, 100}, {2, 100}, {1, 100}},
        {{4, 30}, {1, 3}},
        {{4, 1}, {4, 1}, {4, 1}},
        {{1, 5}, {4, 2}, {2, 60}, {3, 0}, {4, 9}},
        {{2, 10000}},
    };
    for (const auto& counts : libraries) {
        QList<MixArtist> artists;
        for (int i = 0; i < counts.size(); ++i)
            artists.append(artist(QString("Artist %1").arg(i), counts[i].first, counts[i].second));
        const QHash<QString, int> mixed = countByArtist(PlayMix::mix(artists, "Seed", 3));
        const QList<int> shares = PlayMix::shares(counts);
        ASSERT_EQ(shares.size(), counts.size());
        for (int i = 0; i < counts.size(); ++i)
            EXPECT_EQ(shares[i], mixed.value(QString("Artist %1").arg(i))) << "artist " << i;
    }
}

TEST(PlayMix, SmallMaximumsAndFolding)
{
    const QList<MixArtist> artists = {artist("Air", 4, 10), artist("Moby", 2, 10)};
    // A maximum of 0 yields an empty mix, and 3 yields exactly 3 tracks even though more are
    // available.
    EXPECT_TRUE(PlayMix::mix(artists, "x", 1, 0).isEmpty());
    EXPECT_EQ(PlayMix::mix(artists, "x", 1, 3).size(), 3);
    // Folding ignores case, surrounding spaces and the diaeresis, but extra words still make a
    // different name.
    EXPECT_EQ(PlayMix::foldedName("  Björk "), PlayMix::foldedName("BJORK"));
    EXPECT_NE(PlayMix::foldedName("Björk"), PlayMix::foldedName("Bjork Band"));
}

} // namespace
