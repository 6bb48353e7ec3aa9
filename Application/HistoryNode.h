// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// "Your Recommendations": every answer any lookup receives is folded into the ranking
// (`HistoryRanking`), and the forty best are shown as rows, the three best names as the
// entry's second line. The ranking is stored under "HistoricalCorrelations" at quit and read
// back at the next start; storing merges what this run received with what is stored then.

#include "Application/Correlation.h"
#include "Application/CorrelationNode.h"
#include "Application/HistoryRanking.h"

#include <memory>
#include <vector>

class HistoryNode : public CorrelationContainerNode {
public:
    static constexpr std::size_t shownRows = 40;
    static constexpr std::size_t summaryNames = 3;
    static constexpr std::size_t storedRecords = HistoryRanking::storedRecords;

    // The one history of the process, made at first request.
    static std::shared_ptr<HistoryNode> instance();

    // Schedules the loading of the stored ranking, at the next turn of the event loop.
    void init() override;
    void scheduleLoad();
    // A caption with this node's own primary text.
    void addHeaderNodes() override;
    QString captionText() const override { return primaryString(); }

    // Sums the ratings into the ranking, empties the columns from the third on and rebuilds
    // the rows. An empty list still rebuilds.
    void addCorrelations(const std::vector<Correlation>& correlations);
    // The forty best as rows, and the three best names as the second line.
    void createNodes();
    // The second line again: the three best names, leaving out artists the user knows while
    // "Hide Artists I Know" is on, so the line never names a row the column hides.
    void updateSummary();
    void loadDefaults();
    // Adds what this run received to the stored ranking; when nothing was received, the stored
    // ranking already holds everything and is left as it is.
    void saveDefaults();
    // Forgets every record; neither rebuilds the rows nor writes the store.
    void resetHistory();

    const HistoryRanking& ranking() const { return m_ranking; }
    // The ranking, highest total first.
    std::vector<HistoricalCorrelation> historicalCorrelations() const { return m_ranking.historicalCorrelations(); }
    std::size_t historicalCorrelationCount() const { return m_ranking.historicalCorrelationCount(); }
    const HistoricalCorrelation* historicalCorrelationNamed(const QString& name) const
    {
        return m_ranking.historicalCorrelationNamed(name);
    }

private:
    // Empties the columns from the third on and rebuilds the rows.
    void rebuild();

    HistoryRanking m_ranking;
    bool m_loadScheduled = false;
};
