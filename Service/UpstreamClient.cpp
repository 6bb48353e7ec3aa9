// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/UpstreamClient.h"

#include "Service/AnswerCache.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>

UpstreamClient::UpstreamClient(const QByteArray& userAgent, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_userAgent(userAgent)
    , m_timeoutMs(timeoutMs)
{
    m_clock.start();
}

qint64 UpstreamClient::takeTurn(const QString& upstream, qint64 intervalMs)
{
    // The shared cache is asked first; when it gives no answer, for example while the database is
    // unreachable, the per-process table below decides.
    if (m_sharedTurns) {
        if (const auto wait = m_sharedTurns->takeTurn(upstream, intervalMs))
            return *wait;
    }
    const qint64 now = m_clock.elapsed();
    // With an interval of 1000 ms, a call at t=0 takes the turn and books t=1000; a call at t=300
    // answers 700 and books nothing; a call at t=1000 takes the next turn.
    const qint64 next = m_nextTurnMs.value(upstream, now);
    if (next > now)
        return next - now;
    m_nextTurnMs.insert(upstream, now + intervalMs);
    return 0;
}

void UpstreamClient::holdOff(const QString& upstream, qint64 ms)
{
    if (m_sharedTurns && m_sharedTurns->holdOff(upstream, ms))
        return;
    const qint64 until = m_clock.elapsed() + ms;
    // The next turn only ever moves later: with a turn due at 5000 ms, holding off until 3000 ms
    // keeps 5000.
    m_nextTurnMs.insert(upstream, std::max(m_nextTurnMs.value(upstream, until), until));
}

void UpstreamClient::get(const QUrl& url, std::function<void(const UpstreamReply&)> done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    request.setRawHeader("Accept", "application/json");
    // With this policy, a redirect is followed only when redirectAllowed is emitted in the handler
    // below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = m_manager->get(request);
    // Why the reply was cut short by us, if it was.
    auto refused = std::make_shared<QString>();
    // Only the first reason is kept, since abort() can be followed by more progress or timer
    // signals that call cut again.
    auto cut = [reply, refused](const QString& why) {
        if (refused->isEmpty())
            *refused = why;
        reply->abort();
    };
    // A total deadline: the transfer time-out of the network layer restarts with every byte.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [cut] { cut(QStringLiteral("timed out")); });
    deadline->start(m_timeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, reply, [cut](qint64 received, qint64 total) {
        // Both the bytes received and the announced total are checked, so an oversized answer is
        // cut as soon as its length is known.
        if (received > maxBodyBytes || total > maxBodyBytes)
            cut(QStringLiteral("answer larger than %1 bytes").arg(maxBodyBytes));
    });
    connect(reply, &QNetworkReply::redirected, reply, [reply, url, cut](const QUrl& target) {
        if (target.scheme() == QLatin1String("https") && target.host().compare(url.host(), Qt::CaseInsensitive) == 0)
            Q_EMIT reply->redirectAllowed();
        else
            cut(QStringLiteral("redirect to %1 refused").arg(target.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)));
    });
    // The lambda owns done, so the callback lives as long as this connection and is called once,
    // when the reply finishes.
    connect(reply, &QNetworkReply::finished, this, [reply, refused, done = std::move(done)] {
        reply->deleteLater();
        UpstreamReply result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!refused->isEmpty()) {
            // A cut of our own wins over any status, since abort() ends the reply with an error of
            // its own.
            result.error = *refused;
        } else if (status.isValid() && (reply->error() == QNetworkReply::NoError
                                        || reply->error() >= QNetworkReply::ContentAccessDenied)) {
            // An HTTP status with its whole body (error statuses included); a transfer cut
            // short by the network is no answer at all.
            result.ok = true;
            result.status = status.toInt();
            result.body = reply->readAll();
            // Missing or non-numeric Retry-After values, such as an HTTP date, give 0.
            result.retryAfterSeconds = reply->rawHeader("Retry-After").toInt();
        } else {
            result.error = reply->errorString();
        }
        done(result);
    });
}

QUrl upstreamUrl(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString basePath = url.path();
    if (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    return url;
}

QString encodedQuery(const QList<QPair<QString, QString>>& items)
{
    QByteArray query;
    for (const auto& [key, value] : items) {
        if (!query.isEmpty())
            query += '&';
        // For example, [("artist", "A&B")] gives "artist=A%26B".
        query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return QString::fromLatin1(query);
}
