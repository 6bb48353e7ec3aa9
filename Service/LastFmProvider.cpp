// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/LastFmProvider.h"
#include "Service/ServiceLogging.h"

#include "Service/UpstreamClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// Codes of the "error" field in a Last.fm error object that lookup and parse act on; any other
// code becomes a plain failure carrying Last.fm's own message.
enum LastFmError {
    InvalidParameters = 6, // for artist.getsimilar: the artist could not be found
    InvalidApiKey = 10,
    SuspendedApiKey = 26,
    RateLimitExceeded = 29,
};

} // namespace

LastFmProvider::LastFmProvider(const QUrl& baseUrl, const QString& apiKey, UpstreamClient* client, QObject* parent)
    : SimilarArtistProvider(parent)
    , m_baseUrl(baseUrl)
    , m_apiKey(apiKey)
    , m_client(client)
{
}

// Fails at once, without a request, when no usable key is left or a rate-limit pause holds.
// Otherwise it queries artist.getsimilar and calls done from the reply callback; if the provider
// is destroyed before the reply arrives, done is never called.
void LastFmProvider::lookup(const QString& artist, Done done)
{
    // m_disabled is set in the callback below once Last.fm refuses the key, and no shown code
    // clears it.
    if (m_disabled || m_apiKey.isEmpty()) {
        done(ProviderAnswer::failed(QStringLiteral("Last.fm: no usable API key")));
        return;
    }
    // With no interval of its own, a turn of Last.fm is late only while a rate-limit pause lasts.
    if (m_client->takeTurn(QStringLiteral("lastfm"), 0) > 0) {
        done(ProviderAnswer::failed(QStringLiteral("Last.fm: paused after a rate limit answer")));
        return;
    }
    QUrl url = upstreamUrl(m_baseUrl, QStringLiteral("/2.0/"));
    // encodedQuery builds the query string from these pairs; limit caps the list Last.fm returns
    // at 50 artists.
    url.setQuery(encodedQuery({{QStringLiteral("method"), QStringLiteral("artist.getsimilar")},
                               {QStringLiteral("artist"), artist},
                               {QStringLiteral("api_key"), m_apiKey},
                               {QStringLiteral("autocorrect"), QStringLiteral("1")},
                               {QStringLiteral("limit"), QStringLiteral("50")},
                               {QStringLiteral("format"), QStringLiteral("json")}}));
    // The callback can run after this provider is gone, so it reaches m_disabled and m_client only
    // through a pointer that becomes null on destruction.
    const QPointer<LastFmProvider> self(this);
    m_client->get(url, [self, done = std::move(done)](const UpstreamReply& reply) {
        if (!self)
            return;
        if (!reply.ok) {
            done(ProviderAnswer::failed(QStringLiteral("Last.fm: ") + reply.error));
            return;
        }
        // Last.fm sends its error objects with 4xx statuses too, so the body is read first.
        int code = 0;
        // parse fills code even when it returns a failure, and the checks below may still replace
        // its answer.
        ProviderAnswer answer = parse(reply.body, &code);
        // The answer stays the failure parse built from the error object; later lookups fail
        // before sending anything.
        if (code == InvalidApiKey || code == SuspendedApiKey) {
            qCWarning(lcServiceUpstream).noquote() << "Last.fm refused the API key (error" << code
                                 << "); Last.fm is off until restart";
            self->m_disabled = true;
        } else if (code == RateLimitExceeded || reply.status == 429) {
            self->m_client->holdOff(QStringLiteral("lastfm"), rateLimitPauseMs);
            answer = ProviderAnswer::failed(QStringLiteral("Last.fm: rate limited"));
        } else if (code == 0 && reply.status != 200) {
            answer = ProviderAnswer::failed(QStringLiteral("Last.fm: HTTP %1").arg(reply.status));
        }
        done(answer);
    });
}

// errorCode is 0 unless the body has an "error" field, and -1 when that field is not an integer.
ProviderAnswer LastFmProvider::parse(const QByteArray& json, int* errorCode)
{
    *errorCode = 0;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ProviderAnswer::failed(QStringLiteral("Last.fm: malformed answer"));
    const QJsonObject root = document.object();
    if (root.contains(QStringLiteral("error"))) {
        *errorCode = root.value(QStringLiteral("error")).toInt(-1);
        if (*errorCode == InvalidParameters)
            return ProviderAnswer::notFound();
        return ProviderAnswer::failed(QStringLiteral("Last.fm: error %1 %2")
                                          .arg(*errorCode)
                                          .arg(root.value(QStringLiteral("message")).toString()));
    }
    const QJsonValue list = root.value(QStringLiteral("similarartists")).toObject().value(QStringLiteral("artist"));
    QJsonArray items;
    if (list.isArray())
        items = list.toArray();
    else if (list.isObject()) // a single result may come as an object instead of a list of one
        items.append(list);
    else
        return ProviderAnswer::failed(QStringLiteral("Last.fm: answer without similar artists"));
    SimilarArtistList similar;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        const QString name = item.value(QStringLiteral("name")).toString();
        const QJsonValue matchValue = item.value(QStringLiteral("match"));
        // Match may come as a JSON number or as a string; ok stays false for any other type or an
        // unparsable string.
        bool ok = matchValue.isDouble();
        double match = matchValue.toDouble();
        if (matchValue.isString())
            match = matchValue.toString().toDouble(&ok);
        if (name.isEmpty() || !ok || !std::isfinite(match))
            continue;
        // Match is clamped to 0..1 and scaled to 0..100: 0.42 gives 42, 1.7 gives 100, -0.1 gives
        // 0.
        const double rating = std::clamp(match, 0.0, 1.0) * 100.0;
        const QString mbid = item.value(QStringLiteral("mbid")).toString(); // often empty
        similar.append({name, rating, rating, isMusicBrainzId(mbid) ? mbid : QString()});
    }
    // Entries that were all unreadable count as a failure, while an empty list means the artist
    // has no similar artists.
    if (!items.isEmpty() && similar.isEmpty())
        return ProviderAnswer::failed(QStringLiteral("Last.fm: no readable similar artist"));
    if (similar.isEmpty())
        return ProviderAnswer::notFound();
    return ProviderAnswer::found(similar, 0);
}
