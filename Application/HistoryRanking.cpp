// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/HistoryRanking.h"

#include "Platform/TextNumbers.h"

#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {
const QString nameKey = QStringLiteral("Name");
const QString ratingKey = QStringLiteral("Rating");

// Undefined totals (a sum of opposite infinities) rank last, so the order stays a strict one.
float rankingKey(float rating)
{
    return std::isnan(rating) ? -std::numeric_limits<float>::infinity() : rating;
}

// Totals stop at the largest float instead of becoming infinite, which could not be stored.
float finiteRating(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return std::isnan(value) ? 0.0f : float(std::clamp(value, -largest, largest));
}

// Adds the rating to the list's record of that name, appending a record for a new name.
// Returns the record's index.
std::size_t addToSums(std::vector<Correlation>& sums, QHash<QString, std::size_t>& index, const QString& name, float rating)
{
    auto it = index.find(name);
    if (it == index.end()) {
        it = index.insert(name, sums.size());
        sums.push_back(Correlation{name, 0.0f, 0.0f});
    }
    Correlation& sum = sums[*it];
    sum.rating = finiteRating(double(sum.rating) + double(rating));
    return *it;
}

// A stored rating as read: a number, a text by its leading decimal number (an older writer),
// true as 1; anything else 0.
float storedRating(const QJsonValue& rating)
{
    switch (rating.type()) {
    case QJsonValue::Double:
        return finiteRating(rating.toDouble());
    case QJsonValue::String:
        return finiteRating(double(floatValue(rating.toString().toStdString())));
    case QJsonValue::Bool:
        return rating.toBool() ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

// A stored element the ranking takes in, and where it stands in the stored array.
struct StoredRecord {
    Correlation correlation;
    qsizetype element = 0;
};

// The elements with a text "Name", in stored order; beyond `storedRecords`, only the best,
// best first.
std::vector<StoredRecord> storedRecordsOf(const QJsonArray& stored)
{
    std::vector<StoredRecord> records;
    records.reserve(std::size_t(stored.size()));
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QJsonValue element = stored.at(i);
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        const QJsonValue name = object.value(nameKey);
        // An element without a name cannot be keyed; skip it rather than merge it under "".
        if (!name.isString())
            continue;
        records.push_back(StoredRecord{Correlation{name.toString(), storedRating(object.value(ratingKey)), 0.0f}, i});
    }
    if (records.size() > HistoryRanking::storedRecords) {
        std::stable_sort(records.begin(), records.end(), [](const StoredRecord& a, const StoredRecord& b) {
            return rankingKey(a.correlation.rating) > rankingKey(b.correlation.rating);
        });
        records.resize(HistoryRanking::storedRecords);
    }
    return records;
}

// The shortest decimal that reads back as the same float, as the double nearest to it: the
// writer then prints "0.1" for 0.1f, not the float's exact value 0.10000000149011612.
double storedNumber(float rating)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, rating);
    double number = 0;
    if (written.ec != std::errc() || std::from_chars(text, written.ptr, number).ec != std::errc() || float(number) != rating)
        return double(rating);
    return number;
}
} // namespace

bool HistoryRanking::ranksBefore(const Record& a, const Record& b)
{
    const float ra = rankingKey(a.correlation.rating);
    const float rb = rankingKey(b.correlation.rating);
    if (ra != rb)
        return ra > rb;
    return a.serial < b.serial;
}

void HistoryRanking::addCorrelations(const std::vector<Correlation>& correlations)
{
    for (const Correlation& received : correlations)
        addToSums(m_received, m_receivedIndex, received.name, received.rating);
    fold(correlations);
}

void HistoryRanking::loadStored(const QJsonArray& stored)
{
    const std::vector<Correlation> correlations = storedCorrelations(stored);
    m_nameToHistoricalCorrelation.reserve(qsizetype(m_ranking.size() + correlations.size()));
    m_ranking.reserve(m_ranking.size() + correlations.size());
    fold(correlations);
}

std::vector<Correlation> HistoryRanking::storedCorrelations(const QJsonArray& stored)
{
    std::vector<StoredRecord> records = storedRecordsOf(stored);
    std::vector<Correlation> correlations;
    correlations.reserve(records.size());
    for (StoredRecord& record : records)
        correlations.push_back(std::move(record.correlation));
    return correlations;
}

QJsonObject HistoryRanking::storedElement(const QString& name, float rating)
{
    return QJsonObject{{nameKey, name}, {ratingKey, storedNumber(rating)}};
}

QJsonArray HistoryRanking::mergedWithStored(const QJsonArray& storedNow) const
{
    // Each stored element is kept as it stands unless a name stored twice or a rating received
    // changed its total; only those are written anew.
    struct Merged {
        Correlation correlation;
        qsizetype element = -1; // the stored element it can be written as, when unchanged
    };
    std::vector<StoredRecord> stored = storedRecordsOf(storedNow);
    std::vector<Correlation> sums;
    sums.reserve(stored.size() + m_received.size());
    std::vector<qsizetype> elements;
    elements.reserve(stored.size() + m_received.size());
    QHash<QString, std::size_t> index;
    index.reserve(qsizetype(stored.size() + m_received.size()));
    for (StoredRecord& record : stored) {
        const std::size_t at = addToSums(sums, index, record.correlation.name, record.correlation.rating);
        if (at == elements.size())
            elements.push_back(record.element);
        else
            elements[at] = -1; // stored twice: one element with the sum
    }
    for (const Correlation& received : m_received) {
        const std::size_t at = addToSums(sums, index, received.name, received.rating);
        if (at == elements.size())
            elements.push_back(-1);
        else
            elements[at] = -1;
    }

    std::vector<std::size_t> order(sums.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&sums](std::size_t a, std::size_t b) { return rankingKey(sums[a].rating) > rankingKey(sums[b].rating); });
    if (order.size() > storedRecords)
        order.resize(storedRecords);

    QJsonArray merged;
    for (const std::size_t i : order)
        merged.append(elements[i] >= 0 ? storedNow.at(elements[i]) : QJsonValue(storedElement(sums[i].name, sums[i].rating)));
    return merged;
}

void HistoryRanking::markStored()
{
    m_received.clear();
    m_receivedIndex.clear();
}

void HistoryRanking::resetHistory()
{
    m_nameToHistoricalCorrelation.clear();
    m_ranking.clear();
    markStored();
}

void HistoryRanking::fold(const std::vector<Correlation>& correlations)
{
    // First find every record the answer touches, before any total changes: the ranking is
    // still in order, so where each known record stands can be found by a binary search.
    std::vector<Record*> changed;
    std::vector<Record*> slots; // the record of each received one, in order
    slots.reserve(correlations.size());
    std::vector<std::size_t> oldPositions;
    std::vector<std::unique_ptr<Record>> added;
    bool ordered = true;
    for (const Correlation& received : correlations) {
        Record*& slot = m_nameToHistoricalCorrelation[received.name];
        if (!slot) {
            auto record = std::make_unique<Record>();
            record->correlation = HistoricalCorrelation(received.name, 0.0f);
            record->serial = m_nextSerial++;
            slot = record.get();
            added.push_back(std::move(record));
        } else if (!slot->changed) {
            const auto at = std::lower_bound(m_ranking.begin(), m_ranking.end(), slot,
                                             [](const std::unique_ptr<Record>& r, const Record* s) { return ranksBefore(*r, *s); });
            ordered = ordered && at != m_ranking.end() && at->get() == slot;
            oldPositions.push_back(std::size_t(at - m_ranking.begin()));
        }
        if (!slot->changed) {
            slot->changed = true;
            changed.push_back(slot);
        }
        slots.push_back(slot);
    }
    const bool fullSort = !ordered || changed.size() * 8 > m_ranking.size() + added.size();
    for (std::size_t i = 0; i < correlations.size(); ++i)
        slots[i]->correlation.rating = finiteRating(double(slots[i]->correlation.rating) + double(correlations[i].rating));
    rerank(std::move(oldPositions), std::move(added), fullSort);
    for (Record* record : changed)
        record->changed = false;
}

// Only the records of the last answer moved: take them out, sort them, and put each back
// where a binary search over the rest, which is still in order, says it belongs. The records
// that did not move are only shifted along, never compared, so an answer costs a pass over
// the list's pointers rather than a visit to every record (or a full sort).
void HistoryRanking::rerank(std::vector<std::size_t> oldPositions, std::vector<std::unique_ptr<Record>> added, bool fullSort)
{
    if (fullSort) {
        for (auto& record : added)
            m_ranking.push_back(std::move(record));
        // A stored ranking loads in ranking order already: one pass finds that out.
        const auto before = [](const auto& a, const auto& b) { return ranksBefore(*a, *b); };
        if (!std::is_sorted(m_ranking.begin(), m_ranking.end(), before))
            std::sort(m_ranking.begin(), m_ranking.end(), before);
        return;
    }
    std::sort(oldPositions.begin(), oldPositions.end());
    std::vector<std::unique_ptr<Record>> moved = std::move(added);
    std::size_t kept = oldPositions.empty() ? m_ranking.size() : oldPositions.front();
    for (std::size_t p = 0; p < oldPositions.size(); ++p) {
        moved.push_back(std::move(m_ranking[oldPositions[p]]));
        const std::size_t end = p + 1 < oldPositions.size() ? oldPositions[p + 1] : m_ranking.size();
        for (std::size_t i = oldPositions[p] + 1; i < end; ++i)
            m_ranking[kept++] = std::move(m_ranking[i]);
    }
    m_ranking.resize(kept);
    if (moved.empty())
        return;
    std::sort(moved.begin(), moved.end(), [](const auto& a, const auto& b) { return ranksBefore(*a, *b); });
    std::vector<std::size_t> insertAt;
    insertAt.reserve(moved.size());
    for (const auto& record : moved)
        insertAt.push_back(std::size_t(std::lower_bound(m_ranking.begin(), m_ranking.end(), record.get(),
                                                        [](const std::unique_ptr<Record>& r, const Record* s) { return ranksBefore(*r, *s); })
                                       - m_ranking.begin()));
    // Merge from the back, so every record is shifted once.
    m_ranking.resize(kept + moved.size());
    std::size_t restEnd = kept;
    for (std::size_t j = moved.size(); j-- > 0;) {
        std::move_backward(m_ranking.begin() + std::ptrdiff_t(insertAt[j]), m_ranking.begin() + std::ptrdiff_t(restEnd),
                           m_ranking.begin() + std::ptrdiff_t(restEnd + j + 1));
        restEnd = insertAt[j];
        m_ranking[insertAt[j] + j] = std::move(moved[j]);
    }
}

std::vector<HistoricalCorrelation> HistoryRanking::historicalCorrelations() const
{
    std::vector<HistoricalCorrelation> list;
    list.reserve(m_ranking.size());
    for (const auto& record : m_ranking)
        list.push_back(record->correlation);
    return list;
}

const HistoricalCorrelation* HistoryRanking::historicalCorrelationNamed(const QString& name) const
{
    const Record* record = m_nameToHistoricalCorrelation.value(name);
    return record ? &record->correlation : nullptr;
}
