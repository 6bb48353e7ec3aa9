// SPDX-License-Identifier: GPL-3.0-or-later
#include "IndexFile.h"

#include "Library/LibraryScanner.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// Schema first, through the scanner, then every row through a separate SQLite connection in one
// transaction; answers the path unchanged.
QString writeIndexFile(const QString& path, int tracks, const std::function<QString(int)>& artistOf)
{
    {
        // The scanner lives only in this block, so it is destroyed before the second connection
        // opens the same file.
        LibraryScanner scanner(path);
        scanner.open(); // the tables, as the app makes them
    }
    // The path in the name keeps connections for different index files apart.
    const QString connection = QStringLiteral("bench-index-") + path;
    {
        // db and q live in this block so that no handle is left when removeDatabase runs below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tracks (path, size, mtime, readable, artist, album_artist, album, title, disc, track, seconds)"
                                 " VALUES (?, 1000, 1, 1, ?, ?, ?, ?, 1, ?, 200)"));
        for (int i = 0; i < tracks; ++i) {
            const QString artist = artistOf(i);
            // For example, i = 123 gives 123 / 10 % 10 = 2, "Album 2", and track 123 % 10 + 1 = 4.
            const QString album = QStringLiteral("Album %1").arg(i / 10 % 10);
            q.addBindValue(QStringLiteral("/home/user/Music/%1/%2/%3 - Title of the track %3.flac").arg(artist, album).arg(i));
            q.addBindValue(artist);
            q.addBindValue(artist);
            q.addBindValue(album);
            q.addBindValue(QStringLiteral("Title of the track %1").arg(i));
            q.addBindValue(i % 10 + 1);
            q.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return path;
}
