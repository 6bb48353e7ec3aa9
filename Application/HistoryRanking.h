// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The recommendation ranking, without rows or storage: every rating received is summed per
// exact name (letter case matters), and the records are kept ranked by their totals, highest
// first. Equal totals keep a fixed order: the record seen first comes first.
//
// Its stored form is a JSON array of {"Name": text, "Rating": number} in ranking order. Storing
// merges: what this ranking received since it was loaded is added to the stored array as it
// stands now, so a second instance (or any other writer) that stored meanwhile loses nothing,
// and only the `storedRecords` best are kept.

#include "Application/Correlation.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

class HistoryRanking {
public:
    // Beyond this many, a stored ranking would only slow the start; the weakest make room.
    static constexpr std::size_t storedRecords = 20000;

    // Sums the ratings into the ranking and puts it back in order. They also count as received:
    // storing adds them to what is stored.
    void addCorrelations(const std::vector<Correlation>& correlations);
    // Folds a stored ranking in (its `storedRecords` best elements, ratings made finite, an
    // element without a text "Name" skipped, a name stored twice summed); nothing counts as
    // received.
    void loadStored(const QJsonArray& stored);
    // The array to store in place of `storedNow`: it with every rating received since the last
    // `markStored`, in ranking order, the `storedRecords` best. Elements that did not change are
    // the very elements of `storedNow`.
    QJsonArray mergedWithStored(const QJsonArray& storedNow) const;
    // Whether anything was received since loading or the last `markStored`: when not, the
    // stored ranking already holds everything this one would add.
    bool hasReceived() const { return !m_received.empty(); }
    // What was received is now part of the stored ranking; a later store must not add it again.
    void markStored();
    // Forgets every record and everything received.
    void resetHistory();

    // The ranking, highest total first.
    std::size_t historicalCorrelationCount() const { return m_ranking.size(); }
    const HistoricalCorrelation& historicalCorrelationAt(std::size_t index) const { return m_ranking[index]->correlation; }
    std::vector<HistoricalCorrelation> historicalCorrelations() const;
    const HistoricalCorrelation* historicalCorrelationNamed(const QString& name) const;

    // The records of a stored array that a ranking takes in: its `storedRecords` best elements
    // that have a text "Name", ratings made finite, in stored order.
    static std::vector<Correlation> storedCorrelations(const QJsonArray& stored);
    // One stored element {"Name": name, "Rating": rating}; the rating is written as the shortest
    // decimal that reads back as the same single-precision number.
    static QJsonObject storedElement(const QString& name, float rating);

private:
    struct Record {
        HistoricalCorrelation correlation;
        quint64 serial = 0; // a fixed order among equal totals: the earlier-seen record first
        bool changed = false;
    };
    static bool ranksBefore(const Record& a, const Record& b);
    void fold(const std::vector<Correlation>& correlations);
    // Puts the records that moved back in order: those at the old positions, whose totals
    // changed, and the new ones; or sorts the whole list when many changed.
    void rerank(std::vector<std::size_t> oldPositions, std::vector<std::unique_ptr<Record>> added, bool fullSort);

    std::vector<std::unique_ptr<Record>> m_ranking;
    QHash<QString, Record*> m_nameToHistoricalCorrelation;
    quint64 m_nextSerial = 0;
    // The ratings received since loading, per name and in first-received order: what storing
    // adds to the stored ranking.
    std::vector<Correlation> m_received;
    QHash<QString, std::size_t> m_receivedIndex;
};
