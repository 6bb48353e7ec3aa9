// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The index of the user's own music: the tags of every audio file under the music folders,
// kept in a SQLite file and read off the GUI thread, so the browser can tell the artists the
// user has from the ones new to them.
//
// Threads: the index lives on the GUI thread and answers every query from memory (a table of
// track counts per artist name key), except tracksOf, which reads the file. A worker thread
// of its own walks the folders, reads the tags with TagLib, writes the file and hands a new
// table of counts back; the GUI thread only swaps it in. Plays are counted in memory at once
// and written by the worker.
//
// Re-scans read only the files whose size or modification time changed and drop those gone;
// a folder that cannot be read (unmounted, no permission) keeps the tracks stored under it.
// While it runs, the index watches the folders (not the files) and re-reads them a moment
// after one changes.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QFileSystemWatcher;
class QThread;
class QTimer;
class LibraryScanner;

struct LibraryTrack {
    QString path;          // absolute file path
    QString artist;        // the track's artist tag as written
    QString albumArtist;
    QString album;
    QString title;
    int disc = 0;
    int track = 0;
    int seconds = 0;       // duration
};

struct PlayRecord {
    QString artist, title, album;
    int secondsHeard = 0;
    QDateTime playedAt;
};

// What the worker hands the GUI thread after loading or scanning: the counts per name key.
struct LibraryCounts {
    QHash<QString, int> tracksPerKey;   // artist name key → tracks crediting it
    QHash<QString, int> playsPerKey;    // artist name key → plays recorded
    // artist name key → the (artist, album artist) pairs of the tracks crediting it
    QHash<QString, QList<std::pair<QString, QString>>> pairsPerKey;
    int trackCount = 0;                 // readable tracks in the index
    int playsIncluded = 0;              // plays the worker had stored when it counted
};

class LibraryIndex : public QObject {
    Q_OBJECT
public:
    // An index over the SQLite file at `databasePath` (made when missing). Nothing is read
    // until load() or rescan().
    explicit LibraryIndex(const QString& databasePath, QObject* parent = nullptr);
    ~LibraryIndex() override;

    // The file the running user's index lives in: corvale/library.sqlite in the XDG data
    // location.
    static QString standardDatabasePath();
    // The index the window's rows ask; null when none is set (then nothing is marked).
    static LibraryIndex* shared();
    static void setShared(LibraryIndex* index);

    // The folders scanned; the XDG music folder when the user has not chosen any.
    QStringList folders() const { return m_folders; }
    // Sets the folders and scans them (only what changed since the last scan is read).
    void setFolders(const QStringList& folders);

    // Reads the stored index in the worker; changed() follows when it is in.
    void load();
    // Scans the folders in the worker: new and changed files are read, vanished ones dropped.
    // A scan asked for while one runs starts again when that one ends.
    void rescan();
    // Stops a running scan at the next file; what was read so far stays.
    void cancelScan();
    bool isScanning() const { return m_scanning; }
    // Blocks until the worker has nothing left to do (tests, the benchmark and quitting).
    void waitForIdle();

    // Tracks credited to the artist (same name folding as the browser's type-ahead plus the
    // variants of the issue), 0 when none. Fast: called while drawing rows.
    int trackCount(const QString &artist) const;
    // The artist's tracks in album, disc, track order; at most `limit` when limit >= 0.
    QList<LibraryTrack> tracksOf(const QString &artist, int limit = -1) const;
    // Stores one heard play in the index (table `plays`) and updates the counts.
    void recordPlay(const PlayRecord &play);
    int playCount(const QString &artist) const;
    // trackCount(artist) > 0 || playCount(artist) >= 3
    bool isKnown(const QString &artist) const;
    // Readable tracks in the index.
    int totalTracks() const { return m_counts ? m_counts->trackCount : 0; }

    // The folders being watched for changes (a test looks).
    QStringList watchedFolders() const;

    // Plays that make an artist known without a track of theirs.
    static constexpr int playsToKnow = 3;
    // Changes to a folder wait this long, so a copy of many files is read once.
    static constexpr int rescanDelayMs = 1500;

Q_SIGNALS:
    void changed();   // the owned or known set changed: scan done, folder re-read, play recorded
    // A scan reads `done` of `total` files that are new or changed.
    void scanProgress(int done, int total);
    void scanStarted();
    void scanFinished();
    // One quiet line for the user when the folders give nothing: none set, missing, unreadable.
    void folderProblem(const QString& text);

private:
    void adoptCounts(std::shared_ptr<const LibraryCounts> counts);
    void watchFolders(const QStringList& folders);
    void startScan();
    void post(std::function<void()> job);
    QStringList playKeys(const QString& artist) const;

    QString m_databasePath;
    QStringList m_folders;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr;                 // lives in m_thread; work is posted to it
    std::shared_ptr<LibraryScanner> m_scanner;   // used in m_thread only
    int m_pendingWork = 0;                       // posted jobs whose answer has not come back
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_rescanTimer = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::shared_ptr<const LibraryCounts> m_counts;
    // The keys of each play recorded but not yet in the counts, oldest first.
    QList<QStringList> m_pendingPlayKeys;
    QHash<QString, int> m_pendingPlaysPerKey;
    int m_playsAcknowledged = 0;
    bool m_scanning = false;
    bool m_scanAgain = false;
    mutable QString m_readerConnection;
};
