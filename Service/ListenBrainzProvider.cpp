// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/ListenBrainzProvider.h"

#include "Service/UpstreamClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// Wraps the name in double quotes and puts a backslash before each quote and backslash inside it,
// so the search reads the whole name as one phrase. For example, a"b becomes "a\"b".
QString luceneQuoted(const QString& text)
{
    QString quoted;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}


// A JSON number, or a string holding one (some answers quote their numbers).
std::optional<double> number(const QJsonValue& value)
{
    // Takes a JSON number as it is, or a string that parses as a number: "95" gives 95, while
    // "abc", null or a missing value give none.
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

// The turns of MusicBrainz's rate limit, one request per interval.
const QString musicBrainzTurns = QStringLiteral("musicbrainz");

} // namespace

// The timer is single-shot, so each wait it covers calls pump exactly once, and pump then decides
// whether to wait again.
ListenBrainzProvider::ListenBrainzProvider(const Settings& settings, UpstreamClient* client, QObject* parent)
    : SimilarArtistProvider(parent)
    , m_settings(settings)
    , m_client(client)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ListenBrainzProvider::pump);
}

void ListenBrainzProvider::lookup(const QString& artist, Done done)
{
    // A full queue (maxQueued, 32 by default) is refused at once: the caller's callback gets a
    // failure and nothing is queued.
    if (m_queue.size() >= m_settings.maxQueued) {
        done(ProviderAnswer::failed(QStringLiteral("too many MusicBrainz searches waiting")));
        return;
    }
    m_queue.enqueue({artist, std::move(done)});
    // Searches right away if MusicBrainz's turn is free; otherwise pump arms the timer.
    pump();
}

void ListenBrainzProvider::pump()
{
    // While the timer runs, a wait is already scheduled, so no second turn is taken and the queue
    // order stays the same.
    if (m_queue.isEmpty() || m_timer->isActive())
        return;
    // takeTurn gives the milliseconds left before this turn; a positive value means not yet. The
    // value is capped to int because QTimer::start takes an int.
    const qint64 wait = m_client->takeTurn(musicBrainzTurns, m_settings.musicBrainzIntervalMs);
    if (wait > 0) {
        m_timer->start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
        return;
    }
    // Takes the first waiting name out before searching for it, then calls pump again so the next
    // name asks for its own turn.
    searchMusicBrainz(m_queue.dequeue());
    pump();
}

void ListenBrainzProvider::searchMusicBrainz(const Pending& pending)
{
    QUrl url = upstreamUrl(m_settings.musicBrainzUrl, QStringLiteral("/ws/2/artist/"));
    url.setQuery(encodedQuery({{QStringLiteral("query"), QStringLiteral("artist:") + luceneQuoted(pending.artist)},
                               {QStringLiteral("fmt"), QStringLiteral("json")},
                               {QStringLiteral("limit"), QStringLiteral("5")}}));

    // The pending entry is copied into the callback, so its done callback outlives the queue
    // entry. The QPointer makes the callback do nothing once the provider is gone.
    const QPointer<ListenBrainzProvider> self(this);
    m_client->get(url, [self, pending](const UpstreamReply& reply) {
        if (!self)
            return;
        if (!reply.ok) {
            pending.done(ProviderAnswer::failed(QStringLiteral("MusicBrainz: ") + reply.error));
            return;
        }
        if (reply.status == 503 || reply.status == 429) {
            // MusicBrainz answers 503 when a client goes too fast: wait longer before the next search.
            self->m_client->holdOff(musicBrainzTurns, qBound(1000, reply.retryAfterSeconds * 1000, 60000));
            pending.done(ProviderAnswer::failed(QStringLiteral("MusicBrainz: rate limited (%1)").arg(reply.status)));
            return;
        }
        if (reply.status != 200) {
            pending.done(ProviderAnswer::failed(QStringLiteral("MusicBrainz: HTTP %1").arg(reply.status)));
            return;
        }
        bool malformed = false;
        // A parse failure and "no artist scored high enough" are kept apart: the first reports a
        // failure, the second reports not found.
        const auto match = bestMatch(reply.body, pending.artist, self->m_settings.minimumScore, &malformed);
        if (malformed)
            pending.done(ProviderAnswer::failed(QStringLiteral("MusicBrainz: malformed answer")));
        else if (!match)
            pending.done(ProviderAnswer::notFound());
        else
            self->readSimilar(*match, pending.done);
    });
}

std::optional<ListenBrainzProvider::Match> ListenBrainzProvider::bestMatch(const QByteArray& json, const QString& asked,
                                                                           int minimumScore, bool* malformed)
{
    *malformed = false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // The answer counts as malformed unless it is a JSON object with an "artists" array. An empty
    // array is not malformed: it yields no match.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !document.object().value(QStringLiteral("artists")).isArray()) {
        *malformed = true;
        return std::nullopt;
    }
    const QString folded = foldArtistName(asked);
    std::optional<Match> best;
    bool bestExact = false;
    for (const QJsonValue& value : document.object().value(QStringLiteral("artists")).toArray()) {
        const QJsonObject artist = value.toObject();
        const QString id = artist.value(QStringLiteral("id")).toString();
        const QString name = artist.value(QStringLiteral("name")).toString();
        const auto score = number(artist.value(QStringLiteral("score")));
        // Entries with a bad id, an empty name, or a missing score or one below minimumScore are
        // skipped. With the default of 90, a score of "85" is dropped.
        if (!isMusicBrainzId(id) || name.isEmpty() || !score || *score < minimumScore)
            continue;
        const bool exact = foldArtistName(name) == folded;
        // Highest score first; among equal scores, a name that matches exactly.
        if (!best || *score > best->score || (*score == best->score && exact && !bestExact)) {
            // The score is cut to an int here.
            best = Match{id, name, int(*score)};
            bestExact = exact;
        }
    }
    return best;
}

void ListenBrainzProvider::readSimilar(const Match& match, const Done& done)
{
    QUrl url = upstreamUrl(m_settings.listenBrainzUrl, QStringLiteral("/similar-artists/json"));
    url.setQuery(encodedQuery({{QStringLiteral("artist_mbids"), match.mbid},
                               {QStringLiteral("algorithm"), m_settings.algorithm}}));
    const QPointer<ListenBrainzProvider> self(this);
    m_client->get(url, [self, match, done](const UpstreamReply& reply) {
        if (!self)
            return;
        if (!reply.ok) {
            done(ProviderAnswer::failed(QStringLiteral("ListenBrainz: ") + reply.error));
            return;
        }
        if (reply.status != 200) {
            done(ProviderAnswer::failed(QStringLiteral("ListenBrainz: HTTP %1").arg(reply.status)));
            return;
        }
        // The MusicBrainz match score is passed on as the asked artist's popularity, both for each
        // row and for the answer.
        const auto similar = parseSimilar(reply.body, match.mbid, match.score);
        if (!similar)
            done(ProviderAnswer::failed(QStringLiteral("ListenBrainz: malformed answer")));
        else if (similar->isEmpty())
            done(ProviderAnswer::notFound());
        else
            done(ProviderAnswer::found(*similar, match.score));
    });
}

// The labs answer is a list of rows {"artist_mbid", "name", "score", …}; older answers wrap
// the rows in {"type": "dataset", "data": [...]} entries. Both are read.
std::optional<SimilarArtistList> ListenBrainzProvider::parseSimilar(const QByteArray& json, const QString& mbid,
                                                                    double popularity)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Only a top-level JSON array is read; any other shape counts as malformed.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QJsonArray rows;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        // Rows of dataset entries are flattened into one list; objects with a name are taken as
        // rows; anything else is ignored.
        if (object.value(QStringLiteral("type")).toString() == QLatin1String("dataset")) {
            for (const QJsonValue& row : object.value(QStringLiteral("data")).toArray())
                rows.append(row);
        } else if (object.contains(QStringLiteral("name"))) {
            rows.append(object);
        }
    }
    struct Row {
        QString name;
        double score;
        QString mbid;
    };
    QList<Row> read;
    double top = 0;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString name = row.value(QStringLiteral("name")).toString();
        const auto score = number(row.value(QStringLiteral("score")));
        const QString rowMbid = row.value(QStringLiteral("artist_mbid")).toString();
        // Rows without a name, or with a score that is missing, not finite or not positive, are
        // dropped, as is the asked artist's own id. A row whose id is not a MusicBrainz id is kept
        // with its id cleared.
        if (name.isEmpty() || !score || !std::isfinite(*score) || *score <= 0 || rowMbid == mbid)
            continue;
        read.append({name, *score, isMusicBrainzId(rowMbid) ? rowMbid : QString()});
        top = std::max(top, *score);
    }
    // An empty array gives an empty list, which is reported as not found, not as malformed.
    if (!rows.isEmpty() && read.isEmpty())
        return std::nullopt; // rows of a shape we do not know: not an answer to keep
    SimilarArtistList similar;
    for (const Row& row : read)
        similar.append({row.name, row.score / top * 100.0, popularity, row.mbid});
    return similar;
}
