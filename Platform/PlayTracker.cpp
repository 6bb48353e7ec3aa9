// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/PlayTracker.h"

qint64 PlayTracker::neededMs(qint64 lengthUs)
{
    if (lengthUs <= 0)
        return fourMinutesMs;
    return qMin(fourMinutesMs, lengthUs / 1000 / 2);
}

bool PlayTracker::sameTrack(const PlayerTrackState& state) const
{
    if (!m_track.trackId.isEmpty() && !state.trackId.isEmpty() && m_track.trackId != state.trackId)
        return false;
    return m_track.artist == state.artist && m_track.title == state.title && m_track.album == state.album;
}

std::optional<HeardPlay> PlayTracker::countIfHeard(qint64 nowMs)
{
    if (!m_hasTrack || m_counted)
        return std::nullopt;
    const qint64 heard = m_heardMs + (m_playingSinceMs ? nowMs - *m_playingSinceMs : 0);
    if (heard < neededMs(m_track.lengthUs))
        return std::nullopt;
    m_counted = true;
    HeardPlay play;
    play.artist = m_track.artist;
    play.title = m_track.title;
    play.album = m_track.album;
    play.secondsHeard = int(heard / 1000);
    play.playedAt = QDateTime::fromMSecsSinceEpoch(m_startedAtMs, Qt::UTC);
    return play;
}

std::optional<HeardPlay> PlayTracker::observe(const PlayerTrackState& state, qint64 nowMs)
{
    // What played up to now belongs to the track held so far: the time since it was seen
    // playing, or the advance of the position of a player that said neither Playing nor Paused.
    if (m_hasTrack && !m_counted && !m_playingSinceMs && !m_track.paused && m_track.positionUs >= 0 && sameTrack(state)
        && !state.paused && state.positionUs > m_track.positionUs)
        m_heardMs += qMin((state.positionUs - m_track.positionUs) / 1000, nowMs - m_lastSeenMs);
    std::optional<HeardPlay> heard = countIfHeard(nowMs);
    if (m_playingSinceMs) {
        m_heardMs += nowMs - *m_playingSinceMs;
        m_playingSinceMs.reset();
    }

    const bool restarted = m_hasTrack && m_counted && sameTrack(state) && state.positionUs >= 0
        && state.positionUs / 1000 < restartWindowMs && m_track.positionUs / 1000 >= restartWindowMs;
    if (!state.hasTrack()) {
        m_hasTrack = false;
    } else if (!m_hasTrack || !sameTrack(state) || restarted) {
        m_hasTrack = true;
        m_counted = false;
        m_heardMs = 0;
        m_startedAtMs = nowMs;
    }
    if (m_hasTrack) {
        // The length may arrive after the title; the position is kept to notice a restart.
        m_track = state;
        m_lastSeenMs = nowMs;
        if (state.playing)
            m_playingSinceMs = nowMs;
    }
    if (!heard)
        heard = countIfHeard(nowMs); // a length now known may make it count already
    return heard;
}

std::optional<qint64> PlayTracker::msUntilHeard(qint64 nowMs) const
{
    if (!m_hasTrack || m_counted || !m_playingSinceMs)
        return std::nullopt;
    const qint64 heard = m_heardMs + nowMs - *m_playingSinceMs;
    return qMax<qint64>(0, neededMs(m_track.lengthUs) - heard);
}
