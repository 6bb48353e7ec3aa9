// SPDX-License-Identifier: GPL-3.0-or-later
// The play rule: half the length or four minutes of playing, pauses not counted, once per play.
#include "Platform/PlayTracker.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Times in this file are milliseconds; PlayerTrackState carries lengths and positions in
// microseconds.
constexpr qint64 second = 1000;
constexpr qint64 minute = 60 * second;

// Builds a state that is either playing or paused, never both. Lengths are converted to
// microseconds, for example 5 minutes becomes 300,000,000. A negative position stays -1, meaning
// no position known.
PlayerTrackState track(const QString& title, qint64 lengthMs, bool playing = true, qint64 positionMs = -1)
{
    PlayerTrackState state;
    state.playing = playing;
    state.paused = !playing;
    state.artist = "Portishead";
    state.title = title;
    state.album = "Dummy";
    state.lengthUs = lengthMs * 1000;
    state.positionUs = positionMs < 0 ? -1 : positionMs * 1000;
    return state;
}

// A player that says "Stopped" while its position runs on, as mpv-mpris does with mpv --idle.
PlayerTrackState stoppedAt(const QString& title, qint64 lengthMs, qint64 positionMs)
{
    // Neither playing nor paused, with a position that may still advance.
    PlayerTrackState state = track(title, lengthMs, false, positionMs);
    state.paused = false;
    return state;
}

TEST(PlayTracker, NeedsHalfTheLengthOrFourMinutes)
{
    // neededMs takes microseconds. Three minutes halves to 90 s, while twenty minutes would half
    // to 600 s and is capped at 240 s. Zero or negative means unknown length and also gives 240 s.
    EXPECT_EQ(PlayTracker::neededMs(3 * minute * 1000), 90 * second);
    EXPECT_EQ(PlayTracker::neededMs(20 * minute * 1000), 4 * minute);
    EXPECT_EQ(PlayTracker::neededMs(0), 4 * minute) << "unknown length";
    EXPECT_EQ(PlayTracker::neededMs(-5), 4 * minute);
}

// Observations at given times; which of them count a play, and for how many seconds heard.
TEST(PlayTracker, CountsPlayingTimeOnlyAndEachPlayOnce)
{
    // `at` is an offset in milliseconds from the case's start time.
    struct Step {
        qint64 at;
        PlayerTrackState state;
        int heardSeconds; // -1: nothing counts at this step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The five-minute track needs 150 s of playing, the four-minute one 120 s. In the pause case,
    // 100 s are played before the pause at 100 s. The paused span up to 400 s is not counted, so
    // 50 more seconds reach 150 at 450 s. In the replay case, the position falling from 160 s to 1
    // s starts a new play, and 150 s later, at 311 s, it counts again.
    const PlayerTrackState roads = track("Roads", 5 * minute);
    const PlayerTrackState roadsPaused = track("Roads", 5 * minute, false);
    const PlayerTrackState sour = track("Sour Times", 4 * minute);
    const std::vector<Case> cases = {
        {"half of a five-minute track", {{0, roads, -1}, {149 * second, roads, -1}, {150 * second, roads, 150}}},
        {"counted once, however long it plays on", {{0, roads, -1}, {200 * second, roads, 200}, {290 * second, roads, -1}}},
        {"a pause does not count",
         {{0, roads, -1}, {100 * second, roadsPaused, -1}, {400 * second, roads, -1}, {449 * second, roads, -1}, {450 * second, roads, 150}}},
        {"skipped before half: nothing, and the next track starts from zero",
         {{0, roads, -1}, {100 * second, sour, -1}, {219 * second, sour, -1}, {220 * second, sour, 120}}},
        {"heard, then the next track: the first counts when the change is seen",
         {{0, roads, -1}, {290 * second, sour, 290}}},
        {"a long track counts at four minutes", {{0, track("Epic", 30 * minute), -1}, {4 * minute, track("Epic", 30 * minute), 240}}},
        {"no length: four minutes", {{0, track("Stream", 0), -1}, {239 * second, track("Stream", 0), -1}, {240 * second, track("Stream", 0), 240}}},
        {"the player goes away", {{0, roads, -1}, {100 * second, PlayerTrackState{}, -1}, {400 * second, roads, -1}}},
        {"played again from the start counts again",
         {{0, track("Roads", 5 * minute, true, 0), -1}, {160 * second, track("Roads", 5 * minute, true, 160 * second), 160},
          {161 * second, track("Roads", 5 * minute, true, 1 * second), -1}, {311 * second, track("Roads", 5 * minute, true, 151 * second), 150}}},
        {"paused tracks never count", {{0, roadsPaused, -1}, {10 * minute, roadsPaused, -1}}},
        {"paused with the position running: nothing",
         {{0, track("Roads", 12 * second, false, 0), -1}, {10 * second, track("Roads", 12 * second, false, 10 * second), -1}}},
        {"'Stopped' with the position running counts its advance",
         {{0, stoppedAt("Roads", 12 * second, 0), -1}, {5 * second, stoppedAt("Roads", 12 * second, 5 * second), -1},
          {10 * second, stoppedAt("Roads", 12 * second, 10 * second), 10}}},
        {"a jump of the position counts only the time that passed",
         {{0, stoppedAt("Roads", 5 * minute, 0), -1}, {5 * second, stoppedAt("Roads", 5 * minute, 140 * second), -1},
          {10 * second, stoppedAt("Roads", 5 * minute, 145 * second), -1}}},
        {"'Stopped' without a position: nothing", {{0, stoppedAt("Roads", 12 * second, -1), -1}, {10 * second, stoppedAt("Roads", 12 * second, -1), -1}}},
    };
    // Each case gets a fresh tracker, so no play carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayTracker tracker;
        // A fixed base in epoch milliseconds; each step's time is this plus its offset.
        const qint64 start = 1'700'000'000'000;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // observe returns a HeardPlay only at the step where a play counts. Every other step
            // must give nothing.
            const std::optional<HeardPlay> heard = tracker.observe(step.state, start + step.at);
            if (step.heardSeconds < 0) {
                EXPECT_FALSE(heard) << "step " << i;
            } else {
                ASSERT_TRUE(heard) << "step " << i;
                // secondsHeard is the playing time counted so far. In the next-track case it is
                // 290, because the play is only reported when the change to the new track is seen.
                EXPECT_EQ(heard->secondsHeard, step.heardSeconds) << "step " << i;
                EXPECT_EQ(heard->artist, "Portishead");
                EXPECT_FALSE(heard->title.isEmpty());
                EXPECT_EQ(heard->album, "Dummy");
            }
        }
    }
}

TEST(PlayTracker, SaysWhenToLookAgain)
{
    PlayTracker tracker;
    const qint64 t0 = 1'700'000'000'000;
    tracker.observe(track("Roads", 5 * minute), t0);
    // 50 s of a 150 s need have passed, so 100 s remain.
    EXPECT_EQ(tracker.msUntilHeard(t0 + 50 * second), std::optional<qint64>(100 * second));
    // Paused at 60 s, with 60 s counted; while paused no time runs, so there is no wait to report.
    tracker.observe(track("Roads", 5 * minute, false), t0 + 60 * second);
    EXPECT_FALSE(tracker.msUntilHeard(t0 + 70 * second)) << "paused: no time runs";
    // Resumed at 100 s with still only 60 s counted, so 90 s remain.
    tracker.observe(track("Roads", 5 * minute), t0 + 100 * second);
    EXPECT_EQ(tracker.msUntilHeard(t0 + 100 * second), std::optional<qint64>(90 * second));
    // 60 s plus 90 s reach the 150 s needed. playedAt is t0, when the play was first seen, not the
    // moment it counted.
    const std::optional<HeardPlay> heard = tracker.observe(track("Roads", 5 * minute), t0 + 190 * second);
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->playedAt, QDateTime::fromMSecsSinceEpoch(t0, Qt::UTC));
    // Once counted, the play needs no further look.
    EXPECT_FALSE(tracker.msUntilHeard(t0 + 191 * second)) << "counted already";
}

} // namespace
