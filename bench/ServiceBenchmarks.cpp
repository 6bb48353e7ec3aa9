// SPDX-License-Identifier: GPL-3.0-or-later
// The service's lookups against local upstreams that answer after a set delay: a cold lookup
// asking one source, and asking all three at once (which should cost about the slowest one
// alone), and an answer served again from memory. Wall-clock time, through the HTTP endpoint.
#include "Service/CorvaleService.h"
#include "Service/ServiceConfig.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// The delays of the upstreams: ListenBrainz makes two requests in turn (a MusicBrainz search,
// then the similar artists), so both sources take about 40 ms.
constexpr int musicBrainzDelayMs = 15;
constexpr int listenBrainzDelayMs = 25;
constexpr int lastFmDelayMs = 40;

const QByteArray musicBrainzAnswer =
    R"({"count":1,"artists":[{"id":"8f6bd1e4-fbe1-4f50-aa9b-94c450ec0f11","score":100,"name":"Portishead"}]})";

QByteArray listenBrainzAnswer()
{
    QByteArray rows;
    for (int i = 0; i < 40; ++i) {
        rows += (i ? "," : "") + QByteArray(R"({"artist_mbid":"00000000-0000-4000-8000-0000000000)")
            + QByteArray::number(10 + i) + R"(","name":"Similar )" + QByteArray::number(i) + R"(","score":)"
            + QByteArray::number(4000 - 50 * i) + "}";
    }
    return "[" + rows + "]";
}

QByteArray lastFmAnswer()
{
    QByteArray rows;
    for (int i = 0; i < 40; ++i) {
        rows += (i ? "," : "") + QByteArray(R"({"name":"Similar )") + QByteArray::number(i * 2) + R"(","mbid":"","match":")"
            + QByteArray::number(1.0 - i * 0.02) + R"("})";
    }
    return R"({"similarartists":{"artist":[)" + rows + "]}}";
}

// MusicBrainz, ListenBrainz and Last.fm on one loopback port, each answering after its delay.
class DelayedUpstreams : public QObject {
public:
    DelayedUpstreams()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = buffer.split(' ').value(1);
        int delay = lastFmDelayMs;
        QByteArray body = m_lastFm;
        if (target.startsWith("/ws/")) {
            delay = musicBrainzDelayMs;
            body = musicBrainzAnswer;
        } else if (target.startsWith("/labs/")) {
            delay = listenBrainzDelayMs;
            body = m_listenBrainz;
        }
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(delay, this, [guard, body] {
            if (!guard)
                return;
            guard->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                         + "\r\nConnection: close\r\n\r\n" + body);
            guard->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QByteArray m_listenBrainz = listenBrainzAnswer();
    QByteArray m_lastFm = lastFmAnswer();
};

struct Service {
    explicit Service(const QString& providers)
    {
        config.port = 0;
        config.cachePath = scratch.filePath(QStringLiteral("cache.sqlite"));
        config.providers = providers.split(QLatin1Char(','));
        config.musicBrainzUrl = QUrl(upstreams.baseUrl());
        config.listenBrainzUrl = QUrl(upstreams.baseUrl() + QStringLiteral("/labs"));
        config.lastFmUrl = QUrl(upstreams.baseUrl());
        config.lastFmApiKey = QStringLiteral("bench");
        config.userAgent = QStringLiteral("corvale-service/bench ( bench@corvale.invalid )");
        config.musicBrainzIntervalMs = 0; // every iteration searches; the spacing would be all we measure
        service = std::make_unique<CorvaleService>(config);
        QString error;
        service->listen(&error);
    }

    // One GET of /similar, waited for.
    int similar(const QString& artist)
    {
        QUrl url(QStringLiteral("http://127.0.0.1:%1/similar").arg(service->port()));
        url.setQuery(QStringLiteral("artist=") + QString::fromLatin1(QUrl::toPercentEncoding(artist)) + QStringLiteral("&format=tagged"));
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    QTemporaryDir scratch;
    DelayedUpstreams upstreams;
    ServiceConfig config;
    std::unique_ptr<CorvaleService> service;
    QNetworkAccessManager manager;
};

// A name no earlier iteration asked for, so nothing answers it from a cache.
void coldLookups(benchmark::State& state, const QString& providers)
{
    Service service(providers);
    int n = 0;
    for (auto _ : state) {
        if (service.similar(QStringLiteral("Cold Artist %1").arg(n++)) != 200)
            state.SkipWithError("the lookup failed");
    }
}

void BM_coldLookupListenBrainzAlone(benchmark::State& state) { coldLookups(state, QStringLiteral("listenbrainz")); }
void BM_coldLookupLastFmAlone(benchmark::State& state) { coldLookups(state, QStringLiteral("lastfm")); }
void BM_coldLookupThreeSources(benchmark::State& state) { coldLookups(state, QStringLiteral("catalog,listenbrainz,lastfm")); }
BENCHMARK(BM_coldLookupListenBrainzAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_coldLookupLastFmAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_coldLookupThreeSources)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same name again: served from memory without asking anyone.
void BM_cachedLookupThreeSources(benchmark::State& state)
{
    Service service(QStringLiteral("catalog,listenbrainz,lastfm"));
    service.similar(QStringLiteral("Portishead"));
    for (auto _ : state) {
        if (service.similar(QStringLiteral("Portishead")) != 200)
            state.SkipWithError("the lookup failed");
    }
}
BENCHMARK(BM_cachedLookupThreeSources)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
