// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/AnswerCache.h"
#include "Service/ServiceLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QtDebug>

#include <algorithm>

namespace {

QByteArray encode(const SimilarArtistList& artists)
{
    QJsonArray array;
    for (const SimilarArtist& artist : artists) {
        QJsonArray row{artist.name, artist.rating, artist.popularity};
        if (!artist.mbid.isEmpty())
            row.append(artist.mbid);
        array.append(row);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<SimilarArtistList> decode(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray())
        return std::nullopt;
    SimilarArtistList artists;
    for (const QJsonValue& value : document.array()) {
        const QJsonArray row = value.toArray();
        // [name, rating, popularity], and the MusicBrainz id when one is known.
        if (row.size() < 3 || row.size() > 4 || !row[0].isString() || !row[1].isDouble() || !row[2].isDouble()
            || (row.size() == 4 && !row[3].isString()))
            return std::nullopt;
        const QString mbid = row.at(3).toString();
        artists.append({row[0].toString(), row[1].toDouble(), row[2].toDouble(), isMusicBrainzId(mbid) ? mbid : QString()});
    }
    return artists;
}

// Advisory locks of the database are shared by every program using it: ours are in a class of
// their own ("cor").
constexpr int claimLockClass = 0x636f72;

// What the limits count of a row: its stored list and name, in bytes.
QString rowBytes(AnswerCache::Engine engine)
{
    return engine == AnswerCache::Engine::SQLite ? QStringLiteral("LENGTH(CAST(artists AS BLOB)) + LENGTH(CAST(artist AS BLOB))")
                                                 : QStringLiteral("octet_length(artists) + octet_length(artist)");
}

} // namespace

AnswerCache::AnswerCache(const QString& location)
    : AnswerCache(location, Limits())
{
}

AnswerCache::AnswerCache(const QString& location, Limits limits)
    : m_engine(isDatabaseAddress(location) ? Engine::PostgreSQL : Engine::SQLite)
    , m_location(location)
    , m_connection(QStringLiteral("corvale-answer-cache-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_limits(limits)
{
    if (open())
        return;
    if (m_engine == Engine::PostgreSQL) {
        m_findQuery.reset();
        m_storeQuery.reset();
        if (m_openError.isEmpty())
            m_openError = QSqlDatabase::database(m_connection, false).lastError().text();
        QSqlDatabase::database(m_connection, false).close();
        return;
    }
    qCWarning(lcServiceCache).noquote() << "cannot use the cache file" << location
                                        << (m_openError.isEmpty() ? QString() : QStringLiteral("(") + m_openError + QLatin1Char(')'))
                                        << "- answers are kept in memory";
    m_openError.clear(); // a file given up on leaves the service working
    QSqlDatabase::removeDatabase(m_connection);
    m_location = QStringLiteral(":memory:");
    open();
}

AnswerCache::~AnswerCache()
{
    m_findQuery.reset();
    m_storeQuery.reset();
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool AnswerCache::isDatabaseAddress(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

QString AnswerCache::displayedLocation(const QString& location)
{
    if (!isDatabaseAddress(location))
        return location;
    return QUrl(location).toString(QUrl::RemovePassword);
}

bool AnswerCache::open()
{
    return m_engine == Engine::SQLite ? openSQLite(m_location) : openPostgreSQL();
}

bool AnswerCache::openSQLite(const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (path != QLatin1String(":memory:"))
        QDir().mkpath(QFileInfo(path).absolutePath());
    db.setDatabaseName(path);
    if (!db.open())
        return false;
    QSqlQuery query(db);
    const bool ok = query.exec(QStringLiteral("PRAGMA journal_mode=WAL")) // readers never wait for a write
        // A cache: after a power loss the last answers stored may be gone, never the file;
        // no flush to disk on every answer stored.
        && query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        && createSchema(query)
        && adoptOlderAnswers(query);
    if (!ok) {
        db.close();
        return false;
    }
    query.prepare(QStringLiteral("DELETE FROM source_answers WHERE fetched < ?"));
    query.addBindValue(QDateTime::currentSecsSinceEpoch() - keepDays * 86400);
    query.exec();
    trim(); // a file from a build with larger limits
    if (!prepareStatements()) {
        db.close();
        return false;
    }
    return true;
}

// postgresql://USER[:PASSWORD]@[HOST][:PORT]/DATABASE[?host=SOCKET-FOLDER]: the address
// form libpq documents; a host of "" or a socket folder connects over a Unix socket.
bool AnswerCache::openPostgreSQL()
{
    const QUrl url(m_location);
    QString database = url.path().mid(1);
    if (!url.isValid() || database.isEmpty() || database.contains(QLatin1Char('/'))) {
        m_openError = QStringLiteral("not a database address of the form postgresql://user@host/database");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        if (!db.isValid()) {
            m_openError = QStringLiteral("the PostgreSQL driver of QtSql is not installed");
            return false;
        }
    }
    const QUrlQuery options(url);
    db.setDatabaseName(database);
    db.setHostName(options.hasQueryItem(QStringLiteral("host")) ? options.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                                                                : url.host());
    if (url.port() > 0)
        db.setPort(url.port());
    db.setUserName(url.userName(QUrl::FullyDecoded));
    db.setPassword(url.password(QUrl::FullyDecoded));
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=corvale-service").arg(connectTimeoutSeconds));
    if (!db.open())
        return false;
    QSqlQuery query(db);
    query.exec(QStringLiteral("SET client_min_messages = warning"));
    // Several processes may start at once: one creates or migrates the tables, the others wait.
    const bool ok = db.transaction()
        && query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1, 0)").arg(claimLockClass))
        && createSchema(query);
    if (!ok || !db.commit()) {
        if (m_openError.isEmpty())
            m_openError = query.lastError().isValid() ? query.lastError().text() : db.lastError().text();
        db.rollback();
        db.close();
        return false;
    }
    query.prepare(QStringLiteral("DELETE FROM source_answers WHERE fetched < ?"));
    query.addBindValue(QDateTime::currentSecsSinceEpoch() - keepDays * 86400);
    query.exec();
    m_rowsAtMost = -1;
    trim();
    if (!prepareStatements()) {
        m_openError = m_findQuery ? m_findQuery->lastError().text() : QString();
        db.close();
        return false;
    }
    return true;
}

// One row per artist and provider, so each source's answer keeps its own age; the version of
// the tables in a table of its own, so a later build knows what it migrates.
bool AnswerCache::createSchema(QSqlQuery& query)
{
    const bool sqlite = m_engine == Engine::SQLite;
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS cache_schema (version INTEGER NOT NULL)"))
        || !query.exec(QStringLiteral("SELECT MAX(version) FROM cache_schema")) || !query.next())
        return false;
    const int version = query.value(0).isNull() ? 0 : query.value(0).toInt();
    query.finish();
    if (version > schemaVersion) {
        m_openError = QStringLiteral("the cache was written by a newer corvale-service (schema version %1)").arg(version);
        return false;
    }
    const QString real = sqlite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    const QString integer = sqlite ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    const bool ok = query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS source_answers ("
                                              "key TEXT NOT NULL, provider TEXT NOT NULL, artist TEXT NOT NULL,"
                                              "fetched %1 NOT NULL, popularity %2 NOT NULL, artists TEXT NOT NULL,"
                                              "PRIMARY KEY (key, provider))").arg(integer, real))
        && query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS source_answers_by_age ON source_answers (fetched)"))
        // The next turn of each upstream, in milliseconds of the database's clock.
        && (sqlite || query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS upstream_turns ("
                                                "upstream TEXT PRIMARY KEY, next_ms BIGINT NOT NULL)")));
    if (!ok)
        return false;
    if (version < schemaVersion) {
        query.prepare(QStringLiteral("INSERT INTO cache_schema (version) VALUES (?)"));
        query.addBindValue(schemaVersion);
        if (!query.exec())
            return false;
        query.exec(QStringLiteral("DELETE FROM cache_schema WHERE version < %1").arg(schemaVersion));
    }
    return true;
}

bool AnswerCache::prepareStatements()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    m_reprepare = false;
    if (m_engine == Engine::PostgreSQL) {
        QSqlQuery session(db);
        // "already exists" notices of a schema made before are no news.
        session.exec(QStringLiteral("SET client_min_messages = warning"));
        // A cache: after a crash of the server the last answers stored may be gone, never the
        // database; no wait for a flush to disk on every answer stored.
        session.exec(QStringLiteral("SET synchronous_commit = off"));
        session.exec(QStringLiteral("SET statement_timeout = %1").arg(statementTimeoutMs));
    }
    m_findQuery = std::make_unique<QSqlQuery>(db);
    m_findQuery->setForwardOnly(true);
    m_storeQuery = std::make_unique<QSqlQuery>(db);
    const QString store = m_engine == Engine::SQLite
        ? QStringLiteral("INSERT OR REPLACE INTO source_answers (key, artist, provider, fetched, popularity, artists)"
                         " VALUES (?, ?, ?, ?, ?, ?)")
        : QStringLiteral("INSERT INTO source_answers (key, artist, provider, fetched, popularity, artists)"
                         " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (key, provider) DO UPDATE SET artist = EXCLUDED.artist,"
                         " fetched = EXCLUDED.fetched, popularity = EXCLUDED.popularity, artists = EXCLUDED.artists");
    if (!m_findQuery->prepare(QStringLiteral("SELECT artist, provider, fetched, popularity, artists FROM source_answers"
                                             " WHERE key = ? ORDER BY fetched DESC, provider"))
        || !m_storeQuery->prepare(store)) {
        m_findQuery.reset();
        m_storeQuery.reset();
        m_reprepare = m_engine == Engine::PostgreSQL; // tried again at the next use
        return false;
    }
    return true;
}

// A file written before answers were kept per source holds one row per artist in `answers`:
// each row becomes its provider's row, once, and the old table goes.
bool AnswerCache::adoptOlderAnswers(QSqlQuery& query)
{
    if (!query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'answers'")))
        return false;
    if (!query.next())
        return true;
    query.finish();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.transaction();
    const bool moved = query.exec(QStringLiteral("INSERT OR IGNORE INTO source_answers (key, provider, artist, fetched, popularity, artists)"
                                                 " SELECT key, provider, artist, fetched, popularity, artists FROM answers"))
        && query.exec(QStringLiteral("DROP TABLE answers"));
    if (!moved) {
        qCWarning(lcServiceCache).noquote() << "cannot take over the answers of an older cache file:" << query.lastError().text();
        db.rollback();
        return true; // the older rows stay where they were; new answers are kept all the same
    }
    return db.commit();
}

bool AnswerCache::usable() const
{
    if (m_engine == Engine::SQLite)
        return bool(m_findQuery);
    if (!m_broken) {
        if (m_reprepare)
            const_cast<AnswerCache*>(this)->prepareStatements();
        return bool(m_findQuery);
    }
    if (m_sinceReconnect.isValid() && m_sinceReconnect.elapsed() < m_reconnectWaitMs)
        return false;
    m_sinceReconnect.start();
    auto* self = const_cast<AnswerCache*>(this);
    self->m_findQuery.reset();
    self->m_storeQuery.reset();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    db.close();
    if (!db.open() || !self->prepareStatements()) {
        db.close();
        m_reconnectWaitMs = std::min(2 * m_reconnectWaitMs, longestReconnectIntervalMs);
        return false;
    }
    qCInfo(lcServiceCache).noquote() << "connected to the cache database again";
    m_broken = false;
    m_reconnectWaitMs = reconnectIntervalMs;
    self->m_rowsAtMost = -1;
    return true;
}

// A query failed: when the connection itself is gone (the server restarted, the network
// dropped), the next use makes a new one.
void AnswerCache::noteFailure(const QSqlQuery& query) const
{
    if (m_engine != Engine::PostgreSQL || m_broken)
        return;
    // A statement prepared on tables changed since is made again before the next use.
    m_reprepare = true;
    const QSqlError error = query.lastError();
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // libpq reports a lost server as a statement error; the connection status tells.
    QSqlQuery probe(db);
    if (error.type() == QSqlError::ConnectionError || !db.isOpen() || !probe.exec(QStringLiteral("SELECT 1"))) {
        qCWarning(lcServiceCache).noquote() << "lost the connection to the cache database:" << error.text().trimmed();
        m_broken = true;
        m_sinceReconnect.start();
    }
}

QList<AnswerCache::Entry> AnswerCache::findAll(const QString& artist) const
{
    QList<Entry> entries;
    if (!usable())
        return entries; // not even a cache in memory could be opened, or the database is away
    QSqlQuery& query = *m_findQuery;
    query.bindValue(0, foldArtistName(artist));
    if (!query.exec()) {
        noteFailure(query);
        query.finish();
        return entries;
    }
    while (query.next()) {
        // An unreadable row is as good as absent: the next answer of its provider replaces it.
        if (const auto artists = decode(query.value(4).toByteArray()))
            entries.append(Entry{query.value(0).toString(), query.value(1).toString(),
                                 QDateTime::fromSecsSinceEpoch(query.value(2).toLongLong(), Qt::UTC), query.value(3).toDouble(), *artists});
    }
    query.finish(); // ends the read, so writers never wait for it
    return entries;
}

std::optional<AnswerCache::Entry> AnswerCache::find(const QString& artist) const
{
    const QList<Entry> entries = findAll(artist);
    return entries.isEmpty() ? std::nullopt : std::optional<Entry>(entries.first());
}

void AnswerCache::store(const Entry& entry)
{
    if (!usable()) { // not even a cache in memory could be opened, or the database is away
        if (!m_storeFailing)
            qCWarning(lcServiceCache).noquote() << "cannot store answers in the cache:"
                                                << (m_broken ? "the database cannot be reached" : "it could not be opened");
        m_storeFailing = true;
        return;
    }
    QSqlQuery& query = *m_storeQuery;
    query.bindValue(0, foldArtistName(entry.artist));
    query.bindValue(1, entry.artist);
    query.bindValue(2, entry.provider);
    query.bindValue(3, entry.fetched.toSecsSinceEpoch());
    query.bindValue(4, entry.popularity);
    const QByteArray encoded = encode(entry.artists);
    query.bindValue(5, QString::fromUtf8(encoded));
    const bool stored = query.exec();
    const QString error = stored ? QString() : query.lastError().text();
    if (!stored)
        noteFailure(query);
    query.finish();
    if (!stored && !m_storeFailing)
        qCWarning(lcServiceCache).noquote() << "cannot store answers in the cache:" << error;
    else if (stored && m_storeFailing)
        qCInfo(lcServiceCache).noquote() << "the cache stores answers again";
    m_storeFailing = !stored;
    if (!stored)
        return;
    // What the limits count of this row: its stored list and name, in bytes.
    m_bytesAtMost += encoded.size() + entry.artist.toUtf8().size();
    if (m_rowsAtMost < 0 || ++m_rowsAtMost > m_limits.maxRows || m_bytesAtMost > m_limits.maxBytes
        || ++m_storesSinceCount >= recountEvery)
        trim();
}

qint64 AnswerCache::rowCount() const
{
    if (!usable())
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM source_answers")) && query.next() ? query.value(0).toLongLong() : 0;
}

// Removes the oldest rows until both limits hold.
void AnswerCache::trim()
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.exec(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(%1), 0) FROM source_answers").arg(rowBytes(m_engine)))
        || !query.next())
        return;
    m_storesSinceCount = 0;
    const qint64 rows = query.value(0).toLongLong();
    const double bytes = query.value(1).toDouble();
    if (rows <= m_limits.maxRows && bytes <= double(m_limits.maxBytes)) {
        m_rowsAtMost = rows;
        m_bytesAtMost = qint64(bytes);
        return;
    }
    m_rowsAtMost = -1; // counted again at the next store
    query.finish();
    // Newest first, each row with the count and bytes of the rows up to it: every row past
    // either limit goes.
    query.prepare(QStringLiteral(
        "DELETE FROM source_answers WHERE (key, provider) IN (SELECT key, provider FROM ("
        " SELECT key, provider, ROW_NUMBER() OVER newest AS n, SUM(%1) OVER newest AS bytes"
        " FROM source_answers WINDOW newest AS (ORDER BY fetched DESC, key DESC, provider DESC)) AS ranked"
        " WHERE n > ? OR bytes > ?)").arg(rowBytes(m_engine)));
    query.addBindValue(m_limits.maxRows);
    query.addBindValue(m_limits.maxBytes);
    if (!query.exec())
        qCWarning(lcServiceCache).noquote() << "cannot trim the cache:" << query.lastError().text();
}

bool AnswerCache::tryClaim(const QString& key)
{
    if (m_engine == Engine::SQLite || !usable())
        return true;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT pg_try_advisory_lock(%1, hashtext(?))").arg(claimLockClass));
    query.addBindValue(key);
    if (!query.exec() || !query.next()) {
        noteFailure(query);
        return true;
    }
    return query.value(0).toBool();
}

void AnswerCache::releaseClaim(const QString& key)
{
    if (m_engine == Engine::SQLite || m_broken)
        return; // a broken connection took its locks with it
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT pg_advisory_unlock(%1, hashtext(?))").arg(claimLockClass));
    query.addBindValue(key);
    if (!query.exec())
        noteFailure(query);
}

namespace {
// Now on the database's clock, in milliseconds: every process, on whichever machine, counts
// turns on the same clock.
const QString nowMs = QStringLiteral("CAST(EXTRACT(EPOCH FROM clock_timestamp()) * 1000 AS BIGINT)");
} // namespace

std::optional<qint64> AnswerCache::takeTurn(const QString& upstream, qint64 intervalMs)
{
    if (m_engine == Engine::SQLite || !usable())
        return std::nullopt;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!m_upstreamsKnown.contains(upstream)) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO upstream_turns (upstream, next_ms) VALUES (?, 0) ON CONFLICT (upstream) DO NOTHING"));
        insert.addBindValue(upstream);
        if (!insert.exec()) {
            noteFailure(insert);
            return std::nullopt;
        }
        m_upstreamsKnown.insert(upstream);
    }
    // The turn is taken when it has come: the next one is an interval from now. Of processes
    // trying at once, the row lock lets one through; the others read when it comes (at least
    // a millisecond on, so they try again rather than all going ahead).
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "WITH now AS (SELECT %1 AS ms),"
        " taken AS (UPDATE upstream_turns SET next_ms = (SELECT ms FROM now) + ?"
        "  WHERE upstream = ? AND next_ms <= (SELECT ms FROM now) RETURNING 0 AS wait)"
        " SELECT wait FROM taken"
        " UNION ALL SELECT GREATEST(next_ms - (SELECT ms FROM now), 1) FROM upstream_turns"
        "  WHERE upstream = ? AND NOT EXISTS (SELECT 1 FROM taken)").arg(nowMs));
    query.addBindValue(intervalMs);
    query.addBindValue(upstream);
    query.addBindValue(upstream);
    if (!query.exec() || !query.next()) {
        noteFailure(query);
        m_upstreamsKnown.clear(); // the table may have been made again
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

bool AnswerCache::holdOff(const QString& upstream, qint64 ms)
{
    if (m_engine == Engine::SQLite || !usable())
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO upstream_turns AS t (upstream, next_ms) VALUES (?, %1 + ?)"
                                 " ON CONFLICT (upstream) DO UPDATE SET next_ms = GREATEST(t.next_ms, EXCLUDED.next_ms)").arg(nowMs));
    query.addBindValue(upstream);
    query.addBindValue(ms);
    if (!query.exec()) {
        noteFailure(query);
        return false;
    }
    return true;
}
