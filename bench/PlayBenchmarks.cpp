// SPDX-License-Identifier: GPL-3.0-or-later
// "Play Similar from My Library": the mix for a lookup of 100 similar artists against a
// library of 100,000 tracks.
#include "Application/PlayMix.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

constexpr int libraryTracks = 100000;
constexpr int similarArtists = 100;

// 100,000 tracks by 1,000 artists; every other similar artist is owned, some with thousands
// of tracks, most with a few albums' worth.
const QHash<QString, QList<PlaylistEntry>>& library()
{
    static const QHash<QString, QList<PlaylistEntry>> tracks = [] {
        QHash<QString, QList<PlaylistEntry>> byArtist;
        for (int i = 0; i < libraryTracks; ++i) {
            // Artist 0 owns a tenth of the library; the rest is spread evenly.
            const int artist = i % 10 == 0 ? 0 : 1 + i % 999;
            const QString name = QStringLiteral("Artist %1").arg(artist * 2);
            byArtist[name].append({QStringLiteral("/music/%1/Album %2/%3.flac").arg(name).arg(i % 13).arg(i), name,
                                   QStringLiteral("Track %1").arg(i), 180 + i % 240});
        }
        return byArtist;
    }();
    return tracks;
}

void BM_playSimilarMix(benchmark::State& state)
{
    const auto& owned = library();
    QList<std::pair<QString, int>> similar; // the lookup's rows: name and stars
    for (int i = 0; i < similarArtists; ++i)
        similar.append({QStringLiteral("Artist %1").arg(i), 1 + (similarArtists - i) * 4 / (similarArtists + 1)});
    std::uint32_t seed = 1;
    qsizetype total = 0;
    for (auto _ : state) {
        // What the controller does: the owned tracks of each similar artist, then the mix.
        QList<MixArtist> artists;
        artists.reserve(similar.size());
        for (const auto& [name, stars] : similar) {
            const auto found = owned.constFind(name);
            if (found != owned.constEnd())
                artists.append({name, stars, *found});
        }
        const QList<PlaylistEntry> mix = PlayMix::mix(artists, QStringLiteral("Seed"), seed++);
        total += mix.size();
        benchmark::DoNotOptimize(mix.data());
    }
    state.counters["tracks"] = double(total) / double(state.iterations());
}
BENCHMARK(BM_playSimilarMix)->Unit(benchmark::kMicrosecond);

} // namespace
