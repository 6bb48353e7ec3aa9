// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/LibraryMarks.h"

#include "Library/LibraryIndex.h"
#include "Platform/UserDefaults.h"

#include <QStandardPaths>

#include <optional>

namespace LibraryMarks {

namespace {
// The hiding toggle, cached after the first read or the first set. While empty, the next call to
// `hidesKnownArtists` reads the defaults store, so the store is read at most once per run.
std::optional<bool> hiding;
}

int trackCount(const QString& artist)
{
    // Without a shared index (in tests, or with no folder) the answer falls back to 0.
    const LibraryIndex* index = LibraryIndex::shared();
    return index ? index->trackCount(artist) : 0;
}

bool isKnown(const QString& artist)
{
    const LibraryIndex* index = LibraryIndex::shared();
    return index && index->isKnown(artist);
}

bool hidesKnownArtists()
{
    // First use only. A missing or non-boolean stored value reads as false.
    if (!hiding)
        hiding = UserDefaults::standardUserDefaults().objectForKey(QLatin1String(hideKnownArtistsKey)).toBool();
    return *hiding;
}

void setHidesKnownArtists(bool hide)
{
    // The cache is set before storing, so a later `hidesKnownArtists` returns this value and never
    // the old stored one.
    hiding = hide;
    UserDefaults::standardUserDefaults().setObjectForKey(hide, QLatin1String(hideKnownArtistsKey));
}

QStringList musicFolders()
{
    // A stored list wins even when it is empty, which means the user wants no folders. Entries
    // that are not non-empty text are dropped.
    if (const std::optional<QVariantList> stored = UserDefaults::standardUserDefaults().arrayForKey(QLatin1String(musicFoldersKey))) {
        QStringList folders;
        for (const QVariant& folder : *stored) {
            if (folder.typeId() == QMetaType::QString && !folder.toString().isEmpty())
                folders.append(folder.toString());
        }
        return folders;
    }
    // With no stored list at all, the platform's writable music location is used, or no folder
    // when that location is empty.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return music.isEmpty() ? QStringList() : QStringList{music};
}

void setMusicFolders(const QStringList& folders)
{
    QVariantList stored;
    for (const QString& folder : folders)
        stored.append(folder);
    UserDefaults::standardUserDefaults().setObjectForKey(stored, QLatin1String(musicFoldersKey));
}

} // namespace LibraryMarks
