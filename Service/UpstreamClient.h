// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class AnswerCache;
class QNetworkAccessManager;

// What came back from an upstream service.
struct UpstreamReply {
    bool ok = false;         // a complete HTTP answer arrived (any status)
    int status = 0;          // its HTTP status
    QByteArray body;
    QString error;           // why there is no answer: time-out, refused, too large, …
    int retryAfterSeconds = 0;
};

// GET requests to the upstream services: a real User-Agent, a bounded body, and a deadline
// for the whole request that bytes arriving slowly do not extend. Redirects are followed
// only to the same host over https.
class UpstreamClient : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxBodyBytes = 4 * 1024 * 1024;

    UpstreamClient(const QByteArray& userAgent, int timeoutMs, QObject* parent = nullptr);

    void get(const QUrl& url, std::function<void(const UpstreamReply&)> done);

    // The turns of an upstream's rate limit. With a shared cache (PostgreSQL) the database
    // hands them out to every process that uses it, so the limit holds for all together;
    // otherwise, and while the database cannot be reached, this process keeps them.
    void setSharedTurns(AnswerCache* cache) { m_sharedTurns = cache; }
    // Takes the upstream's turn when it has come, the next one `intervalMs` from now, and
    // answers 0; otherwise answers how many milliseconds until it comes, to try again then.
    qint64 takeTurn(const QString& upstream, qint64 intervalMs);
    // No turn of the upstream begins earlier than `ms` from now.
    void holdOff(const QString& upstream, qint64 ms);

private:
    QNetworkAccessManager* m_manager;
    QByteArray m_userAgent;
    int m_timeoutMs;
    AnswerCache* m_sharedTurns = nullptr;
    QElapsedTimer m_clock;
    QHash<QString, qint64> m_nextTurnMs; // on m_clock
};

// base with the path appended ("https://host/prefix" + "/ws/2/artist/").
QUrl upstreamUrl(const QUrl& base, const QString& path);
// A query string with every byte outside A-Za-z0-9-._~ percent-encoded, so "+" and "&" in a
// name reach the upstream as themselves.
QString encodedQuery(const QList<QPair<QString, QString>>& items);
