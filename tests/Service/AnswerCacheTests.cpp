// SPDX-License-Identifier: GPL-3.0-or-later
// The answer cache on both engines, a real SQLite file and a real PostgreSQL server: the same
// answers, the same bounds, expiry, the schema's version, and how failing stores are reported.
#include "ServiceTestSupport.h"

#include "Service/AnswerCache.h"

#include "support/LogCapture.h"
#include "support/PostgresServer.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

namespace {

AnswerCache::Entry entry(const QString& artist, qint64 ageDays, int similarCount = 1)
{
    SimilarArtistList similar;
    for (int i = 0; i < similarCount; ++i)
        similar.append({QStringLiteral("Similar %1 ").arg(i, 2).leftJustified(100, QLatin1Char('x')), 50, 50});
    return {artist, QStringLiteral("listenbrainz"), QDateTime::currentDateTimeUtc().addDays(-ageDays), 50, similar};
}

using Engine = AnswerCache::Engine;

// Where a test's cache lives: a file in a scratch folder, or a new database of the test server.
class CacheEngine : public ::testing::TestWithParam<Engine> {
protected:
    // A new store of the engine; each call names another one.
    QString newLocation()
    {
        if (GetParam() == Engine::SQLite)
            return m_dir.filePath(QStringLiteral("cache-%1.sqlite").arg(++m_made));
        return newPostgresDatabase();
    }

    // Runs one statement on the store through a connection of its own, as another program would.
    static void runOn(const QString& location, const QString& statement)
    {
        const QString name = QStringLiteral("other-program");
        {
            QSqlDatabase db;
            if (AnswerCache::isDatabaseAddress(location)) {
                const QUrl url(location);
                db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                db.setHostName(url.host());
                db.setPort(url.port());
                db.setUserName(url.userName());
                db.setDatabaseName(url.path().mid(1));
            } else {
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(location);
            }
            ASSERT_TRUE(db.open()) << qPrintable(db.lastError().text());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << qPrintable(query.lastError().text());
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QTemporaryDir m_dir;
    int m_made = 0;
};

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace

TEST_P(CacheEngine, KeepsEveryProvidersAnswerAsStored)
{
    const QString location = newLocation();
    ASSERT_FALSE(location.isEmpty());
    const QDateTime fetched = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
    const AnswerCache::Entry listenBrainz{QStringLiteral("Björk"), QStringLiteral("listenbrainz"), fetched, 87.5,
                                          {{QStringLiteral("Sigur Rós"), 100, 61, QStringLiteral("f6f2326f-6b25-4170-b89d-e235b25508e8")},
                                           {QStringLiteral("坂本龍一"), 42.5, 33.25}}};
    const AnswerCache::Entry lastFm{QStringLiteral("björk"), QStringLiteral("lastfm"), fetched.addSecs(60), 80,
                                    {{QStringLiteral("Múm"), 90, 20}}};
    {
        AnswerCache cache(location);
        EXPECT_EQ(cache.engine(), GetParam());
        EXPECT_TRUE(cache.openError().isEmpty()) << qPrintable(cache.openError());
        cache.store(listenBrainz);
        cache.store(lastFm);
        cache.store(entry(QStringLiteral("Someone Else"), 0));
    }
    AnswerCache reopened(location);
    const QList<AnswerCache::Entry> found = reopened.findAll(QStringLiteral("  BJÖRK "));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].provider, QStringLiteral("lastfm")) << "the most recently fetched first";
    EXPECT_EQ(found[0].artist, QStringLiteral("björk"));
    const AnswerCache::Entry& read = found[1];
    EXPECT_EQ(read.artist, listenBrainz.artist);
    EXPECT_EQ(read.fetched, fetched);
    EXPECT_DOUBLE_EQ(read.popularity, 87.5);
    ASSERT_EQ(read.artists.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        EXPECT_EQ(read.artists[i].name, listenBrainz.artists[i].name);
        EXPECT_DOUBLE_EQ(read.artists[i].rating, listenBrainz.artists[i].rating);
        EXPECT_DOUBLE_EQ(read.artists[i].popularity, listenBrainz.artists[i].popularity);
        EXPECT_EQ(read.artists[i].mbid, listenBrainz.artists[i].mbid);
    }
    // A newer answer of a provider replaces its older one.
    AnswerCache::Entry newer = lastFm;
    newer.artists = {{QStringLiteral("GusGus"), 70, 10}};
    newer.fetched = fetched.addSecs(120);
    reopened.store(newer);
    EXPECT_EQ(reopened.findAll(QStringLiteral("Björk")).first().artists.first().name, QStringLiteral("GusGus"));
    EXPECT_EQ(reopened.rowCount(), 3);
}

TEST_P(CacheEngine, TheOldestRowsGoFirstPastEitherLimit)
{
    {
        AnswerCache cache(newLocation(), {3, 1024 * 1024});
        for (const auto& [artist, age] : {std::pair{"Oldest", 50}, {"Newest", 1}, {"Old", 40}, {"Middle", 20}, {"Newer", 10}})
            cache.store(entry(QString::fromUtf8(artist), age));
        EXPECT_EQ(cache.rowCount(), 3);
        EXPECT_FALSE(cache.find(QStringLiteral("Oldest")));
        EXPECT_FALSE(cache.find(QStringLiteral("Old")));
        for (const char* kept : {"Middle", "Newer", "Newest"})
            EXPECT_TRUE(cache.find(QString::fromUtf8(kept))) << kept;
    }
    // Rows of some 6.5 KB each (60 names of 100 characters), under a 16 KB limit: the two newest stay.
    AnswerCache bytes(newLocation(), {100, 16 * 1024});
    for (int age = 5; age >= 1; --age)
        bytes.store(entry(QStringLiteral("Big %1").arg(age), age, 60));
    EXPECT_EQ(bytes.rowCount(), 2);
    EXPECT_TRUE(bytes.find(QStringLiteral("Big 1")));
    EXPECT_TRUE(bytes.find(QStringLiteral("Big 2")));
}

TEST_P(CacheEngine, AnswersPastTheKeepingTimeAreGoneAtStart)
{
    const QString location = newLocation();
    {
        AnswerCache cache(location);
        cache.store(entry(QStringLiteral("Ancient"), AnswerCache::keepDays + 2));
        cache.store(entry(QStringLiteral("Stale but kept"), AnswerCache::keepDays - 2));
        EXPECT_TRUE(cache.find(QStringLiteral("Ancient"))) << "removed at start, not on the way";
    }
    AnswerCache reopened(location);
    EXPECT_FALSE(reopened.find(QStringLiteral("Ancient")));
    EXPECT_TRUE(reopened.find(QStringLiteral("Stale but kept")));
}

// A store written by a later build is not read as if it were ours: on PostgreSQL the cache is
// unavailable and says why; a file gives way to a cache in memory, as any unusable file does.
TEST_P(CacheEngine, AStoreOfANewerSchemaIsLeftAlone)
{
    const QString location = newLocation();
    {
        AnswerCache cache(location);
        cache.store(entry(QStringLiteral("Kept"), 1));
    }
    runOn(location, QStringLiteral("INSERT INTO cache_schema (version) VALUES (%1)").arg(AnswerCache::schemaVersion + 1));
    AnswerCache newer(location);
    if (GetParam() == Engine::PostgreSQL) {
        EXPECT_TRUE(newer.openError().contains(QStringLiteral("newer"))) << qPrintable(newer.openError());
    } else {
        EXPECT_TRUE(newer.openError().isEmpty());
        newer.store(entry(QStringLiteral("In memory"), 1));
        EXPECT_TRUE(newer.find(QStringLiteral("In memory")));
    }
    EXPECT_FALSE(newer.find(QStringLiteral("Kept")));
    runOn(location, QStringLiteral("DELETE FROM cache_schema WHERE version > %1").arg(AnswerCache::schemaVersion));
    EXPECT_TRUE(AnswerCache(location).find(QStringLiteral("Kept"))) << "the rows were not touched";
}

TEST_P(CacheEngine, AFailingStoreIsLoggedOncePerFailure)
{
    const QString location = newLocation();
    AnswerCache cache(location);
    cache.store(entry(QStringLiteral("Works"), 1));
    const QString failing = QStringLiteral("cannot store answers");

    LogCapture log;
    runOn(location, QStringLiteral("DROP TABLE source_answers"));
    for (int i = 0; i < 5; ++i)
        cache.store(entry(QStringLiteral("Lost %1").arg(i), 1));
    EXPECT_EQ(log.count(failing), 1) << qPrintable(log.lines().join(u'\n'));

    runOn(location, QStringLiteral("CREATE TABLE source_answers (key TEXT NOT NULL, provider TEXT NOT NULL, artist TEXT NOT NULL,"
                                   "fetched BIGINT NOT NULL, popularity REAL NOT NULL, artists TEXT NOT NULL,"
                                   "PRIMARY KEY (key, provider))"));
    cache.store(entry(QStringLiteral("Back"), 1));
    EXPECT_TRUE(cache.find(QStringLiteral("Back")));
    EXPECT_EQ(log.count(QStringLiteral("stores answers again")), 1);

    runOn(location, QStringLiteral("DROP TABLE source_answers"));
    cache.store(entry(QStringLiteral("Lost again"), 1));
    cache.store(entry(QStringLiteral("Lost again too"), 1));
    EXPECT_EQ(log.count(failing), 2) << "a new failure is reported anew";
}

INSTANTIATE_TEST_SUITE_P(Engines, CacheEngine, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

// On PostgreSQL the processes sharing the database share claims and upstream turns; two caches
// on one database stand for two processes (each has its own connection).
TEST(SharedAnswerCache, ClaimsAndTurnsHoldAcrossConnections)
{
    PostgresServer* server = PostgresServer::shared();
    ASSERT_TRUE(server) << qPrintable(PostgresServer::lastError());
    const QString location = server->createDatabase();
    AnswerCache first(location);
    AnswerCache second(location);

    EXPECT_TRUE(first.tryClaim(QStringLiteral("portishead")));
    EXPECT_FALSE(second.tryClaim(QStringLiteral("portishead")));
    EXPECT_TRUE(second.tryClaim(QStringLiteral("massive attack"))) << "a claim is per artist";
    first.releaseClaim(QStringLiteral("portishead"));
    EXPECT_TRUE(second.tryClaim(QStringLiteral("portishead")));
    {
        AnswerCache ending(location);
        EXPECT_TRUE(ending.tryClaim(QStringLiteral("tricky")));
    }
    // The server lets the locks go once it has seen the connection close, a moment later.
    EXPECT_TRUE(waitUntil([&first] { return first.tryClaim(QStringLiteral("tricky")); }, 5000))
        << "a process that ends lets its claims go";

    // Turns one second apart, whoever takes them; a turn that has not come is not taken.
    EXPECT_EQ(first.takeTurn(QStringLiteral("musicbrainz"), 1000), 0);
    const auto secondWaits = second.takeTurn(QStringLiteral("musicbrainz"), 1000);
    ASSERT_TRUE(secondWaits);
    // Less the time the queries took, on a busy machine.
    EXPECT_GT(*secondWaits, 500);
    EXPECT_LE(*secondWaits, 1000);
    EXPECT_LE(*first.takeTurn(QStringLiteral("musicbrainz"), 1000), 1000) << "asking again does not push the turn on";
    EXPECT_TRUE(waitUntil([&second] { return second.takeTurn(QStringLiteral("musicbrainz"), 1000) == 0; }, 3000));
    EXPECT_GT(*first.takeTurn(QStringLiteral("musicbrainz"), 1000), 500) << "the turn went to the second";
    EXPECT_EQ(first.takeTurn(QStringLiteral("lastfm"), 0), 0) << "each upstream has turns of its own";
    EXPECT_TRUE(second.holdOff(QStringLiteral("lastfm"), 60000));
    EXPECT_GT(*first.takeTurn(QStringLiteral("lastfm"), 0), 59000) << "a pause holds for every process";

    QTemporaryDir dir;
    AnswerCache file(dir.filePath(QStringLiteral("c.sqlite")));
    EXPECT_FALSE(file.takeTurn(QStringLiteral("musicbrainz"), 1000)) << "a file keeps no turns: the process does";
}
