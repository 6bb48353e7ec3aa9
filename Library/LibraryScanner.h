// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The index's worker side: owns the SQLite connection, walks the folders, reads the tags and
// works out the counts per artist name key. Used from the index's worker thread only (a
// QSqlDatabase connection belongs to the thread that opened it); the benchmark and the tests
// may drive one on their own thread.

#include "Library/LibraryIndex.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class LibraryScanner {
public:
    explicit LibraryScanner(const QString& databasePath);
    ~LibraryScanner();
    LibraryScanner(const LibraryScanner&) = delete;
    LibraryScanner& operator=(const LibraryScanner&) = delete;

    // Opens (or makes) the file and its tables. A file SQLite cannot use is moved aside as
    // found ("library.sqlite.broken-<time>") and a new one made, so a scan can rebuild it.
    bool open();

    struct ScanOutcome {
        int seen = 0;        // audio files found
        int read = 0;        // files whose tags were read (new or changed)
        int dropped = 0;     // stored files gone
        bool cancelled = false;
        QStringList folders;     // every folder walked, for the watcher
        QStringList problems;    // folders missing or unreadable
    };
    using Progress = std::function<void(int done, int total)>;
    // Walks the folders and brings the stored tracks up to date. Files under a folder that
    // could not be read keep their rows; a cancelled scan keeps what it read and drops nothing.
    ScanOutcome scan(const QStringList& folders, const std::atomic<bool>& cancel, const Progress& progress);

    // No index file yet and none open: there is nothing to read, nor any need to make one.
    bool hasNothingStored() const;
    // The counts per name key of what is stored now.
    std::shared_ptr<LibraryCounts> counts();
    // Stores a play; playsStored() counts the plays stored by this scanner.
    void storePlay(const PlayRecord& play);
    int playsStored() const { return m_playsStored; }

    // The stored tracks of these (artist, album artist) pairs in album, disc, track order, at
    // most `limit` when limit >= 0; read through `db`, a connection of the calling thread.
    static QList<LibraryTrack> tracksOfPairs(QSqlDatabase& db, const QList<std::pair<QString, QString>>& pairs, int limit);

    static constexpr int schemaVersion = 1;
    // Rows written per transaction: large enough to make a first scan fast, small enough that
    // a crash or a cancel keeps most of what was read.
    static constexpr int filesPerTransaction = 500;
    // Threads reading tags at once: more than a desktop's cores only wait on the disk.
    static constexpr int maxReaderThreads = 4;

private:
    struct Stamp {
        qint64 size = 0;
        qint64 mtime = 0;   // nanoseconds
        quint32 seenInScan = 0;   // the last scan whose walk found the file
    };
    bool createTables();
    void moveAside();
    void loadStamps();

    QString m_databasePath;
    QString m_connection;
    QSqlDatabase m_db;
    bool m_stampsLoaded = false;
    QHash<QByteArray, Stamp> m_stamps;   // path (as the file system spells it) → what the file was when last read
    int m_playsStored = 0;
    quint32 m_scanSerial = 0;
};
