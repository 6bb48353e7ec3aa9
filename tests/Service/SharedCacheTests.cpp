// SPDX-License-Identifier: GPL-3.0-or-later
// Several service processes on one PostgreSQL database: an answer stored by one is served by
// all, an artist asked of two at once is fetched upstream once, the MusicBrainz turns hold for
// all together, a database restarting under load costs no request, and a database that
// refuses the connection at start stops the service with a clear error.
#include "ServiceTestSupport.h"

#include "Service/AnswerCache.h"
#include "support/ChildRoles.h"
#include "support/LogCapture.h"
#include "support/PostgresServer.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>

#include <cstdlib>

namespace {

// Started by the test runner before the first test of this program and after the last.
const ChildRole postgresServerChild("postgres-server", [](const QString& role) {
    if (role == QLatin1String("stop")) {
        PostgresServer::stopForRunner();
        return;
    }
    QString error;
    if (!PostgresServer::startForRunner(&error)) {
        std::fprintf(stderr, "cannot start PostgreSQL: %s\n", qPrintable(error));
        std::exit(1);
    }
});

// MusicBrainz and ListenBrainz, each answering after `delayMs` so that requests overlap.
HttpReply slowUpstream(const HttpRequest& request, int delayMs)
{
    const QByteArray body = request.path.startsWith(QLatin1String("/ws/")) ? Upstream::musicBrainzPortishead
                                                                           : Upstream::listenBrainzPortishead;
    HttpReply reply = HttpReply::body(body, 200, "application/json");
    // The body in two pieces, the second after the delay.
    reply.pieces = {body.left(1), body.mid(1)};
    reply.pieceDelayMs = delayMs;
    return reply;
}

// corvale-service as a program of its own; answers the base address it listens on, or nothing.
QString startServiceProgram(QProcess& process, const QStringList& arguments)
{
    process.start(QStringLiteral(CORVALE_SERVICE_BINARY), QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} + arguments);
    QByteArray out;
    waitUntil([&] {
        out += process.readAllStandardOutput();
        return out.contains('\n') || process.state() == QProcess::NotRunning;
    }, 10000);
    const auto match = QRegularExpression(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)")).match(QString::fromUtf8(out));
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList upstreamArguments(const LocalHttpServer& upstream, const QString& cache)
{
    return {QStringLiteral("--providers"), QStringLiteral("listenbrainz"), QStringLiteral("--cache"), cache,
            QStringLiteral("--musicbrainz-url"), upstream.baseUrl(), QStringLiteral("--listenbrainz-url"),
            upstream.baseUrl() + QStringLiteral("/labs")};
}

int countOf(const LocalHttpServer& upstream, const QByteArray& prefix)
{
    int count = 0;
    for (const QByteArray& target : upstream.requestTargets())
        count += target.startsWith(prefix) ? 1 : 0;
    return count;
}

} // namespace

TEST(SharedCache, AnAnswerStoredByOneServiceIsServedByAll)
{
    const QString database = newPostgresDatabase();
    ASSERT_FALSE(database.isEmpty());
    ServiceFixture first;
    ServiceFixture second;
    for (ServiceFixture* fixture : {&first, &second}) {
        fixture->config.cachePath = database;
        fixture->upstream.setHandler([](const HttpRequest& request) { return slowUpstream(request, 0); });
        fixture->start(QStringLiteral("listenbrainz"));
    }
    const HttpResult asked = first.similar(QStringLiteral("Portishead"));
    EXPECT_EQ(asked.source, "listenbrainz");
    const HttpResult shared = second.similar(QStringLiteral("portishead"));
    EXPECT_EQ(shared.source, "cache");
    EXPECT_EQ(parseTaggedAnswer(shared.body), parseTaggedAnswer(asked.body));
    EXPECT_EQ(second.upstream.requestCount(), 0);
}

// Two programs asked for one new artist at the same moment: one asks upstream, the other
// waits for its answers; both answer the same.
TEST(SharedCache, TwoProcessesRacingForOneArtistAskUpstreamOnce)
{
    const QString database = newPostgresDatabase();
    ASSERT_FALSE(database.isEmpty());
    LocalHttpServer upstream;
    upstream.setHandler([](const HttpRequest& request) { return slowUpstream(request, 300); });
    QProcess first;
    QProcess second;
    const QString firstBase = startServiceProgram(first, upstreamArguments(upstream, database));
    const QString secondBase = startServiceProgram(second, upstreamArguments(upstream, database));
    ASSERT_FALSE(firstBase.isEmpty());
    ASSERT_FALSE(secondBase.isEmpty());

    QNetworkAccessManager manager;
    std::vector<std::unique_ptr<PendingGet>> gets;
    for (int i = 0; i < 4; ++i)
        gets.push_back(std::make_unique<PendingGet>(manager, similarUrl(i % 2 ? secondBase : firstBase, QStringLiteral("Portishead"))));
    ASSERT_TRUE(waitUntil([&] { return std::all_of(gets.begin(), gets.end(), [](const auto& g) { return g->done(); }); }, 10000));

    EXPECT_EQ(countOf(upstream, "/ws/"), 1) << "one MusicBrainz search";
    EXPECT_EQ(countOf(upstream, "/labs/"), 1) << "one ListenBrainz request";
    const QList<TaggedRecord> answer = parseTaggedAnswer(gets[0]->result().body);
    EXPECT_FALSE(answer.isEmpty());
    for (const auto& get : gets) {
        EXPECT_EQ(get->result().status, 200);
        EXPECT_EQ(parseTaggedAnswer(get->result().body), answer);
    }
    first.terminate();
    second.terminate();
    first.waitForFinished(5000);
    second.waitForFinished(5000);
}

TEST(SharedCache, MusicBrainzTurnsHoldForAllProcessesTogether)
{
    const QString database = newPostgresDatabase();
    ASSERT_FALSE(database.isEmpty());
    LocalHttpServer upstream;
    QList<qint64> searchTimes;
    QElapsedTimer clock;
    clock.start();
    upstream.setHandler([&](const HttpRequest& request) {
        if (request.path.startsWith(QLatin1String("/ws/")))
            searchTimes.append(clock.elapsed());
        return slowUpstream(request, 0);
    });
    QStringList arguments = upstreamArguments(upstream, database) + QStringList{QStringLiteral("--musicbrainz-interval"), QStringLiteral("600")};
    QProcess first;
    QProcess second;
    const QString bases[] = {startServiceProgram(first, arguments), startServiceProgram(second, arguments)};
    ASSERT_FALSE(bases[0].isEmpty());
    ASSERT_FALSE(bases[1].isEmpty());

    QNetworkAccessManager manager;
    std::vector<std::unique_ptr<PendingGet>> gets;
    for (int i = 0; i < 4; ++i)
        gets.push_back(std::make_unique<PendingGet>(manager, similarUrl(bases[i % 2], QStringLiteral("Artist %1").arg(i))));
    ASSERT_TRUE(waitUntil([&] { return std::all_of(gets.begin(), gets.end(), [](const auto& g) { return g->done(); }); }, 10000));

    ASSERT_EQ(searchTimes.size(), 4);
    std::sort(searchTimes.begin(), searchTimes.end());
    for (qsizetype i = 1; i < searchTimes.size(); ++i)
        EXPECT_GE(searchTimes[i] - searchTimes[i - 1], 450) << "search " << i << " came too soon after the one before";
    first.terminate();
    second.terminate();
    first.waitForFinished(5000);
    second.waitForFinished(5000);
}

// The database stops under load and comes back: every request is answered meanwhile (by the
// providers, without the cache), and once the database is back answers are stored again.
TEST(SharedCache, RequestsFailSoftWhileTheDatabaseRestarts)
{
    QString error;
    const std::unique_ptr<PostgresServer> server = PostgresServer::startOwn(&error);
    ASSERT_TRUE(server) << qPrintable(error);
    const QString database = server->createDatabase(&error);
    ASSERT_FALSE(database.isEmpty()) << qPrintable(error);
    ServiceFixture fixture;
    fixture.config.cachePath = database;
    fixture.start(QStringLiteral("catalog"));
    EXPECT_EQ(fixture.similar(QStringLiteral("Radiohead")).source, "catalog");

    LogCapture log;
    const QStringList names{QStringLiteral("Metallica"), QStringLiteral("Björk"), QStringLiteral("Miles Davis"), QStringLiteral("Daft Punk"),
                            QStringLiteral("Nirvana"), QStringLiteral("Adele"), QStringLiteral("Kraftwerk"), QStringLiteral("Portishead")};
    auto askAll = [&](int round) {
        std::vector<std::unique_ptr<PendingGet>> gets;
        for (const QString& name : names)
            gets.push_back(std::make_unique<PendingGet>(fixture.manager, similarUrl(fixture.base(), name + QStringLiteral(" %1").arg(round))));
        gets.push_back(std::make_unique<PendingGet>(fixture.manager, similarUrl(fixture.base(), names[round % names.size()])));
        EXPECT_TRUE(waitUntil([&] { return std::all_of(gets.begin(), gets.end(), [](const auto& g) { return g->done(); }); }, 8000));
        for (const auto& get : gets)
            EXPECT_EQ(get->result().status, 200) << "round " << round;
    };
    askAll(0);
    ASSERT_TRUE(server->stop());
    for (int round = 1; round <= 3; ++round)
        askAll(round);
    EXPECT_GE(log.count(QStringLiteral("lost the connection to the cache database")), 1) << qPrintable(log.lines().join(u'\n'));

    ASSERT_TRUE(server->start());
    // Requests go on while the service tries again, less often after each failed attempt.
    int round = 4;
    EXPECT_TRUE(waitUntil([&] {
        askAll(round++);
        return log.count(QStringLiteral("connected to the cache database again")) > 0;
    }, 4 * AnswerCache::reconnectIntervalMs + 4000)) << qPrintable(log.lines().join(u'\n'));
    EXPECT_EQ(fixture.similar(QStringLiteral("Muse")).source, "catalog");
    EXPECT_EQ(log.count(QStringLiteral("connected to the cache database again")), 1);
    // Stored again: another service on the database has the answer.
    ServiceFixture other;
    other.config.cachePath = database;
    other.start(QStringLiteral("catalog"));
    EXPECT_EQ(other.similar(QStringLiteral("Muse")).source, "cache");
    EXPECT_EQ(other.similar(QStringLiteral("Radiohead")).source, "cache") << "what was stored before the restart is still there";
}

TEST(SharedCache, ARefusedConnectionAtStartEndsTheServiceWithAClearError)
{
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close(); // nobody listens there now
    QProcess service;
    service.start(QStringLiteral(CORVALE_SERVICE_BINARY),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--cache"),
                   QStringLiteral("postgresql://corvale:s3cret@127.0.0.1:%1/music").arg(port)});
    ASSERT_TRUE(service.waitForFinished(10000));
    EXPECT_EQ(service.exitCode(), 1);
    const QByteArray error = service.readAllStandardError();
    EXPECT_TRUE(error.contains("cannot use the cache database postgresql://corvale@127.0.0.1:")) << error.constData();
    EXPECT_FALSE(error.contains("s3cret")) << "the password stays out of the message";
    EXPECT_TRUE(service.readAllStandardOutput().isEmpty()) << "it never said it listens";
}
