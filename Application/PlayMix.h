// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Play Similar from My Library": the mix of an entry's similar artists that the library owns.
// A pure function over plain inputs, so it is checked and measured without a library or a player.

#include "Platform/Playlist.h"

#include <QList>
#include <QString>

#include <cstdint>

struct MixArtist {
    QString name;
    int stars = 1;                  // 1 to 4; more stars, more tracks
    QList<PlaylistEntry> tracks;    // the artist's owned tracks, any order
};

namespace PlayMix {

// The longest mix.
constexpr int maximumTracks = 50;

// Up to `maximum` tracks of the artists, in play order:
//  - each next track goes to the artist with the highest stars / (tracks already given + 1),
//    ties to the artist listed first, so artists with more stars give more tracks;
//  - never the same artist twice in a row: the mix ends early rather than repeat one;
//  - no track twice (by path, also when two artists list the same file);
//  - the seed artist's own tracks left out: any artist, and any track whose artist tag (its
//    main artist, before a "feat." credit), that is the seed under foldedName;
//  - the tracks of an artist are drawn at random (from `randomSeed`, so a mix can be repeated).
// Costs a few operations per artist and per track taken, never per track owned.
QList<PlaylistEntry> mix(const QList<MixArtist>& artists, const QString& seedArtist, std::uint32_t randomSeed,
                         int maximum = maximumTracks);

// How many tracks mix() gives each artist when every track it owns is usable, from the stars
// (1 to 4) and the owned counts alone, in the artists' order; the same choice as mix() makes.
// The caller reads the tracks of only the artists with a share.
QList<int> shares(const QList<std::pair<int, int>>& starsAndCounts, int maximum = maximumTracks);

// The name compared: trimmed, accents dropped, case folded ("Björk" and "BJORK" are one).
QString foldedName(const QString& name);

} // namespace PlayMix
