// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/PlayMix.h"

#include "Platform/MusicPlayer.h"

#include <QRandomGenerator>
#include <QSet>

#include <vector>

QString PlayMix::foldedName(const QString& name)
{
    QString folded;
    const QString decomposed = name.trimmed().normalized(QString::NormalizationForm_KD);
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded();
}

namespace {

// One artist while the mix is drawn.
struct Source {
    const MixArtist* artist;
    int stars;
    int given = 0;
    int tried = 0;            // distinct tracks drawn so far, given or passed over
    QSet<int> drawn;          // indices drawn so far (only as many as tried)
    bool exhausted() const { return tried >= artist->tracks.size(); }
};

} // namespace

QList<PlaylistEntry> PlayMix::mix(const QList<MixArtist>& artists, const QString& seedArtist, std::uint32_t randomSeed,
                                  int maximum)
{
    QList<PlaylistEntry> result;
    if (maximum <= 0)
        return result;
    const QString seed = foldedName(seedArtist);
    std::vector<Source> sources;
    sources.reserve(size_t(artists.size()));
    QSet<QString> seen;
    for (const MixArtist& artist : artists) {
        if (artist.tracks.isEmpty())
            continue;
        const QString folded = foldedName(artist.name);
        if (folded == seed || seen.contains(folded))
            continue; // the seed, or an artist listed twice
        seen.insert(folded);
        sources.push_back(Source{&artist, qBound(1, artist.stars, 4), 0, 0, {}});
    }

    QRandomGenerator random(randomSeed);
    QSet<QString> paths;
    // Draws the artist's next usable track: at random among those not drawn yet; one by the
    // seed or already in the mix is passed over. Rejection sampling while few are drawn, a
    // walk over the rest once most are, so each draw stays cheap however many it owns.
    auto draw = [&](Source& source) -> const PlaylistEntry* {
        const QList<PlaylistEntry>& tracks = source.artist->tracks;
        while (!source.exhausted()) {
            const int n = int(tracks.size());
            int index = -1;
            if (source.tried * 2 < n) {
                do
                    index = int(random.bounded(quint32(n)));
                while (source.drawn.contains(index));
            } else {
                int skip = int(random.bounded(quint32(n - source.tried)));
                for (int i = 0; i < n; ++i) {
                    if (source.drawn.contains(i))
                        continue;
                    if (skip-- == 0) {
                        index = i;
                        break;
                    }
                }
            }
            source.drawn.insert(index);
            ++source.tried;
            const PlaylistEntry& track = tracks[index];
            // The seed's track with a guest ("Seed feat. Guest") is the seed's own.
            if (paths.contains(track.path) || (!track.artist.isEmpty() && foldedName(MusicPlayer::mainArtist(track.artist)) == seed))
                continue;
            return &track;
        }
        return nullptr;
    };

    const Source* previous = nullptr;
    while (result.size() < maximum) {
        Source* best = nullptr;
        for (Source& source : sources) {
            if (&source == previous || source.exhausted())
                continue;
            // stars / (given + 1), compared without division; the first listed wins a tie.
            if (!best || qint64(source.stars) * (best->given + 1) > qint64(best->stars) * (source.given + 1))
                best = &source;
        }
        if (!best)
            break; // nothing left, or only the artist just played
        const PlaylistEntry* track = draw(*best);
        if (!track)
            continue; // that artist had nothing usable left; it is exhausted now
        paths.insert(track->path);
        result.append(*track);
        ++best->given;
        previous = best;
    }
    return result;
}

QList<int> PlayMix::shares(const QList<std::pair<int, int>>& starsAndCounts, int maximum)
{
    QList<int> given(starsAndCounts.size(), 0);
    int previous = -1;
    for (int taken = 0; taken < maximum; ++taken) {
        int best = -1;
        for (int i = 0; i < starsAndCounts.size(); ++i) {
            if (i == previous || given[i] >= starsAndCounts[i].second)
                continue;
            const qint64 stars = qBound(1, starsAndCounts[i].first, 4);
            if (best < 0 || stars * (given[best] + 1) > qint64(qBound(1, starsAndCounts[best].first, 4)) * (given[i] + 1))
                best = i;
        }
        if (best < 0)
            break;
        ++given[best];
        previous = best;
    }
    return given;
}
