// SPDX-License-Identifier: GPL-3.0-or-later
// The music index against its floors: a first scan of 10,000 real tagged files against TagLib
// reading the same tags alone; a re-scan with nothing changed against a stat of every file;
// marking a 100-row answer against a 100,000-track index; the memory that index takes.
// The files are made once, in a temporary folder, by copying sox-made and MPEG-frame files
// and tagging each through TagLib (tests/support/TaggedAudioFiles).
#include "Library/ArtistNames.h"
#include "Library/LibraryIndex.h"
#include "Library/LibraryScanner.h"
#include "support/TaggedAudioFiles.h"

#include "IndexFile.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tpropertymap.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int scannedFiles = 10000;

// CPU time of every thread of the process, in milliseconds: what a scan costs whatever the
// other programs on the machine do to the wall-clock time.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}
constexpr int indexedTracks = 100000;

// 10,000 files in 100 album folders: a third each MP3, FLAC and Ogg Vorbis, 500 artists, every
// tenth credit with a featured artist.
struct Library {
    QTemporaryDir dir;
    QString music;
    QStringList paths;

    Library()
    {
        music = dir.filePath(QStringLiteral("Music"));
        const char* suffixes[] = {"mp3", "flac", "ogg"};
        for (int i = 0; i < scannedFiles; ++i) {
            const QString folder = music + QStringLiteral("/Album %1").arg(i / 100);
            if (i % 100 == 0)
                QDir().mkpath(folder);
            const QString suffix = QString::fromLatin1(suffixes[i % 3]);
            const QString path = folder + QStringLiteral("/%1.").arg(i, 5, 10, QLatin1Char('0')) + suffix;
            const QString first = folder + QStringLiteral("/first.") + suffix;
            TaggedAudioFiles::Tags tags{QStringLiteral("Artist %1").arg(i % 500) + (i % 10 == 0 ? QStringLiteral(" feat. Guest %1").arg(i % 77) : QString()),
                QStringLiteral("Artist %1").arg(i % 500), QStringLiteral("Album %1").arg(i / 100), QStringLiteral("Title %1").arg(i), i % 100 + 1, 1};
            if (!QFile::exists(first))
                TaggedAudioFiles::write(first, tags);
            std::filesystem::copy_file(first.toStdString(), path.toStdString());
            TaggedAudioFiles::tag(path, tags);
            paths.append(path);
        }
        for (const char* suffix : suffixes)
            QFile::remove(music + QStringLiteral("/Album 0/first.") + QLatin1String(suffix));
        for (int a = 1; a < scannedFiles / 100; ++a) {
            for (const char* suffix : suffixes)
                QFile::remove(music + QStringLiteral("/Album %1/first.").arg(a) + QLatin1String(suffix));
        }
    }
};

Library& library()
{
    static Library made;
    return made;
}

// What TagLib alone does for the same tags: open, the tag, the property map (album artist,
// disc), the duration.
void BM_tagLibReadsTheTagsAlone(benchmark::State& state)
{
    const Library& lib = library();
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        int read = 0;
        for (const QString& path : lib.paths) {
            const QByteArray name = QFile::encodeName(path);
            TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Fast);
            if (ref.isNull())
                continue;
            benchmark::DoNotOptimize(ref.tag()->artist());
            benchmark::DoNotOptimize(ref.tag()->album());
            benchmark::DoNotOptimize(ref.tag()->title());
            benchmark::DoNotOptimize(ref.file()->properties());
            benchmark::DoNotOptimize(ref.audioProperties()->lengthInSeconds());
            ++read;
        }
        if (read != scannedFiles)
            state.SkipWithError("TagLib did not read every file");
    }
    state.counters["cpu_ms_all_threads"] = (processCpuMs() - cpuBefore) / double(state.iterations());
}
BENCHMARK(BM_tagLibReadsTheTagsAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

// A first scan into a new index file, counts made.
void BM_firstScan(benchmark::State& state)
{
    const Library& lib = library();
    int run = 0;
    const double cpuBefore = processCpuMs();
    for (auto _ : state) {
        state.PauseTiming();
        const QString database = lib.dir.filePath(QStringLiteral("first-%1.sqlite").arg(run++));
        state.ResumeTiming();
        LibraryScanner scanner(database);
        std::atomic<bool> cancel{false};
        const auto outcome = scanner.scan({lib.music}, cancel, {});
        benchmark::DoNotOptimize(scanner.counts());
        if (outcome.read != scannedFiles)
            state.SkipWithError("the scan did not read every file");
    }
    state.counters["cpu_ms_all_threads"] = (processCpuMs() - cpuBefore) / double(state.iterations());
}
BENCHMARK(BM_firstScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_statEveryFile(benchmark::State& state)
{
    const Library& lib = library();
    std::vector<QByteArray> names;
    for (const QString& path : lib.paths)
        names.push_back(QFile::encodeName(path));
    for (auto _ : state) {
        struct stat st;
        qint64 total = 0;
        for (const QByteArray& name : names) {
            if (::stat(name.constData(), &st) == 0)
                total += st.st_size;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_statEveryFile)->Unit(benchmark::kMillisecond);

// Nothing changed: /0 a scanner that scanned before (the watcher's re-scan while Corvale
// runs), /1 a new one that reads the stored sizes and times first (the scan at start).
void BM_rescanNothingChanged(benchmark::State& state)
{
    const Library& lib = library();
    const QString database = lib.dir.filePath(QStringLiteral("rescan.sqlite"));
    std::atomic<bool> cancel{false};
    auto scanner = std::make_unique<LibraryScanner>(database);
    scanner->scan({lib.music}, cancel, {});
    for (auto _ : state) {
        if (state.range(0) == 1) {
            state.PauseTiming();
            scanner.reset();
            state.ResumeTiming();
            scanner = std::make_unique<LibraryScanner>(database);
        }
        const auto outcome = scanner->scan({lib.music}, cancel, {});
        if (outcome.read != 0 || outcome.seen != scannedFiles)
            state.SkipWithError("the re-scan read files");
    }
}
BENCHMARK(BM_rescanNothingChanged)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

qint64 residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return 0;
}

// An index file of 100,000 tracks by 10,000 artists (10 albums of 10 tracks each), written
// through SQL into the scanner's own tables; the counts are the scanner's.
QString bigIndex()
{
    static QTemporaryDir dir;
    static const QString path = writeIndexFile(dir.filePath(QStringLiteral("big.sqlite")), indexedTracks,
                                               [](int i) { return QStringLiteral("Artist Number %1").arg(i / 10); });
    return path;
}

// trackCount for each row of a 100-row answer, half of them artists in the index.
void BM_markHundredRows(benchmark::State& state)
{
    LibraryIndex index(bigIndex());
    index.load();
    index.waitForIdle();
    if (index.totalTracks() != indexedTracks)
        state.SkipWithError("the index did not load");
    QStringList answer;
    for (int i = 0; i < 100; ++i)
        answer.append(i % 2 ? QStringLiteral("Artist Number %1").arg(i * 97) : QStringLiteral("Someone New %1").arg(i));
    for (auto _ : state) {
        int marked = 0;
        for (const QString& name : answer)
            marked += index.trackCount(name) > 0 ? 1 : 0;
        benchmark::DoNotOptimize(marked);
    }
}
BENCHMARK(BM_markHundredRows)->Unit(benchmark::kMicrosecond);

// What a loaded 100,000-track index adds to the process: the counts per artist held in memory.
void BM_residentGrowthOfHundredThousandTracks(benchmark::State& state)
{
    const QString path = bigIndex();
    for (auto _ : state) {
        const qint64 before = residentKiB();
        auto index = std::make_unique<LibraryIndex>(path);
        index->load();
        index->waitForIdle();
        const qint64 after = residentKiB();
        state.counters["RSS_growth_MiB"] = double(after - before) / 1024.0;
        state.counters["tracks"] = index->totalTracks();
    }
}
BENCHMARK(BM_residentGrowthOfHundredThousandTracks)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
