// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Service/SimilarArtistProvider.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QSqlQuery;

// Answers that worked, one per artist (by case-folded name) and provider, each with the time
// it was fetched: one source's outage or late answer never touches what the others said.
// Entries are kept past their freshness so they can still be served when their upstream
// fails. The store is bounded: past `maxRows` rows or `maxBytes` of stored answers, the
// oldest go first.
//
// Two engines keep the same tables: an SQLite file (the default, one process), or a
// PostgreSQL database named by a "postgresql://user@host:port/db" address, which any number
// of service processes share. On PostgreSQL the cache also coordinates them: an artist is
// claimed by the one process that asks upstream for it, and the turns of each upstream's
// rate limit are handed out by the database, so the limits hold for all processes together.
class AnswerCache {
public:
    enum class Engine { SQLite, PostgreSQL };

    struct Limits {
        qint64 maxRows = 20000;
        qint64 maxBytes = 64LL * 1024 * 1024;
    };

    struct Entry {
        QString artist;
        QString provider;
        QDateTime fetched;
        double popularity = 0;
        SimilarArtistList artists;
    };

    static constexpr qint64 keepDays = 365; // older entries are removed at start
    static constexpr int schemaVersion = 1; // of the tables this build reads and writes
    // After the database connection broke, a new one is tried at most this often, so an
    // outage costs each request one failed query, not one connection attempt; each attempt
    // that fails doubles the wait, up to the longest, as an attempt to a host that does not
    // answer holds the service for up to connectTimeoutSeconds.
    static constexpr int reconnectIntervalMs = 1000;
    static constexpr int longestReconnectIntervalMs = 30000;
    // A connection attempt to a database host that does not answer gives up after this long.
    static constexpr int connectTimeoutSeconds = 3;
    // A statement the database has not finished by then fails, so a stuck database holds up
    // the service no longer than this (a cache query takes milliseconds).
    static constexpr int statementTimeoutMs = 10000;

    // Opens (or creates) the file or connects to the database. If an SQLite file cannot be
    // used the cache lives in memory for this run; a database that cannot be used leaves
    // the cache unavailable (see openError()), so the service can refuse to start.
    explicit AnswerCache(const QString& location);
    AnswerCache(const QString& location, Limits limits);
    ~AnswerCache();
    AnswerCache(const AnswerCache&) = delete;
    AnswerCache& operator=(const AnswerCache&) = delete;

    // Whether the location names a PostgreSQL database rather than a file.
    static bool isDatabaseAddress(const QString& location);
    // The address without its password, for messages.
    static QString displayedLocation(const QString& location);

    Engine engine() const { return m_engine; }
    // Why the database could not be used at start; empty when it could.
    QString openError() const { return m_openError; }

    // Every provider's entry for the name, the most recently fetched first.
    QList<Entry> findAll(const QString& artist) const;
    // The most recently fetched entry for the name, of whichever provider.
    std::optional<Entry> find(const QString& artist) const;
    // Stores the entry, replacing one of the same name and provider. A failure is logged once, when the
    // cache starts failing, and once more when it works again; lookups go on either way.
    void store(const Entry& entry);
    qint64 rowCount() const;

    // Claims the right to ask upstream for a folded name among all processes sharing the
    // database: true when this process holds it now (always, on SQLite, and when the
    // database cannot be reached: then nobody can coordinate). A process that ends or
    // loses its connection lets its claims go.
    bool tryClaim(const QString& key);
    void releaseClaim(const QString& key);

    // The database's hand-out of an upstream's request turns: when the upstream's next turn
    // has come, takes it (the one after comes `intervalMs` from now) and answers 0; otherwise
    // answers how many milliseconds until it comes, when the caller tries again. None on
    // SQLite or when the database cannot be reached: the caller keeps turns itself.
    std::optional<qint64> takeTurn(const QString& upstream, qint64 intervalMs);
    // No turn of the upstream begins earlier than `ms` from now (the upstream asked us to slow down).
    bool holdOff(const QString& upstream, qint64 ms);

private:
    bool open();
    bool openSQLite(const QString& path);
    bool openPostgreSQL();
    bool createSchema(QSqlQuery& query);
    bool prepareStatements();
    bool adoptOlderAnswers(QSqlQuery& query);
    // On PostgreSQL: after a query failed, whether the connection is usable again (reconnecting
    // when it broke, at most every reconnectIntervalMs).
    bool usable() const;
    void noteFailure(const QSqlQuery& query) const;
    void trim();

    Engine m_engine = Engine::SQLite;
    QString m_location;
    QString m_connection;
    QString m_openError;
    // Prepared once: preparing a statement cost more than running it.
    std::unique_ptr<QSqlQuery> m_findQuery;
    std::unique_ptr<QSqlQuery> m_storeQuery;
    Limits m_limits;
    // Upper bounds of the rows and stored bytes in the file since they were last counted (-1:
    // not known): counting reads every row, so it is done only when a bound passes a limit,
    // after a trim, and every `recountEvery` stores in case another program writes the file.
    static constexpr int recountEvery = 256;
    qint64 m_rowsAtMost = -1;
    qint64 m_bytesAtMost = 0;
    int m_storesSinceCount = 0;
    bool m_storeFailing = false;
    // The PostgreSQL connection broke and has not been made again; when it was last tried.
    mutable bool m_broken = false;
    mutable bool m_reprepare = false;
    mutable QElapsedTimer m_sinceReconnect;
    mutable int m_reconnectWaitMs = reconnectIntervalMs;
    QSet<QString> m_upstreamsKnown; // whose row of turns exists
};
