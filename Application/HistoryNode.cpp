// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/HistoryNode.h"

#include "Application/LibraryMarks.h"
#include "Platform/UserDefaults.h"
#include "RKKit/RKExtensions/Events.h"

#include <QTimer>

#include <algorithm>

namespace {
// Keeps the one process-wide ranking of recommended artists and shows its best rows. Lookups call
// addCorrelations, which sums the ratings and rebuilds the rows. The stored ranking is read one
// event-loop turn after init and folded in the same way. At quit, saveDefaults merges what this
// run received into what the store holds at that moment, then clears the received list. Reading
// and writing both use this key.
const QString historyKey = QStringLiteral("HistoricalCorrelations");
} // namespace

std::shared_ptr<HistoryNode> HistoryNode::instance()
{
    static const std::shared_ptr<HistoryNode> history = Node::node<HistoryNode>();
    return history;
}

void HistoryNode::init()
{
    CorrelationContainerNode::init();
    scheduleLoad();
    Events::listenForNotificationSelector(self<HistoryNode>(), ApplicationWillTerminateNotification, &HistoryNode::saveDefaults);
}

void HistoryNode::scheduleLoad()
{
    if (m_loadScheduled)
        return; // one load folds the stored ranking in once
    m_loadScheduled = true;
    std::weak_ptr<HistoryNode> weak = self<HistoryNode>();
    // The weak pointer lets the load be skipped if the history is gone when the timer fires.
    // Clearing the flag before loading lets a later scheduleLoad queue another load.
    QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
        if (auto history = weak.lock()) {
            history->m_loadScheduled = false;
            history->loadDefaults();
        }
    });
}

void HistoryNode::addHeaderNodes()
{
    addNode(Node::nodeWithPrimary<TitleNode>(captionText()));
}

void HistoryNode::addCorrelations(const std::vector<Correlation>& correlations)
{
    m_ranking.addCorrelations(correlations);
    rebuild();
}

void HistoryNode::rebuild()
{
    setRootNodeInBrowserColumn(nullptr, 2);
    removeAllNodes();
    createNodes();
}

void HistoryNode::createNodes()
{
    const std::size_t n = std::min(m_ranking.historicalCorrelationCount(), shownRows);
    std::vector<Correlation> shown;
    shown.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        shown.push_back(m_ranking.historicalCorrelationAt(i));
    setCorrelations(shown);

    updateSummary();
    updateBrowserTables();
}

void HistoryNode::updateSummary()
{
    const bool hiding = LibraryMarks::hidesKnownArtists();
    const std::size_t rows = std::min(m_ranking.historicalCorrelationCount(), shownRows);
    QStringList names;
    // Only the shown rows are walked, and the walk stops at three kept names. With the top two
    // artists known and hidden, the line names the third, fourth and fifth.
    for (std::size_t i = 0; i < rows && std::size_t(names.size()) < summaryNames; ++i) {
        const QString& name = m_ranking.historicalCorrelationAt(i).name;
        if (!hiding || !LibraryMarks::isKnown(name))
            names.append(name);
    }
    const QString summary = names.join(QStringLiteral(", "));
    // The line is set and redrawn only when its text differs.
    if (secondary() && secondaryString() == summary)
        return;
    setSecondary(summary);
    redrawInBrowser();
}

void HistoryNode::loadDefaults()
{
    m_ranking.loadStored(UserDefaults::standardUserDefaults().jsonArrayForKey(historyKey).value_or(QJsonArray()));
    rebuild();
}

void HistoryNode::saveDefaults()
{
    if (!m_ranking.hasReceived())
        return;
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.synchronize(); // read what is stored now, which another writer may have changed
    defaults.setJsonArrayForKey(m_ranking.mergedWithStored(defaults.jsonArrayForKey(historyKey).value_or(QJsonArray())), historyKey);
    // Clearing the received list after writing keeps a second save in the same run from adding the
    // same ratings again.
    m_ranking.markStored();
}

void HistoryNode::resetHistory()
{
    m_ranking.resetHistory();
}
