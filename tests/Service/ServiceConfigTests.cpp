// SPDX-License-Identifier: GPL-3.0-or-later
// Configuration from file and command line, and the corvale-service program itself.
#include "ServiceTestSupport.h"

#include "Service/AnswerCache.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The program name goes first because fromArguments reads its list as a full command line, program
// included.
std::optional<ServiceConfig> parse(QStringList arguments, QString* error)
{
    arguments.prepend(QStringLiteral("corvale-service"));
    return ServiceConfig::fromArguments(arguments, error);
}

// Starts corvale-service with the catalog on a free port and the given cache file; answers
// the base address it says it listens on, or nothing.
QString startServiceProgram(QProcess& process, const QString& cache)
{
    // Port 0 lets the system pick a free port; the program reports the one it chose on standard
    // output.
    process.start(QStringLiteral(CORVALE_SERVICE_BINARY),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--providers"),
                   QStringLiteral("catalog"), QStringLiteral("--cache"), cache});
    QByteArray out;
    // Output is gathered until the first full line arrives or 5000 passes, since the report may
    // come in pieces.
    waitUntil([&] {
        out += process.readAllStandardOutput();
        return out.contains('\n');
    }, 5000);
    // An empty result means no "listening on" line was seen, which the callers treat as a failed
    // start.
    const auto match = QRegularExpression(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)")).match(QString::fromUtf8(out));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

TEST(ServiceConfig, DefaultsListenWhereTheAppLooks)
{
    QString error;
    const auto config = parse({}, &error);
    ASSERT_TRUE(config) << qPrintable(error);
    EXPECT_EQ(config->listenText(), QStringLiteral("127.0.0.1:8642"));
    EXPECT_EQ(config->providers, (QStringList{QStringLiteral("catalog"), QStringLiteral("listenbrainz"), QStringLiteral("lastfm")}))
        << "the offline catalog first, as the README says";
    EXPECT_EQ(config->providers, ServiceConfig::knownProviders());
    EXPECT_EQ(config->requestTimeoutMs, 10000);
    // Thirty days in seconds: 30 × 86400 = 2,592,000.
    EXPECT_EQ(config->cacheMaxAgeSeconds, 30 * 86400);
    EXPECT_TRUE(config->userAgent.startsWith(QStringLiteral("corvale-service/" CORVALE_SERVICE_VERSION " (")));
}

// The file is read first and the command line then overrides it: only listen is given on both, so
// every other value must come from the file.
TEST(ServiceConfig, CommandLineOverridesTheConfigFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("service.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("listen = 127.0.0.1:9000\n"
               "providers = catalog, lastfm\n"
               "lastfm-api-key = abc123\n"
               "upstream-timeout = 1234\n"
               "musicbrainz-url = http://127.0.0.1:7000/mb\n"
               "cache = postgresql://corvale-service@/corvale?host=/run/postgresql\n");
    file.close();

    QString error;
    // --listen accepts a bracketed IPv6 address with a port.
    const auto config = parse({QStringLiteral("--config"), path, QStringLiteral("--listen"), QStringLiteral("[::1]:9100")}, &error);
    ASSERT_TRUE(config) << qPrintable(error);
    EXPECT_EQ(config->listenText(), QStringLiteral("[::1]:9100"));
    EXPECT_EQ(config->providers, (QStringList{QStringLiteral("catalog"), QStringLiteral("lastfm")}));
    EXPECT_EQ(config->lastFmApiKey, QStringLiteral("abc123"));
    EXPECT_EQ(config->upstreamTimeoutMs, 1234);
    EXPECT_EQ(config->musicBrainzUrl, QUrl(QStringLiteral("http://127.0.0.1:7000/mb")));
    // The cache may be a PostgreSQL connection URI, kept as written rather than read as a file
    // path.
    EXPECT_EQ(config->cachePath, QStringLiteral("postgresql://corvale-service@/corvale?host=/run/postgresql"));
}

// The configuration the shared service's unit reads, as shipped, is one the service takes.
TEST(ServiceConfig, TheSharedServiceExampleIsReadAsWritten)
{
    QString error;
    // The shipped file is read straight from the source tree, so a change to it that the parser
    // refuses fails here.
    const auto config = parse({QStringLiteral("--config"), QStringLiteral(CORVALE_SOURCE_DIR "/packaging/shared-service/service.conf")}, &error);
    ASSERT_TRUE(config) << qPrintable(error);
    EXPECT_EQ(config->cachePath, QStringLiteral("postgresql://corvale-service@/corvale"));
    EXPECT_EQ(config->publicUrl, QStringLiteral("http://corvale.example.org"));
    EXPECT_EQ(config->providers, (QStringList{QStringLiteral("catalog"), QStringLiteral("listenbrainz")}));
    EXPECT_TRUE(config->lastFmApiKey.isEmpty()) << "the commented key is not read";
}

// Each parameter is an argument list that must be refused with a non-empty reason.
class BadOption : public ::testing::TestWithParam<std::vector<const char*>> {};

TEST_P(BadOption, IsRefusedWithAReason)
{
    QStringList arguments;
    for (const char* argument : GetParam())
        arguments.append(QString::fromUtf8(argument));
    QString error;
    EXPECT_FALSE(parse(arguments, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The refusals cover a port above 65535, a host name where an address is needed, an unknown,
// duplicated or empty provider list, zero timeouts, a negative age, a non-HTTP scheme, a '|' in
// the download URL, a missing config file, an unknown option and a stray positional argument.
// Tests are named by index since the lists carry no label.
INSTANTIATE_TEST_SUITE_P(Options, BadOption, ::testing::Values(
    std::vector<const char*>{"--listen", "nonsense"},
    std::vector<const char*>{"--listen", "127.0.0.1:70000"},
    std::vector<const char*>{"--listen", "example.org:80"},
    std::vector<const char*>{"--providers", "spotify"},
    std::vector<const char*>{"--providers", "catalog,catalog"},
    std::vector<const char*>{"--providers", ","},
    std::vector<const char*>{"--upstream-timeout", "0"},
    std::vector<const char*>{"--request-timeout", "0"},
    std::vector<const char*>{"--cache-max-age", "-5"},
    std::vector<const char*>{"--musicbrainz-url", "ftp://example.org"},
    std::vector<const char*>{"--download-url", "https://example.org/a|b"},
    std::vector<const char*>{"--config", "/nonexistent/service.conf"},
    std::vector<const char*>{"--bogus"},
    std::vector<const char*>{"stray"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ServiceProgram, StartsFromTheCommandLineAndAnswersTheApp)
{
    QTemporaryDir dir;
    QProcess process;
    const QString base = startServiceProgram(process, dir.filePath(QStringLiteral("c.sqlite")));
    ASSERT_FALSE(base.isEmpty()) << process.readAllStandardError().constData();

    QNetworkAccessManager manager;
    const HttpResult result = httpGet(manager, similarUrl(base, QStringLiteral("Daft Punk")));
    EXPECT_EQ(result.status, 200);
    EXPECT_FALSE(parseTaggedAnswer(result.body).isEmpty());
    // terminate() sends SIGTERM on Unix; the program must then exit within five seconds.
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(5000));
}

TEST(ServiceProgram, ClosesItsCacheCleanlyOnSigterm)
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("c.sqlite"));
    QProcess process;
    const QString base = startServiceProgram(process, cache);
    ASSERT_FALSE(base.isEmpty()) << process.readAllStandardError().constData();
    QNetworkAccessManager manager;
    ASSERT_EQ(httpGet(manager, similarUrl(base, QStringLiteral("Daft Punk"))).source, "catalog");
    // A -wal file beside the SQLite database shows the stored answer still sits in the write-ahead
    // log.
    ASSERT_TRUE(QFile::exists(cache + QStringLiteral("-wal"))) << "the answer sits in the write-ahead log";

    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(5000));
    // A normal exit with code 0 means the program handled SIGTERM and shut down rather than being
    // killed by it.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "ended by its own hand, not by the signal";
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(cache + QStringLiteral("-wal"))) << "closing the cache folds its log into the file";
    AnswerCache reopened(cache);
    // The answer is found under the lower-cased name, so it reached the database file itself.
    EXPECT_TRUE(reopened.find(QStringLiteral("daft punk")).has_value());
}

TEST(ServiceProgram, RefusesABadOptionAndAnAddressInUse)
{
    QProcess bad;
    bad.start(QStringLiteral(CORVALE_SERVICE_BINARY), {QStringLiteral("--providers"), QStringLiteral("nothing")});
    ASSERT_TRUE(bad.waitForFinished(5000));
    // A bad option exits with 2 and names the option on standard error; failing to listen exits
    // with 1.
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("--providers"));

    ServiceFixture fixture;
    fixture.start(QStringLiteral("catalog"));
    QTemporaryDir dir;
    QProcess busy;
    busy.start(QStringLiteral(CORVALE_SERVICE_BINARY),
               {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(fixture.service->port()),
                QStringLiteral("--cache"), dir.filePath(QStringLiteral("c.sqlite"))});
    ASSERT_TRUE(busy.waitForFinished(5000));
    EXPECT_EQ(busy.exitCode(), 1);
    EXPECT_TRUE(busy.readAllStandardError().contains("cannot listen"));
}

TEST(AnswerCacheFile, AnUnusableCacheFileLeavesTheServiceWorking)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache.sqlite"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file filled with one repeated byte, which the cache cannot open as a database.
    file.write(QByteArray(8192, '\x5a')); // not a database
    file.close();

    ServiceFixture fixture;
    fixture.config.cachePath = path;
    fixture.start(QStringLiteral("catalog"));
    EXPECT_EQ(fixture.similar(QStringLiteral("Muse")).source, "catalog");
    // The second request is answered from memory since the file could not be used.
    EXPECT_EQ(fixture.similar(QStringLiteral("Muse")).source, "cache") << "kept in memory for this run";
    fixture.stop();
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The service must not overwrite or rebuild a file it cannot open as its own cache.
    EXPECT_EQ(again.readAll(), QByteArray(8192, '\x5a')) << "a file that is not ours is left alone";
}
