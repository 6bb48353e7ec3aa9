// SPDX-License-Identifier: GPL-3.0-or-later
// "Play Similar from My Library": the mix for a lookup of 100 similar artists against a
// library of 100,000 tracks, alone and with the tracks read from a real index.
#include "Application/PlayController.h"
#include "Application/PlayMix.h"
#include "Library/LibraryIndex.h"

#include "IndexFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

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

namespace {

// An index file of 100,000 tracks by 1,000 artists (10 albums of 10 tracks each), written
// through SQL into the scanner's own tables; the counts are the scanner's.
QString hundredThousandTrackIndex()
{
    static QTemporaryDir dir;
    static const QString path = writeIndexFile(dir.filePath(QStringLiteral("play.sqlite")), libraryTracks,
                                               [](int i) { return QStringLiteral("Artist %1").arg(i / 100 * 2); });
    return path;
}

// What "Play Similar from My Library" does before writing the playlist, with the real index:
// for 100 similar artists (every other one owned, 100 tracks each), the counts, the tracks of
// the artists with a share read from the index file (PlayController::similarMix), the mix.
void BM_playSimilarFromIndex(benchmark::State& state)
{
    LibraryIndex index(hundredThousandTrackIndex());
    index.load();
    index.waitForIdle();
    QCoreApplication::processEvents();
    if (index.totalTracks() != libraryTracks)
        state.SkipWithError("the index did not load");
    std::uint32_t seed = 1;
    qsizetype total = 0;
    QList<std::pair<QString, int>> similar;
    for (int i = 0; i < similarArtists; ++i)
        similar.append({QStringLiteral("Artist %1").arg(i), 1 + (similarArtists - i) * 4 / (similarArtists + 1)});
    for (auto _ : state) {
        const QList<PlaylistEntry> mix = PlayController::similarMix(index, similar, QStringLiteral("Seed"), seed++);
        total += mix.size();
        benchmark::DoNotOptimize(mix.data());
    }
    state.counters["tracks"] = double(total) / double(state.iterations());
}
BENCHMARK(BM_playSimilarFromIndex)->Unit(benchmark::kMillisecond);

} // namespace
