// SPDX-License-Identifier: GPL-3.0-or-later
#include "Library/LibraryIndex.h"

#include "Library/ArtistNames.h"
#include "Library/LibraryLog.h"
#include "Library/LibraryScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

// Keeps a table of per-artist counts on the GUI thread and hands all file work to one worker
// thread, where the scanner is used. Every job goes through post(), which counts it in
// m_pendingWork; the job then queues an answer back to the index that lowers the count and usually
// adopts a fresh table through adoptCounts(). Scans are run one at a time, with at most one rerun
// queued behind them. Plays are counted in memory at once and then dropped from the pending
// tallies, oldest first, once a table shows that the worker has stored them.
Q_LOGGING_CATEGORY(lcLibrary, "corvale.library")

namespace {

LibraryIndex* sharedIndex = nullptr;
// Numbers the read-only connections so that each index gets a connection name of its own.
std::atomic<int> readerSerial{0};

// inotify allows a limited number of watches per user (8192 on many systems), shared with
// every other program; a library of more folders is still re-read on the next start.
constexpr int maxWatchedFolders = 4000;

} // namespace

LibraryIndex::LibraryIndex(const QString& databasePath, QObject* parent)
    : QObject(parent)
    , m_databasePath(databasePath)
    , m_thread(new QThread(this))
    , m_worker(new QObject)
    , m_scanner(std::make_shared<LibraryScanner>(databasePath))
    , m_rescanTimer(new QTimer(this))
    , m_cancel(std::make_shared<std::atomic<bool>>(false))
    , m_counts(std::make_shared<LibraryCounts>())
{
    m_thread->setObjectName(QStringLiteral("LibraryIndex"));
    // The worker is deleted on its own thread when that thread finishes; the index deletes the
    // thread itself.
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start(QThread::LowPriority);
    m_rescanTimer->setSingleShot(true);
    // Single-shot, so a burst of folder changes restarts the wait and leads to one rescan.
    m_rescanTimer->setInterval(rescanDelayMs);
    connect(m_rescanTimer, &QTimer::timeout, this, &LibraryIndex::rescan);
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty())
        m_folders = {music};
}

LibraryIndex::~LibraryIndex()
{
    if (sharedIndex == this)
        sharedIndex = nullptr;
    // Set before the scanner is released, so a scan already running stops at its next file instead
    // of holding up destruction.
    m_cancel->store(true);
    // The scanner's connection belongs to the worker thread: it is closed there, after the
    // jobs before it (a running scan stops at its next file).
    std::shared_ptr<LibraryScanner> scanner = std::move(m_scanner);
    // Blocking, so the lambda may capture `scanner` by reference; the last reference is dropped on
    // the worker thread only after every job queued before it has run.
    QMetaObject::invokeMethod(m_worker, [&scanner] { scanner.reset(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    if (!m_readerConnection.isEmpty()) {
        // The reader connection was made on the GUI thread by tracksOf, so it is closed and
        // removed here.
        QSqlDatabase::database(m_readerConnection, false).close();
        QSqlDatabase::removeDatabase(m_readerConnection);
    }
}

QString LibraryIndex::standardDatabasePath()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/corvale/library.sqlite");
}

LibraryIndex* LibraryIndex::shared()
{
    return sharedIndex;
}

void LibraryIndex::setShared(LibraryIndex* index)
{
    sharedIndex = index;
}

void LibraryIndex::post(std::function<void()> job)
{
    // Every posted job must queue back an answer that lowers this count, or waitForIdle never
    // returns.
    ++m_pendingWork;
    QMetaObject::invokeMethod(m_worker, std::move(job), Qt::QueuedConnection);
}

void LibraryIndex::setFolders(const QStringList& folders)
{
    m_folders = folders;
    rescan();
}

void LibraryIndex::load()
{
    std::shared_ptr<LibraryScanner> scanner = m_scanner;
    QPointer<LibraryIndex> self(this);
    post([scanner, self] {
        std::shared_ptr<const LibraryCounts> counts = scanner->counts();
        // The QPointer turns the answer into a no-op if the index has been destroyed in the
        // meantime.
        QMetaObject::invokeMethod(self, [self, counts] {
            if (!self)
                return;
            --self->m_pendingWork;
            self->adoptCounts(counts);
        }, Qt::QueuedConnection);
    });
}

void LibraryIndex::rescan()
{
    if (m_scanning) {
        // Any number of requests made during a scan collapse into a single rerun.
        m_scanAgain = true;
        return;
    }
    startScan();
}

void LibraryIndex::startScan()
{
    m_scanning = true;
    m_scanAgain = false;
    // Clears a cancelScan left over from an earlier scan; the folders are copied, so a later
    // setFolders does not change the scan that is running.
    m_cancel->store(false);
    Q_EMIT scanStarted();
    std::shared_ptr<LibraryScanner> scanner = m_scanner;
    std::shared_ptr<std::atomic<bool>> cancel = m_cancel;
    QPointer<LibraryIndex> self(this);
    const QStringList folders = m_folders;
    post([scanner, cancel, self, folders] {
        const auto progress = [self](int done, int total) {
            QMetaObject::invokeMethod(self, [self, done, total] {
                if (self)
                    Q_EMIT self->scanProgress(done, total);
            }, Qt::QueuedConnection);
        };
        const LibraryScanner::ScanOutcome outcome = scanner->scan(folders, *cancel, progress);
        std::shared_ptr<const LibraryCounts> counts = scanner->counts();
        QMetaObject::invokeMethod(self, [self, counts, outcome, folders] {
            if (!self)
                return;
            --self->m_pendingWork;
            self->m_scanning = false;
            // Only one line is shown: no folders at all; nothing seen but some folder unreadable
            // (the first one is named); or nothing seen, nothing unreadable and not cancelled. A
            // scan that saw any file reports nothing.
            if (folders.isEmpty())
                Q_EMIT self->folderProblem(QCoreApplication::translate("LibraryIndex", "No music folder is set."));
            else if (outcome.seen == 0 && !outcome.problems.isEmpty())
                Q_EMIT self->folderProblem(QCoreApplication::translate("LibraryIndex", "Cannot read your music folder %1.").arg(QDir::toNativeSeparators(outcome.problems.first())));
            else if (outcome.seen == 0 && !outcome.cancelled)
                Q_EMIT self->folderProblem(QCoreApplication::translate("LibraryIndex", "No music found in your music folders."));
            for (const QString& problem : outcome.problems)
                qCInfo(lcLibrary) << "library index: cannot read" << problem;
            // A cancelled scan may have walked only part of the folders, so the watches are left
            // as they are.
            if (!outcome.cancelled)
                self->watchFolders(outcome.folders);
            self->adoptCounts(counts);
            Q_EMIT self->scanFinished();
            // The rerun starts only after this scan's counts are adopted and scanFinished has gone
            // out.
            if (self->m_scanAgain)
                self->startScan();
        }, Qt::QueuedConnection);
    });
}

void LibraryIndex::cancelScan()
{
    // Also drops a rerun that is waiting, so the cancel is not undone when the current scan ends.
    m_scanAgain = false;
    m_cancel->store(true);
}

void LibraryIndex::waitForIdle()
{
    // A loop, because delivering an answer can post new work: a queued rerun starts its scan here.
    while (m_pendingWork > 0) {
        // Every job posted so far has ended once this returns; its answer is then queued here.
        QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
        // Delivers the answers queued to this object, which lower m_pendingWork.
        QCoreApplication::sendPostedEvents(this);
        QCoreApplication::processEvents();
    }
}

void LibraryIndex::watchFolders(const QStringList& folders)
{
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_rescanTimer->start(); });
    }
    const QStringList watched = m_watcher->directories();
    // Only the first maxWatchedFolders of the scanned folders are watched; the rest are picked up
    // on a later scan.
    QSet<QString> wanted(folders.cbegin(), folders.cbegin() + std::min<qsizetype>(folders.size(), maxWatchedFolders));
    // The roots are watched even when missing no longer: their parent is, so a folder that
    // comes back (mounted again) is noticed.
    for (const QString& root : m_folders) {
        const QString parent = QFileInfo(root).absolutePath();
        if (!QFileInfo::exists(root) && QFileInfo(parent).isDir())
            wanted.insert(parent);
    }
    // Watches are changed by difference, so folders already watched are not removed and added
    // again.
    QStringList drop;
    for (const QString& folder : watched) {
        if (!wanted.contains(folder))
            drop.append(folder);
    }
    if (!drop.isEmpty())
        m_watcher->removePaths(drop);
    QStringList add;
    for (const QString& folder : std::as_const(wanted)) {
        if (!watched.contains(folder))
            add.append(folder);
    }
    if (!add.isEmpty())
        m_watcher->addPaths(add);
}

QStringList LibraryIndex::watchedFolders() const
{
    return m_watcher ? m_watcher->directories() : QStringList();
}

void LibraryIndex::adoptCounts(std::shared_ptr<const LibraryCounts> counts)
{
    // The plays the worker had stored when it counted are in the new counts.
    while (m_playsAcknowledged < counts->playsIncluded && !m_pendingPlayKeys.isEmpty()) {
        for (const QString& key : m_pendingPlayKeys.takeFirst()) {
            if (--m_pendingPlaysPerKey[key] <= 0)
                m_pendingPlaysPerKey.remove(key);
        }
        ++m_playsAcknowledged;
    }
    // Set outright, so it matches the table even if the pending list ran out first.
    m_playsAcknowledged = counts->playsIncluded;
    m_counts = std::move(counts);
    Q_EMIT changed();
}

int LibraryIndex::trackCount(const QString& artist) const
{
    // An empty table answers 0 without folding the name.
    if (m_counts->tracksPerKey.isEmpty())
        return 0;
    return m_counts->tracksPerKey.value(ArtistNames::key(artist));
}

QList<LibraryTrack> LibraryIndex::tracksOf(const QString& artist, int limit) const
{
    const auto pairs = m_counts->pairsPerKey.constFind(ArtistNames::key(artist));
    // An unknown artist or a limit of 0 returns nothing without opening the file.
    if (pairs == m_counts->pairsPerKey.constEnd() || limit == 0)
        return {};
    if (m_readerConnection.isEmpty())
        m_readerConnection = QStringLiteral("corvale-library-reader-%1").arg(readerSerial.fetch_add(1));
    QSqlDatabase db = QSqlDatabase::database(m_readerConnection, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_readerConnection);
        db.setDatabaseName(m_databasePath);
        // Opened read-only; a busy timeout of 2000 ms lets a read wait while the worker is
        // writing.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    }
    // A file that cannot be opened gives an empty list; opening is tried again on the next call.
    if (!db.isOpen() && !db.open())
        return {};
    return LibraryScanner::tracksOfPairs(db, *pairs, limit);
}

QStringList LibraryIndex::playKeys(const QString& artist) const
{
    // A credit whose whole name has tracks in the library is not split into separate names.
    return ArtistNames::creditedKeys(artist, [this](const QString& key) { return m_counts->tracksPerKey.contains(key); });
}

void LibraryIndex::recordPlay(const PlayRecord& play)
{
    // A name that folds to an empty key is not recorded.
    if (ArtistNames::key(play.artist).isEmpty())
        return;
    const QStringList keys = playKeys(play.artist);
    // Appended in the order the jobs are posted, which is the order the worker stores them, so
    // adoptCounts can acknowledge plays oldest first.
    m_pendingPlayKeys.append(keys);
    for (const QString& key : keys)
        ++m_pendingPlaysPerKey[key];
    std::shared_ptr<LibraryScanner> scanner = m_scanner;
    QPointer<LibraryIndex> self(this);
    post([scanner, self, play] {
        scanner->storePlay(play);
        QMetaObject::invokeMethod(self, [self] {
            if (self)
                --self->m_pendingWork;
        }, Qt::QueuedConnection);
    });
    // Sent at once, since playCount already includes the pending tally.
    Q_EMIT changed();
}

int LibraryIndex::playCount(const QString& artist) const
{
    const QString key = ArtistNames::key(artist);
    if (key.isEmpty())
        return 0;
    // Stored plays plus those not yet in the table: 2 stored and 1 pending give 3.
    return m_counts->playsPerKey.value(key) + m_pendingPlaysPerKey.value(key);
}

bool LibraryIndex::isKnown(const QString& artist) const
{
    // For example, an artist with no tracks and 2 stored plays becomes known once a third is
    // recorded, before the worker has stored it.
    return trackCount(artist) > 0 || playCount(artist) >= playsToKnow;
}
