// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredState.h"

#include "Application/Correlation.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// Joins one to three words drawn from the fixed list, so the same generator state always gives the
// same name, and repeats are common.
QString artistName(QRandomGenerator& random)
{
    static const QStringList words{
        "Sigur", "Rós", "Motörhead", "Björk", "Mötley", "Crüe", "The", "Black", "Angels", "Velvet", "Underground", "Massive",
        "Attack", "坂本", "龍一", "東京", "事変", "久石", "譲", "椎名", "林檎", "Кино", "Ленинград", "Земфира", "Café", "Tacvba",
        "Los", "Ángeles", "Azules", "Jóhann", "Jóhannsson", "Ólafur", "Arnalds", "Zaz", "Françoise", "Hardy", "Dvořák", "Chopin",
        "Rammstein", "Die", "Ärzte", "Orchestra", "Quartet", "Ensemble", "of", "Sound", "Machine", "Nights", "Blue", "Ø"};
    const int count = 1 + int(random.bounded(3));
    QStringList picked;
    for (int i = 0; i < count; ++i)
        picked.append(words.at(int(random.bounded(qsizetype(words.size())))));
    return picked.join(QLatin1Char(' '));
}

} // namespace

// Removes any old file and writes a new one with `artists` history records, highest total first,
// and `lookups` saved names.
void writeStoredState(const QString& path, int artists, int lookups)
{
    QFile::remove(path);
    // The fixed seed makes each artist count give the same names and totals on every run.
    QRandomGenerator random(2026);
    QSet<QString> seen;
    std::vector<HistoricalCorrelation> history;
    history.reserve(std::size_t(artists));
    while (int(history.size()) < artists) {
        QString name = artistName(random);
        // On a repeat, the current record count is appended, e.g. "The Blue" becomes "The Blue
        // 12"; if that is taken too, the loop draws again.
        if (seen.contains(name))
            name += QStringLiteral(" %1").arg(history.size()); // rarer names: a band and its number
        if (seen.contains(name))
            continue;
        seen.insert(name);
        float total = 0;
        // One to five ratings from 0.0 to 99.9 are summed as floats, so a total lies between 0 and
        // 499.5.
        for (int answers = 1 + int(random.bounded(5)); answers > 0; --answers)
            total += float(random.bounded(1000)) / 10.0f; // the service's ratings: 0 to 100, one decimal
        history.emplace_back(name, total);
    }
    // The sort is stable, so equal totals keep the order they were drawn in.
    std::stable_sort(history.begin(), history.end(), [](const auto& a, const auto& b) { return a.rating > b.rating; });
    QVariantList array;
    for (const HistoricalCorrelation& record : history)
        array.append(record.dictionary());
    // The same saved lookups whatever the length of the history.
    QRandomGenerator lookupRandom(1989);
    // The index suffix keeps each saved name distinct, even when the drawn words repeat.
    QVariantList names;
    for (int i = 0; i < lookups; ++i)
        names.append(artistName(lookupRandom) + QStringLiteral(" %1").arg(i));

    UserDefaults defaults(path);
    // With no artists, the history key is left out rather than stored as an empty list.
    if (artists > 0)
        defaults.setObjectForKey(array, QStringLiteral("HistoricalCorrelations"));
    defaults.setObjectForKey(names, QStringLiteral("CorrelationLookupNodes"));
    defaults.synchronize();
}
