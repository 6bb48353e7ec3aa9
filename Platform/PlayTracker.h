// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rule scrobblers use: a track counts as heard once it has played for half its length or
// four minutes, whichever comes first. Only time spent playing counts: pauses, stops and time
// with another track do not, and seeking forward adds nothing. A player that says "Stopped"
// while its position runs on (mpv-mpris 0.7 with mpv --idle does) plays all the same: between
// two looks its position's advance counts, never more than the time that passed.

#include <QDateTime>
#include <QString>

#include <optional>

// What the player reports of its current track.
struct PlayerTrackState {
    bool playing = false; // PlaybackStatus "Playing"
    bool paused = false;  // PlaybackStatus "Paused": nothing counts, whatever the position does
    QString trackId;   // mpris:trackid, if any
    QString artist, title, album;
    qint64 lengthUs = 0;   // mpris:length; 0 unknown
    qint64 positionUs = -1; // Position; -1 unknown
    bool hasTrack() const { return !title.isEmpty() || !artist.isEmpty() || !trackId.isEmpty(); }
};

// One play that counted.
struct HeardPlay {
    QString artist, title, album;
    int secondsHeard = 0;
    QDateTime playedAt; // when the track started playing (UTC)
};

class PlayTracker {
public:
    // Four minutes count whatever the length.
    static constexpr qint64 fourMinutesMs = 4 * 60 * 1000;
    // A position this close to the start, after the play was counted, is the track playing again.
    static constexpr qint64 restartWindowMs = 3000;

    // The time needed to count: half the length or four minutes; four minutes when the length
    // is unknown.
    static qint64 neededMs(qint64 lengthUs);

    // Takes the player's state at `nowMs` (ms since the epoch, never going back). Returns the
    // play when this observation is the one at which the current track counts; each play of a
    // track counts once.
    std::optional<HeardPlay> observe(const PlayerTrackState& state, qint64 nowMs);
    // How long from `nowMs` until the current track would count if it keeps playing; nothing
    // when it is not playing or has counted already. The caller observes again then.
    std::optional<qint64> msUntilHeard(qint64 nowMs) const;

private:
    bool sameTrack(const PlayerTrackState& state) const;
    std::optional<HeardPlay> countIfHeard(qint64 nowMs);

    PlayerTrackState m_track;
    qint64 m_lastSeenMs = 0;       // when m_track was observed
    bool m_hasTrack = false;
    bool m_counted = false;
    qint64 m_heardMs = 0;          // time spent playing before m_playingSinceMs
    std::optional<qint64> m_playingSinceMs;
    qint64 m_startedAtMs = 0;
};
