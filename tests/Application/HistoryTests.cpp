// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/Browser/BrowserView.h"
#include "Application/Browser/CVBrowserView.h"
#include "Application/Browser/MetaTableView.h"
#include "Application/HistoryNode.h"
#include "Application/HistoryRanking.h"
#include "Application/MainNode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "support/ChildRoles.h"
#include "support/TestUtil.h"

#include "ApplicationTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cfloat>

namespace {

// Lists the names in ranking order, best total first.
QStringList rankedNames(const HistoryNode& history)
{
    QStringList names;
    for (const auto& record : history.historicalCorrelations())
        names.append(record.name);
    return names;
}

} // namespace

// Ratings are summed per exact name: X totals 3 + 4.5 = 7.5, while x stays a separate record at 1.
TEST(History, SumsRatingsPerExactName)
{
    auto history = HistoryNode::instance();
    history->addCorrelations(records({{"X", 3}, {"x", 1}}));
    history->addCorrelations(records({{"X", 4.5f}}));
    ASSERT_NE(history->historicalCorrelationNamed("X"), nullptr);
    EXPECT_EQ(history->historicalCorrelationNamed("X")->rating, 7.5f);
    EXPECT_EQ(history->historicalCorrelationNamed("x")->rating, 1.0f) << "letter case makes another record";
    EXPECT_EQ(rankedNames(*history), (QStringList{"X", "x"}));
}

// Adds 45 ratings from 100 to 144 on top of A and B, giving 47 records. Only the best 40 become
// rows after the header, from Artist 44 (144) down to Artist 5 (105). The minimum used for stars,
// 105, therefore ignores A and B.
TEST(History, ShowsTheFortyBestAndTheThreeBestNames)
{
    auto history = HistoryNode::instance();
    history->setPrimary("Your Recommendations");
    history->addCorrelations(records({{"B", 2}, {"A", 5}}));
    EXPECT_EQ(history->secondaryString(), "A, B");

    std::vector<Correlation> many;
    for (int i = 0; i < 45; ++i)
        many.push_back(Correlation{QStringLiteral("Artist %1").arg(i), float(100 + i), 0});
    history->addCorrelations(many);
    ASSERT_EQ(history->nodes().size(), 41u);
    EXPECT_EQ(history->nodes().front()->primaryString(), "Your Recommendations");
    EXPECT_EQ(history->nodes()[1]->primaryString(), "Artist 44");
    EXPECT_EQ(history->nodes()[40]->primaryString(), "Artist 5");
    EXPECT_EQ(history->secondaryString(), "Artist 44, Artist 43, Artist 42");
    EXPECT_EQ(history->minRating(), 105.0f) << "the stars compare the shown rows only";
    EXPECT_EQ(history->historicalCorrelationCount(), 47u);
}

// Adding 0 keeps all three totals at 1. The order stays that of first arrival, not that of the
// latest answer.
TEST(History, EqualTotalsKeepAFixedOrder)
{
    auto history = HistoryNode::instance();
    history->addCorrelations(records({{"first", 1}, {"second", 1}, {"third", 1}}));
    history->addCorrelations(records({{"third", 0}, {"second", 0}}));
    EXPECT_EQ(rankedNames(*history), (QStringList{"first", "second", "third"}));
}

// The same helper for a bare HistoryRanking, which is used without any node.
QStringList rankedNames(const HistoryRanking& ranking)
{
    QStringList names;
    for (const auto& record : ranking.historicalCorrelations())
        names.append(record.name);
    return names;
}

// Builds a reference ranking alongside and compares after every answer. The fixed seed makes
// failures reproducible.
TEST(HistoryRanking, IncrementalRankingMatchesAFullSort)
{
    // Random answers with repeats, negative ratings and ties, checked against a plain sort of
    // the summed totals after every answer: small answers into a small history, and answers
    // of up to a hundred records into a history of thousands, where only the records an
    // answer moved are put back in place.
    const struct {
        int names;
        int rounds;
        int minAnswer;
        int maxAnswer;
    } cases[] = {{400, 300, 1, 12}, {6000, 120, 50, 101}};
    for (const auto& c : cases) {
        HistoryRanking ranking;
        QRandomGenerator random(1234);
        QHash<QString, float> totals;
        QHash<QString, int> firstSeen;
        for (int round = 0; round < c.rounds; ++round) {
            std::vector<Correlation> received;
            // bounded excludes its upper limit, so answers hold 1 to 11 records in the first case
            // and 50 to 100 in the second.
            const int size = int(random.bounded(c.minAnswer, c.maxAnswer));
            for (int i = 0; i < size; ++i) {
                const QString name = QStringLiteral("a%1").arg(random.bounded(c.names));
                // Integer division yields whole ratings from -10 to 29. Sums of small whole
                // numbers are exact in float, so totals can be compared with ==.
                const float rating = float(int(random.bounded(-20, 60)) / 2);
                received.push_back(Correlation{name, rating, 0});
                if (!firstSeen.contains(name))
                    firstSeen.insert(name, int(firstSeen.size()));
                totals[name] += rating;
            }
            ranking.addCorrelations(received);

            QStringList expected = totals.keys();
            std::sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
                if (totals[a] != totals[b])
                    return totals[a] > totals[b];
                return firstSeen[a] < firstSeen[b];
            });
            // ASSERT stops at the first mismatch and names the round, rather than flooding the
            // output with later differences.
            ASSERT_EQ(rankedNames(ranking), expected) << c.names << " names, after answer " << round;
        }
    }
}

namespace {

QJsonObject record(const QString& name, double rating)
{
    return {{"Name", name}, {"Rating", rating}};
}

// Maps each element's name to its rating. A later duplicate overwrites an earlier one.
QHash<QString, double> ratingsOf(const QJsonArray& array)
{
    QHash<QString, double> ratings;
    for (const QJsonValue& value : array)
        ratings.insert(value.toObject().value("Name").toString(), value.toObject().value("Rating").toDouble());
    return ratings;
}

} // namespace

TEST(HistoryRanking, StoringAddsWhatWasReceivedToWhatIsStoredNow)
{
    HistoryRanking ranking;
    // The load skips the string and the element without a name, and it folds the two "Twice"
    // elements into 2 + 2.5 = 4.5.
    ranking.loadStored(QJsonArray{record("Kept", 9), record("Twice", 2), QJsonValue("not a record"), record("Twice", 2.5),
                                  QJsonObject{{"Rating", 4}}, QJsonObject{{"Name", "Texted"}, {"Rating", "1.5"}}});
    EXPECT_EQ(rankedNames(ranking), (QStringList{"Kept", "Twice", "Texted"})) << "a name stored twice is one record";
    EXPECT_EQ(ranking.historicalCorrelationNamed("Twice")->rating, 4.5f);
    EXPECT_FALSE(ranking.hasReceived()) << "what was loaded is stored already";

    ranking.addCorrelations(records({{"Kept", 0.1f}, {"Mine", 3}}));
    ASSERT_TRUE(ranking.hasReceived());
    // Meanwhile another instance stored its own ranking.
    const QJsonArray storedNow{record("Theirs", 7), record("Kept", 1), record("Dup", 1), record("Dup", 1)};
    const QJsonArray merged = ranking.mergedWithStored(storedNow);
    const QHash<QString, double> ratings = ratingsOf(merged);
    EXPECT_EQ(ratings.size(), 4);
    EXPECT_EQ(float(ratings.value("Kept")), 1.1f) << "their total, plus what this run received";
    // The float 1.1f widened to double is not 1.1. The stored number is the shortest decimal that
    // reads back as the same float.
    EXPECT_EQ(ratings.value("Kept"), 1.1) << "written as the shortest number that reads back the same";
    EXPECT_EQ(ratings.value("Dup"), 2.0);
    QStringList order;
    for (const QJsonValue& value : merged)
        order.append(value.toObject().value("Name").toString());
    EXPECT_EQ(order, (QStringList{"Theirs", "Mine", "Dup", "Kept"})) << "in ranking order";
    EXPECT_EQ(merged.first(), storedNow.first()) << "an element that did not change is kept as stored";

    ranking.markStored();
    EXPECT_FALSE(ranking.hasReceived());
    // After markStored nothing counts as received, so merging again adds nothing and yields the
    // same ratings.
    EXPECT_EQ(ratingsOf(ranking.mergedWithStored(merged)), ratings) << "stored once, added once";
}

TEST(HistoryRanking, StoredNumbersReadBackAsTheSameTotals)
{
    // Totals as a history sums them, and the extremes: each stored number, read as the store
    // reads it, is the very same single-precision total.
    QRandomGenerator random(99);
    // These extremes include negative zero, the smallest subnormal, FLT_MIN and the float limits.
    // 16777217 is not representable and rounds to 16777216.
    std::vector<float> totals{0.1f, -0.0f, 1e-38f, 1.17549435e-38f, 1e-45f, 16777217.0f, FLT_MAX, -FLT_MAX, 3.3333333f};
    for (int i = 0; i < 2000; ++i)
        totals.push_back(float(random.bounded(1000)) / 10.0f + float(random.bounded(1000)) / 10.0f * float(random.bounded(7)));
    for (const float total : totals) {
        // Checks each number twice: as the stored value, and after a compact JSON text round trip.
        const QJsonValue number = HistoryRanking::storedElement("A", total).value("Rating");
        ASSERT_TRUE(number.isDouble());
        EXPECT_EQ(float(number.toDouble()), total) << total;
        const QByteArray written = QJsonDocument(QJsonArray{number}).toJson(QJsonDocument::Compact);
        EXPECT_EQ(float(QJsonDocument::fromJson(written).array().first().toDouble()), total) << written.constData();
    }
}

TEST(History, AnAnswerEmptiesTheThirdColumnOnward)
{
    CVBrowserView browser;
    auto root = browser.rootNode();
    auto history = HistoryNode::instance();
    history->addCorrelations(records({{"Yes", 5}}));
    // Row 3 is the history entry. Selecting its row "Yes" fills column 2 with that artist's 18
    // links.
    browser.tableAtIndex(0)->selectRowByExtendingSelection(3, false); // the history entry
    browser.tableAtIndex(1)->selectRowByExtendingSelection(1, false); // its row "Yes"
    ASSERT_EQ(browser.tableAtIndex(2)->numberOfRows(), 18) << "the search links of Yes";

    // An empty answer leaves the totals as they were but rebuilds the rows. Column 2 loses the
    // links, and column 1 shows the header and "Yes".
    history->addCorrelations({});
    EXPECT_EQ(browser.tableAtIndex(2)->numberOfRows(), 1) << "a placeholder";
    EXPECT_EQ(browser.tableAtIndex(1)->rootNode(), history);
    EXPECT_EQ(browser.tableAtIndex(1)->numberOfRows(), 2) << "the rebuilt rows are shown";
}

TEST(History, LoadsAtTheFirstTurnOfTheEventLoop)
{
    // The stored array mixes a duplicate name, an element without a name and a non-map, to check
    // that the load folds or skips each one.
    UserDefaults::standardUserDefaults().setObjectForKey(
        QVariantList{QVariantMap{{"Name", "Twice"}, {"Rating", 2.0}}, QVariantMap{{"Rating", 9.0}},
                     QVariantMap{{"Name", "Once"}, {"Rating", 3.0}}, QVariantMap{{"Name", "Twice"}, {"Rating", 2.5}},
                     QString("not a record")},
        "HistoricalCorrelations");
    auto history = HistoryNode::instance();
    EXPECT_EQ(history->historicalCorrelationCount(), 0u) << "nothing is read while the root is built";
    ASSERT_TRUE(waitUntil([&] { return history->historicalCorrelationCount() > 0; }));
    EXPECT_EQ(rankedNames(*history), (QStringList{"Twice", "Once"})) << "an element without a name is skipped";
    EXPECT_EQ(history->historicalCorrelationNamed("Twice")->rating, 4.5f);
}

TEST(History, StartsEmptyOnAFreshProfile)
{
    CVBrowserView browser;
    auto history = HistoryNode::instance();
    // A single space stands before the first load and is replaced by an empty string once the
    // event loop has turned.
    EXPECT_EQ(history->secondaryString(), " ");
    spinEventLoop(20);
    EXPECT_EQ(history->secondaryString(), "");
    ASSERT_EQ(history->nodes().size(), 1u);
    EXPECT_EQ(history->nodes().front()->primaryString(), "Your Recommendations");
    EXPECT_TRUE(history->isLoaded());
}

TEST(History, ResetForgetsWithoutRebuilding)
{
    auto history = HistoryNode::instance();
    history->addCorrelations(records({{"A", 1}}));
    // Reset empties the records but leaves the rows already shown in place, header plus A.
    history->resetHistory();
    EXPECT_EQ(history->historicalCorrelationCount(), 0u);
    EXPECT_EQ(history->nodes().size(), 2u);
}

// The child of the restart test below, in two runs: the first receives sixty artists, the
// second one more rating for one of them; quitting writes the ranking.
const ChildRole historyChild("history", [](const QString& role) {
    // Running the quit path is what writes the ranking.
    postApplicationWillTerminateOnQuit();
    auto history = HistoryNode::instance();
    // Lets the stored history from the first run load before the second run adds to it.
    spinEventLoop(20);
    if (role == "first-run") {
        std::vector<Correlation> many;
        for (int i = 0; i < 60; ++i)
            many.push_back(Correlation{QStringLiteral("Artist %1").arg(i), float(i), 0});
        history->addCorrelations(many);
    } else {
        // Artist 0 rated 0 in the first run, so its total becomes 100.
        history->addCorrelations(records({{"Artist 0", 100}}));
    }
    // The quit is queued so that exec starts and then returns at once through the normal quit
    // path.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
});

TEST(History, SurvivesARestartInRankingOrder)
{
    // Both runs share one home directory, so the second run reads what the first stored.
    QTemporaryDir home;
    for (const char* role : {"first-run", "second-run"}) {
        QProcess child;
        startChild(child, "history", role, home.path());
        ASSERT_TRUE(child.waitForFinished(20000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().constData();
    }
    UserDefaults stored(home.path() + "/corvale/defaults.json");
    const QVariantList array = stored.arrayForKey("HistoricalCorrelations").value_or(QVariantList());
    // All 60 records are stored, although only 40 are shown. Artist 0 moves to the top, Artist 59
    // follows, and Artist 1 is now last.
    ASSERT_EQ(array.size(), 60) << "every record, not only the forty shown";
    EXPECT_EQ(array.first().toMap(), (QVariantMap{{"Name", "Artist 0"}, {"Rating", 100.0}})) << "loaded, then summed";
    EXPECT_EQ(array.at(1).toMap().value("Name"), "Artist 59");
    EXPECT_EQ(array.last().toMap().value("Name"), "Artist 1");
}

namespace {

// Replaces the defaults file as another instance does when it quits.
void writeDefaultsFile(const QJsonObject& object)
{
    // QSaveFile writes to a temporary file and renames it on commit, so the file is replaced
    // whole.
    QDir().mkpath(QFileInfo(UserDefaults::standardFilePath()).absolutePath());
    QSaveFile file(UserDefaults::standardFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
    ASSERT_TRUE(file.commit());
}

QJsonObject readDefaultsFile()
{
    QFile file(UserDefaults::standardFilePath());
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

QHash<QString, double> storedRatings()
{
    QHash<QString, double> ratings;
    for (const QJsonValue& value : readDefaultsFile().value("HistoricalCorrelations").toArray())
        ratings.insert(value.toObject().value("Name").toString(), value.toObject().value("Rating").toDouble());
    return ratings;
}

} // namespace

TEST(History, SavingMergesWithWhatAnotherInstanceStoredMeanwhile)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Synchronizing writes the stored 5 for Shared to disk before the history loads it.
    defaults.setObjectForKey(QVariantList{QVariantMap{{"Name", "Shared"}, {"Rating", 5.0}}}, "HistoricalCorrelations");
    ASSERT_TRUE(defaults.synchronize());
    auto history = HistoryNode::instance();
    ASSERT_TRUE(waitUntil([&] { return history->historicalCorrelationCount() > 0; }));
    history->addCorrelations(records({{"Shared", 1}, {"Mine", 2}}));

    // Meanwhile another instance, started on the same file, received "Theirs" and quit.
    writeDefaultsFile({{"HistoricalCorrelations", QJsonArray{record("Shared", 8), record("Theirs", 7)}},
                       {"ServiceURL", "http://127.0.0.1:9000"}});
    history->saveDefaults();
    history->saveDefaults(); // saving twice adds this run's answers once
    ASSERT_TRUE(defaults.synchronize());

    const QHash<QString, double> stored = storedRatings();
    EXPECT_EQ(stored.value("Theirs"), 7.0) << "the other instance's answer is kept";
    EXPECT_EQ(stored.value("Mine"), 2.0);
    // 8 from the file plus the 1 received. The loaded 5 is not added again, and the second save
    // adds nothing.
    EXPECT_EQ(stored.value("Shared"), 9.0) << "their total, plus what this run received";
    EXPECT_EQ(stored.size(), 3);
    EXPECT_EQ(readDefaultsFile().value("ServiceURL").toString(), "http://127.0.0.1:9000");
}

TEST(History, TheStoredRankingKeepsTheBestTwentyThousand)
{
    // Fifty more records than the stored limit, with ratings 0 upward, so Artist 0 to Artist 49
    // are the weakest.
    const int stored = int(HistoryNode::storedRecords) + 50;
    QJsonArray many;
    for (int i = 0; i < stored; ++i)
        many.append(record(QStringLiteral("Artist %1").arg(i), i));
    writeDefaultsFile({{"HistoricalCorrelations", many}});
    UserDefaults::standardUserDefaults().synchronize();
    auto history = HistoryNode::instance();
    ASSERT_TRUE(waitUntil([&] { return history->historicalCorrelationCount() > 0; }));
    EXPECT_EQ(history->historicalCorrelationCount(), HistoryNode::storedRecords) << "only the best are loaded";
    EXPECT_EQ(history->historicalCorrelationNamed("Artist 49"), nullptr);

    history->addCorrelations(records({{"Newcomer", 1e6f}}));
    history->saveDefaults();
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    const QHash<QString, double> saved = storedRatings();
    EXPECT_EQ(saved.size(), qsizetype(HistoryNode::storedRecords));
    EXPECT_TRUE(saved.contains("Newcomer"));
    // With Newcomer added, the limit drops one more record: Artist 50, the weakest one left.
    EXPECT_FALSE(saved.contains("Artist 50")) << "the weakest make room";
    EXPECT_TRUE(saved.contains("Artist 51"));
}

TEST(History, HugeRatingsStayFiniteAndAreStoredAsNumbers)
{
    auto history = HistoryNode::instance();
    // Each sum would exceed the float range. The expectations show the totals held at ±FLT_MAX
    // rather than becoming infinite.
    history->addCorrelations(records({{"Huge", FLT_MAX}, {"Huge", FLT_MAX}, {"Low", -FLT_MAX}, {"Low", -FLT_MAX}}));
    EXPECT_EQ(history->historicalCorrelationNamed("Huge")->rating, FLT_MAX);
    EXPECT_EQ(history->historicalCorrelationNamed("Low")->rating, -FLT_MAX);
    history->saveDefaults();
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    for (const QJsonValue& value : readDefaultsFile().value("HistoricalCorrelations").toArray())
        EXPECT_TRUE(value.toObject().value("Rating").isDouble()) << "not null";
    // Written as the shortest number that reads back as the same single-precision total.
    EXPECT_EQ(float(storedRatings().value("Huge")), FLT_MAX);
    EXPECT_EQ(float(storedRatings().value("Low")), -FLT_MAX);
}
