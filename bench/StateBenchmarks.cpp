// SPDX-License-Identifier: GPL-3.0-or-later
// The stored state at start and at quit, with an empty history and with a long one: the
// defaults file read, the root built with its 200 saved lookups and the history loaded; and at
// quit the history and the lookups saved and the file written. Each iteration starts from the
// same file, put in place while the clock is stopped.
#include "Application/HistoryNode.h"
#include "Application/MainNode.h"
#include "Platform/UserDefaults.h"

#include "StoredState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int savedLookups = 200;

// The file of a user with `artists` stored, written once per size.
QString fixtureFile(int artists)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("state-%1.json").arg(artists));
    if (!QFile::exists(path))
        writeStoredState(path, artists, savedLookups);
    return path;
}

// Puts the fixture in place of the standard defaults file, as another process would, with a
// modification time of its own so the store sees a new file.
void installFixture(const QString& fixture)
{
    static int generation = 0;
    const QString path = UserDefaults::standardFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    QFile::copy(fixture, path);
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::fromSecsSinceEpoch(1'700'000'000 + ++generation), QFileDevice::FileModificationTime);
}

// Reads the file as the store does at start.
void readFile(UserDefaults& defaults)
{
    defaults.synchronize();
}

void BM_startWithStoredState(benchmark::State& state)
{
    const QString fixture = fixtureFile(int(state.range(0)));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const auto history = HistoryNode::instance();
    std::size_t loaded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        installFixture(fixture);
        QCoreApplication::processEvents(); // scheduled first polls and loads run and go
        history->resetHistory();
        state.ResumeTiming();

        readFile(defaults);
        auto root = Node::make<MainNode>();
        history->loadDefaults();
        benchmark::DoNotOptimize(root.get());

        state.PauseTiming();
        loaded = history->historicalCorrelationCount();
        if (root->nodes().size() != 5 + savedLookups)
            state.SkipWithError("the saved lookups were not read");
        root.reset();
        state.ResumeTiming();
    }
    state.counters["artists"] = double(loaded);
    history->resetHistory();
}
// A fixed number of iterations: putting the file in place between them takes longer than an
// empty start, and the clock would never fill up.
BENCHMARK(BM_startWithStoredState)->Arg(0)->Arg(20000)->Iterations(30)->Unit(benchmark::kMillisecond);

// The second argument: whether this run received an answer (100 records, half of them known
// artists) before quitting; without one, nothing of the history changed.
void BM_quitSavingState(benchmark::State& state)
{
    const int artists = int(state.range(0));
    const bool received = state.range(1) != 0;
    const QString fixture = fixtureFile(artists);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const auto history = HistoryNode::instance();
    std::vector<Correlation> answer;
    for (int i = 0; i < 50; ++i)
        answer.push_back(Correlation{QStringLiteral("Fresh Artist %1").arg(i), float(i) / 10.0f + 0.3f, 0});
    std::size_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        installFixture(fixture);
        QCoreApplication::processEvents();
        history->resetHistory();
        defaults.synchronize();
        auto root = Node::make<MainNode>();
        history->loadDefaults();
        if (received) {
            std::vector<Correlation> answerNow = answer;
            const std::vector<HistoricalCorrelation> ranked = history->historicalCorrelations();
            for (std::size_t i = 0; i < 50 && i < ranked.size(); ++i)
                answerNow.push_back(Correlation{ranked[i * 397 % ranked.size()].name, 1.5f, 0});
            history->addCorrelations(answerNow);
        }
        state.ResumeTiming();

        history->saveDefaults();
        root->saveDefaults();
        defaults.synchronize();

        state.PauseTiming();
        stored = QFileInfo(UserDefaults::standardFilePath()).size();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = double(stored);
    history->resetHistory();
}
// Fixed iterations too: each starts from a loaded history, made while the clock is stopped.
BENCHMARK(BM_quitSavingState)->Args({0, 1})->Args({20000, 1})->Args({0, 0})->Args({20000, 0})->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
