// SPDX-License-Identifier: GPL-3.0-or-later
#include "Library/LibraryScanner.h"

#include "Library/ArtistNames.h"
#include "Library/LibraryLog.h"
#include "Library/TagReader.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <thread>
#include <utility>

namespace {

std::atomic<int> connectionSerial{0};

qint64 nanoseconds(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

struct FoundFile {
    QByteArray path;   // as the file system spells it; decoded only for the files read
    qint64 size;
    qint64 mtime;
};

// Walks one folder tree with readdir and one stat per file (the stat is what a re-scan needs
// anyway). Folder symlinks are followed, each folder (device, inode) once, so a link loop ends.
class FolderWalker {
public:
    FolderWalker(const std::atomic<bool>& cancel) : m_cancel(cancel) {}

    void walk(const QString& root)
    {
        std::vector<QByteArray> pending{QFile::encodeName(QDir::cleanPath(root))};
        while (!pending.empty() && !m_cancel.load(std::memory_order_relaxed)) {
            const QByteArray folder = std::move(pending.back());
            pending.pop_back();
            struct stat st;
            if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                unreadable.append(QFile::decodeName(folder));
                continue;
            }
            if (!m_visited.insert({st.st_dev, st.st_ino}).second)
                continue;
            DIR* dir = ::opendir(folder.constData());
            if (!dir) {
                unreadable.append(QFile::decodeName(folder));
                continue;
            }
            folders.append(QFile::decodeName(folder));
            const int dirFd = ::dirfd(dir);
            while (const dirent* entry = ::readdir(dir)) {
                const char* name = entry->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                // Hidden files and folders (".Trash", ".thumbnails") are not the user's music.
                if (name[0] == '.')
                    continue;
                const unsigned char type = entry->d_type;
                if (type == DT_DIR) {
                    pending.push_back(folder + '/' + name);
                    continue;
                }
                if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
                    continue;
                const bool audio = TagReader::hasAudioSuffix(name);
                if (type == DT_REG && !audio)
                    continue;
                struct stat fileStat;
                if (::fstatat(dirFd, name, &fileStat, 0) != 0)
                    continue; // gone meanwhile, or a dangling link
                if (S_ISDIR(fileStat.st_mode)) {
                    pending.push_back(folder + '/' + name);
                    continue;
                }
                if (!S_ISREG(fileStat.st_mode) || !audio)
                    continue;
                files.push_back({folder + '/' + name, qint64(fileStat.st_size), nanoseconds(fileStat)});
            }
            ::closedir(dir);
        }
    }

    std::vector<FoundFile> files;
    QStringList folders;
    QStringList unreadable;

private:
    const std::atomic<bool>& m_cancel;
    std::set<std::pair<dev_t, ino_t>> m_visited;
};

bool isUnder(const QString& path, const QString& folder)
{
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

} // namespace

LibraryScanner::LibraryScanner(const QString& databasePath)
    : m_databasePath(databasePath)
    , m_connection(QStringLiteral("corvale-library-%1").arg(connectionSerial.fetch_add(1)))
{
}

LibraryScanner::~LibraryScanner()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool LibraryScanner::hasNothingStored() const
{
    return !m_db.isOpen() && !QFileInfo::exists(m_databasePath);
}

bool LibraryScanner::open()
{
    if (m_db.isOpen())
        return true;
    QDir().mkpath(QFileInfo(m_databasePath).absolutePath());
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!m_db.isValid())
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(m_databasePath);
        // A reader (the GUI thread's tracksOf) waits for a write instead of failing.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (m_db.open() && createTables())
            return true;
        qCWarning(lcLibrary) << "library index unusable, moved aside:" << m_databasePath << m_db.lastError().text();
        m_db.close();
        moveAside();
    }
    return false;
}

void LibraryScanner::moveAside()
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmss"));
    QFile::rename(m_databasePath, m_databasePath + QStringLiteral(".broken-") + stamp);
    QFile::remove(m_databasePath + QStringLiteral("-wal"));
    QFile::remove(m_databasePath + QStringLiteral("-shm"));
}

bool LibraryScanner::createTables()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return false;
    const int version = q.value(0).toInt();
    if (version > schemaVersion) {
        // Written by a newer Corvale: open() moves it aside as it is, so going back to that
        // version finds its file, and a new one is made for this one.
        return false;
    }
    // WAL: the GUI thread reads while the worker writes; NORMAL is safe with WAL (a crash
    // loses at most the last transactions, never the file).
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The tracks are kept in path order without a row id: the path is the key a scan looks
    // up and writes by, and no second tree of paths is kept beside the table.
    const char* statements[] = {
        "CREATE TABLE IF NOT EXISTS tracks ("
        " path TEXT PRIMARY KEY NOT NULL,"
        " size INTEGER NOT NULL, mtime INTEGER NOT NULL,"
        " readable INTEGER NOT NULL,"
        " artist TEXT NOT NULL DEFAULT '', album_artist TEXT NOT NULL DEFAULT '',"
        " album TEXT NOT NULL DEFAULT '', title TEXT NOT NULL DEFAULT '',"
        " disc INTEGER NOT NULL DEFAULT 0, track INTEGER NOT NULL DEFAULT 0,"
        " seconds INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID",
        "CREATE INDEX IF NOT EXISTS tracks_by_artist ON tracks(artist, album_artist)",
        "CREATE TABLE IF NOT EXISTS plays ("
        " id INTEGER PRIMARY KEY,"
        " artist TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', album TEXT NOT NULL DEFAULT '',"
        " seconds_heard INTEGER NOT NULL DEFAULT 0, played_at INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS plays_by_artist ON plays(artist)",
    };
    for (const char* statement : statements) {
        if (!q.exec(QString::fromLatin1(statement)))
            return false;
    }
    if (version < schemaVersion && !q.exec(QStringLiteral("PRAGMA user_version=%1").arg(schemaVersion)))
        return false;
    // The file may still be garbage past its first page: reading a row finds most of that
    // (a broken file found later fails its queries, which are logged, and is never trusted).
    return q.exec(QStringLiteral("SELECT path FROM tracks LIMIT 1"));
}

void LibraryScanner::loadStamps()
{
    if (m_stampsLoaded)
        return;
    m_stamps.clear();
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // The paths as their UTF-8 bytes, the file system's spelling here, without a round trip
    // through UTF-16.
    if (q.exec(QStringLiteral("SELECT CAST(path AS BLOB), size, mtime FROM tracks"))) {
        m_stamps.reserve(q.size() > 0 ? q.size() : 1024);
        while (q.next())
            m_stamps.insert(q.value(0).toByteArray(), {q.value(1).toLongLong(), q.value(2).toLongLong()});
    }
    m_stampsLoaded = true;
}

LibraryScanner::ScanOutcome LibraryScanner::scan(const QStringList& folders, const std::atomic<bool>& cancel, const Progress& progress)
{
    ScanOutcome outcome;
    // The walk (the file system) and opening the index and reading its stored stamps go side
    // by side: at start, a re-scan of an unchanged library takes the longer of the two.
    FolderWalker walker(cancel);
    const auto walk = [&walker, &folders] {
        QStringList roots;
        for (const QString& folder : folders) {
            const QString root = QDir::cleanPath(QDir(folder).absolutePath());
            if (root.isEmpty() || roots.contains(root))
                continue;
            roots.append(root);
            walker.walk(root);
        }
    };
    bool opened = true;
    if (m_stampsLoaded) {
        walk();
    } else if (hasNothingStored()) {
        // Nothing stored yet: the file is made only once there is music to store in it, so a
        // user without music (or without a music folder) never loads SQLite at all.
        walk();
        if (walker.files.empty()) {
            outcome.folders = walker.folders;
            outcome.problems = walker.unreadable;
            outcome.cancelled = cancel.load();
            return outcome;
        }
        opened = open();
        if (opened)
            loadStamps();
    } else {
        std::thread walking(walk);
        opened = open();
        if (opened)
            loadStamps();
        walking.join();
    }
    if (!opened || !open())
        return outcome;
    outcome.folders = walker.folders;
    outcome.problems = walker.unreadable;
    outcome.seen = int(walker.files.size());
    if (cancel.load()) {
        outcome.cancelled = true;
        return outcome;
    }

    std::vector<const FoundFile*> toRead;
    const quint32 scan = ++m_scanSerial;
    for (const FoundFile& file : walker.files) {
        const auto stored = m_stamps.find(file.path);
        if (stored == m_stamps.end()) {
            toRead.push_back(&file);
            continue;
        }
        stored->seenInScan = scan;
        if (stored->size != file.size || stored->mtime != file.mtime)
            toRead.push_back(&file);
    }

    // In path order: the files of a folder one after another, and the rows go into the
    // index's path order, which SQLite appends far faster than scattered inserts.
    std::sort(toRead.begin(), toRead.end(), [](const FoundFile* a, const FoundFile* b) { return a->path < b->path; });
    const int total = int(toRead.size());
    if (progress)
        progress(0, total);
    QSqlQuery upsert(m_db);
    if (total > 0)
        upsert.prepare(QStringLiteral(
        "INSERT INTO tracks (path, size, mtime, readable, artist, album_artist, album, title, disc, track, seconds)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT(path) DO UPDATE SET size=excluded.size, mtime=excluded.mtime, readable=excluded.readable,"
        " artist=excluded.artist, album_artist=excluded.album_artist, album=excluded.album, title=excluded.title,"
        " disc=excluded.disc, track=excluded.track, seconds=excluded.seconds"));
    // A text never binds as NULL: an absent tag is an empty one.
    const auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
    // TagLib reads separate files on separate threads safely: the tags of a batch are read
    // by every core while this thread writes the batch before.
    const int readers = std::clamp(QThread::idealThreadCount(), 1, maxReaderThreads);
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    std::vector<LibraryTrack> tracks;
    std::vector<char> readable;
    for (int start = 0; start < total; start += filesPerTransaction) {
        if (cancel.load(std::memory_order_relaxed)) {
            outcome.cancelled = true;
            break;
        }
        const int end = std::min(total, start + filesPerTransaction);
        tracks.assign(size_t(end - start), LibraryTrack());
        readable.assign(size_t(end - start), 0);
        std::atomic<int> next{start};
        const auto readSome = [&] {
            for (int i = next.fetch_add(1); i < end; i = next.fetch_add(1)) {
                if (cancel.load(std::memory_order_relaxed))
                    return;
                readable[size_t(i - start)] = TagReader::readTrackAt(toRead[size_t(i)]->path, tracks[size_t(i - start)]) ? 1 : 0;
            }
        };
        std::vector<std::thread> helpers;
        for (int k = 1; k < readers && end - start > 1; ++k)
            helpers.emplace_back(readSome);
        readSome();
        for (std::thread& helper : helpers)
            helper.join();
        if (cancel.load(std::memory_order_relaxed)) {
            outcome.cancelled = true;
            break;
        }
        m_db.transaction();
        for (int i = start; i < end; ++i) {
            const FoundFile& file = *toRead[size_t(i)];
            const LibraryTrack& track = tracks[size_t(i - start)];
            // A broken file is stored too, unreadable, so the next scan does not read it again
            // until it changes. The size and time are the ones seen before reading: a file
            // rewritten meanwhile has another time by now and is read again next time.
            const QString path = QFile::decodeName(file.path);
            upsert.addBindValue(path);
            upsert.addBindValue(file.size);
            upsert.addBindValue(file.mtime);
            upsert.addBindValue(int(readable[size_t(i - start)]));
            upsert.addBindValue(text(track.artist));
            upsert.addBindValue(text(track.albumArtist));
            upsert.addBindValue(text(track.album));
            upsert.addBindValue(text(track.title));
            upsert.addBindValue(track.disc);
            upsert.addBindValue(track.track);
            upsert.addBindValue(track.seconds);
            if (upsert.exec())
                m_stamps.insert(file.path, {file.size, file.mtime, scan});
            else
                qCWarning(lcLibrary) << "library index: cannot store" << path << upsert.lastError().text();
            ++outcome.read;
        }
        m_db.commit();
        if (progress && sinceProgress.elapsed() >= 100) {
            progress(end, total);
            sinceProgress.restart();
        }
    }
    if (!outcome.cancelled) {
        // Dropped: stored files not seen, unless they lie under a folder that could not be
        // read (unmounted, no permission), whose files are kept until it can be read again.
        QList<QByteArray> gone;
        for (auto it = m_stamps.constBegin(); it != m_stamps.constEnd(); ++it) {
            if (it->seenInScan == scan)
                continue;
            const QString path = QFile::decodeName(it.key());
            const bool kept = std::any_of(outcome.problems.cbegin(), outcome.problems.cend(),
                [&path](const QString& folder) { return isUnder(path, folder); });
            if (!kept)
                gone.append(it.key());
        }
        QSqlQuery remove(m_db);
        if (!gone.isEmpty()) {
            remove.prepare(QStringLiteral("DELETE FROM tracks WHERE path = ?"));
            m_db.transaction();
        }
        for (const QByteArray& path : gone) {
            remove.addBindValue(QFile::decodeName(path));
            if (remove.exec()) {
                m_stamps.remove(path);
                ++outcome.dropped;
            }
        }
        if (!gone.isEmpty())
            m_db.commit();
    }
    if (progress)
        progress(outcome.read, total);
    return outcome;
}

std::shared_ptr<LibraryCounts> LibraryScanner::counts()
{
    auto counts = std::make_shared<LibraryCounts>();
    counts->playsIncluded = m_playsStored;
    if (hasNothingStored() || !open())
        return counts;
    struct Group {
        QString artist, albumArtist;
        int tracks = 0;
    };
    std::vector<Group> groups;
    QSet<QString> knownNames;
    {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT artist, album_artist, COUNT(*) FROM tracks WHERE readable = 1 GROUP BY artist, album_artist"));
        while (q.next()) {
            groups.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
            counts->trackCount += groups.back().tracks;
            if (!groups.back().albumArtist.isEmpty())
                knownNames.insert(ArtistNames::key(groups.back().albumArtist));
        }
        // A credit that is the one artist of a whole album is a name of its own, whatever it
        // holds ("Earth, Wind & Fire" without an album artist tag).
        q.exec(QStringLiteral("SELECT MIN(artist) FROM tracks WHERE readable = 1 AND album <> '' AND artist <> ''"
                              " GROUP BY album HAVING COUNT(DISTINCT artist) = 1 AND COUNT(*) >= 2"));
        while (q.next())
            knownNames.insert(ArtistNames::key(q.value(0).toString()));
    }
    const auto isKnown = [&knownNames](const QString& key) { return knownNames.contains(key); };
    for (const Group& group : groups) {
        QStringList keys = ArtistNames::creditedKeys(group.artist, isKnown);
        // The album artist counts whole.
        const QString albumKey = ArtistNames::key(group.albumArtist);
        if (!albumKey.isEmpty() && !keys.contains(albumKey))
            keys.append(albumKey);
        for (const QString& key : keys) {
            counts->tracksPerKey[key] += group.tracks;
            counts->pairsPerKey[key].append({group.artist, group.albumArtist});
        }
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT artist, COUNT(*) FROM plays GROUP BY artist"));
    while (q.next()) {
        for (const QString& key : ArtistNames::creditedKeys(q.value(0).toString(), isKnown))
            counts->playsPerKey[key] += q.value(1).toInt();
    }
    return counts;
}

void LibraryScanner::storePlay(const PlayRecord& play)
{
    ++m_playsStored;
    if (!open())
        return;
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO plays (artist, title, album, seconds_heard, played_at) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(play.artist);
    q.addBindValue(play.title.isNull() ? QStringLiteral("") : play.title);
    q.addBindValue(play.album.isNull() ? QStringLiteral("") : play.album);
    q.addBindValue(play.secondsHeard);
    q.addBindValue((play.playedAt.isValid() ? play.playedAt : QDateTime::currentDateTimeUtc()).toSecsSinceEpoch());
    if (!q.exec())
        qCWarning(lcLibrary) << "library index: cannot store a play" << q.lastError().text();
}

QList<LibraryTrack> LibraryScanner::tracksOfPairs(QSqlDatabase& db, const QList<std::pair<QString, QString>>& pairs, int limit)
{
    QList<LibraryTrack> tracks;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT path, artist, album_artist, album, title, disc, track, seconds FROM tracks"
                             " WHERE readable = 1 AND artist = ? AND album_artist = ?"));
    for (const auto& [artist, albumArtist] : pairs) {
        q.addBindValue(artist);
        q.addBindValue(albumArtist);
        if (!q.exec())
            continue;
        while (q.next()) {
            LibraryTrack t;
            t.path = q.value(0).toString();
            t.artist = q.value(1).toString();
            t.albumArtist = q.value(2).toString();
            t.album = q.value(3).toString();
            t.title = q.value(4).toString();
            t.disc = q.value(5).toInt();
            t.track = q.value(6).toInt();
            t.seconds = q.value(7).toInt();
            tracks.append(std::move(t));
        }
    }
    std::sort(tracks.begin(), tracks.end(), [](const LibraryTrack& a, const LibraryTrack& b) {
        // Most pairs share their album: only different albums pay for a collation.
        if (a.album != b.album) {
            const int byAlbum = QString::localeAwareCompare(a.album, b.album);
            if (byAlbum != 0)
                return byAlbum < 0;
        }
        if (a.disc != b.disc)
            return a.disc < b.disc;
        if (a.track != b.track)
            return a.track < b.track;
        return a.path < b.path;
    });
    if (limit >= 0 && tracks.size() > limit)
        tracks.resize(limit);
    return tracks;
}
