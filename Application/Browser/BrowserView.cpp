// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/Browser/BrowserView.h"

#include "Application/Browser/MetaTableView.h"
#include "Application/Node.h"
#include "RKKit/RKColor.h"
#include "RKKit/RKExtensions/Events.h"
#include "RKKit/RKTableScrollView.h"

#include <QPainter>

#include <algorithm>

namespace {

MetaTableView* makeMetaTableView()
{
    return new MetaTableView;
}

} // namespace

MetaTableView* BrowserView::makeCVTableView()
{
    return new CVTableView;
}

BrowserView::BrowserView(QWidget* parent)
    : BrowserView(parent, &makeMetaTableView)
{
}

BrowserView::BrowserView(QWidget* parent, TableFactory tableClass)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    for (int i = 0; i < numberOfColumns; ++i)
        createColumn(tableClass);
    resizeSubviewsWithOldSize(QSize());
}

// The old root forgets this browser before the new root learns it, so only the shown root calls
// back into this browser. Passing the same node clears its link and then sets it again.
void BrowserView::setRoot(const std::shared_ptr<Node>& root)
{
    if (const auto old = rootNode())
        old->m_browserView = nullptr;
    if (root)
        root->m_browserView = this;
    // Showing the root in column 0 also empties columns 1 and 2.
    setRootNodeInColumn(root, 0);
    // Row 0 is the caption strip: a selection by call is made whatever the row allows.
    m_metaviews[0]->selectRowByExtendingSelection(0, false);
}

void BrowserView::addLookup(const QString&, bool) {}

bool BrowserView::canDeleteNode(const Node&) const
{
    return false;
}

void BrowserView::artistWasShown(const QString& name)
{
    Q_EMIT artistShown(name);
}

BrowserView::~BrowserView()
{
    Events::stopListening(this);
}

void BrowserView::createColumn(TableFactory tableClass)
{
    // Indexed by the number of columns made so far: the first call names its table "Lookups", the
    // second "Similar artists" and the third "Links".
    static const char* const names[numberOfColumns] = {
        QT_TRANSLATE_NOOP("BrowserView", "Lookups"),
        QT_TRANSLATE_NOOP("BrowserView", "Similar artists"),
        QT_TRANSLATE_NOOP("BrowserView", "Links"),
    };
    MetaTableView* table = tableClass();
    table->setBrowserView(this);
    table->setAccessibleName(QCoreApplication::translate("BrowserView", names[m_metaviews.size()]));
    // The scroll view has this browser as its parent. The vectors only hold QPointers, which
    // become null if a view is deleted, so the loops below test them.
    auto* scroll = new RKTableScrollView(this);
    scroll->setDocumentView(table);
    m_views.emplace_back(scroll);
    m_metaviews.emplace_back(table);
    // The sender is taken as the RKTableView base, the form in which the tables post about
    // themselves, so it matches the notification's object.
    const void* sender = static_cast<RKTableView*>(table);
    // Both the "did change" and the "is changing" notification go to the same handler, so the next
    // column follows the selection while it is still moving as well as when it settles.
    Events::listenForNotificationSelectorObject(this, TableViewSelectionDidChangeNotification, &BrowserView::selectionIsChanging, sender);
    Events::listenForNotificationSelectorObject(this, TableViewSelectionIsChangingNotification, &BrowserView::selectionIsChanging, sender);
}

void BrowserView::updateTables()
{
    for (const auto& table : m_metaviews) {
        if (table)
            table->updateObjects();
    }
    // Emitted only after every column has re-read its rows.
    Q_EMIT tablesUpdated();
}

void BrowserView::setRowActions(RowActionNames names, RowAction action)
{
    m_rowActionNames = std::move(names);
    m_rowAction = std::move(action);
}

void BrowserView::redrawNode(const Node* node)
{
    for (const auto& table : m_metaviews) {
        if (!table)
            continue;
        const auto& rows = table->objects();
        // Nodes are matched by address. The search stops at the first column, from the left, that
        // holds the node.
        const auto found = std::find_if(rows.begin(), rows.end(), [node](const std::shared_ptr<Node>& row) { return row.get() == node; });
        if (found != rows.end()) {
            table->setNeedsDisplayInRow(int(found - rows.begin()));
            return;
        }
    }
}

std::shared_ptr<Node> BrowserView::rootNode() const
{
    MetaTableView* table = tableAtIndex(0);
    return table ? table->rootNode() : nullptr;
}

MetaTableView* BrowserView::tableAtIndex(int index) const
{
    return index >= 0 && index < int(m_metaviews.size()) ? m_metaviews[std::size_t(index)].data() : nullptr;
}

RKTableScrollView* BrowserView::scrollViewAtIndex(int index) const
{
    return index >= 0 && index < int(m_views.size()) ? m_views[std::size_t(index)].data() : nullptr;
}

int BrowserView::columnOfTable(const RKTableView* table) const
{
    for (std::size_t i = 0; i < m_metaviews.size(); ++i) {
        if (static_cast<const RKTableView*>(m_metaviews[i].data()) == table)
            return int(i);
    }
    return -1;
}

void BrowserView::setRootNodeInColumn(const std::shared_ptr<Node>& node, int column)
{
    MetaTableView* table = tableAtIndex(column);
    if (!table)
        return;
    // A null node always resets the column. Showing the node the column already shows leaves its
    // selection and scroll position alone, so reselecting the same row keeps the next column where
    // it was.
    if (!node || node != table->rootNode()) {
        table->setRootNode(node);
        table->deselectAll();
        table->scrollRowToVisible(0);
    }
    // A null root makes each later column show its blank strip.
    for (int later = column + 1; later < int(m_metaviews.size()); ++later) {
        if (MetaTableView* next = tableAtIndex(later))
            next->setRootNode(nullptr);
    }
}

void BrowserView::selectRowInColumn(int row, int column)
{
    MetaTableView* table = tableAtIndex(column);
    if (!table)
        return;
    // An already selected row is neither reselected nor scrolled again, but the column gets the
    // focus either way.
    if (table->selectedRow() != row) {
        table->selectRowByExtendingSelection(row, false);
        table->scrollRowToVisible(row);
    }
    table->setFocus(Qt::OtherFocusReason);
}

void BrowserView::selectionIsChanging(const Notification& notification)
{
    // Tables post about themselves as RKTableView; a sender that is none of ours finds no column.
    selectionIsChangingInColumn(columnOfTable(static_cast<const RKTableView*>(notification.object)));
}

// An unknown sender gives column -1 and does nothing here. For the last column,
// setRootNodeInColumn(…, 3) finds no table and returns.
void BrowserView::selectionIsChangingInColumn(int column)
{
    MetaTableView* table = tableAtIndex(column);
    if (!table)
        return;
    // The node's selection hook runs before the next column is filled.
    if (const auto node = table->selectedNode())
        node->nodeWasSelected();
    // Asked again: the hook may have changed the selection.
    setRootNodeInColumn(table->selectedNode(), column + 1);
}

void BrowserView::leftKeyPressed(MetaTableView* table)
{
    const int column = columnOfTable(table);
    // Column 0 has nothing to its left, and -1 means the table is not one of ours; both do
    // nothing.
    if (column > 0)
        tableAtIndex(column - 1)->setFocus(Qt::OtherFocusReason);
}

void BrowserView::rightKeyPressed(MetaTableView* table)
{
    const int column = columnOfTable(table);
    MetaTableView* next = column >= 0 ? tableAtIndex(column + 1) : nullptr;
    if (!next)
        return;
    // Entering a column with no selection selects its first selectable row so the arrows have a
    // row to start from. A column without one only gets the focus.
    if (next->selectedRow() < 0 && next->firstSelectableRow() >= 0)
        next->selectRowByExtendingSelection(next->firstSelectableRow(), false);
    next->setFocus(Qt::OtherFocusReason);
}

void BrowserView::keepKeyboardWithSelection(MetaTableView* table)
{
    // Walks left from the table's own column. A table that is not one of ours starts at -1, and
    // the loop never runs.
    for (int column = columnOfTable(table); column >= 0; --column) {
        MetaTableView* candidate = tableAtIndex(column);
        if (candidate && candidate->selectedRow() >= 0) {
            if (!candidate->hasFocus())
                candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void BrowserView::escKeyPressed(MetaTableView* table)
{
    leftKeyPressed(table);
}

void BrowserView::deleteKeyPressed(MetaTableView* table)
{
    // Delete acts only in column 0, and only on nodes canDeleteNode allows.
    if (columnOfTable(table) != 0)
        return;
    const auto node = table->selectedNode();
    const auto root = rootNode();
    if (!node || !root || !canDeleteNode(*node))
        return;
    root->removeNode(node.get());
    // Order matters: column 1 is emptied before the tables re-read the children of the node that
    // was removed.
    setRootNodeInColumn(nullptr, 1);
    updateTables();
    // If no row is selected after the re-read, the last row is selected instead. Then the change
    // is passed on as a user's selection would be, refilling column 1.
    if (table->selectedRow() < 0)
        table->selectRowByExtendingSelection(table->numberOfRows() - 1, false);
    selectionIsChangingInColumn(0);
}

QWidget* BrowserView::nextValidKeyView(RKTableView* table) const
{
    const int column = columnOfTable(table);
    // The columns wrap around: Tab from column 2 gives (2+1)%3 = 0, and Shift-Tab from column 0
    // gives (0+3-1)%3 = 2.
    return column < 0 ? nullptr : tableAtIndex((column + 1) % numberOfColumns);
}

QWidget* BrowserView::previousValidKeyView(RKTableView* table) const
{
    const int column = columnOfTable(table);
    return column < 0 ? nullptr : tableAtIndex((column + numberOfColumns - 1) % numberOfColumns);
}

void BrowserView::resizeSubviewsWithOldSize(QSize)
{
    const int columns = int(m_views.size());
    if (columns == 0)
        return;
    const int width = this->width();
    // Worked case, width 301 over 3 columns: base 100, remainder 1. The columns are 100 wide at x
    // 0, 99 at x 101 and 100 at x 201, which ends at 301. That leaves one-point gaps at x 100 and
    // x 200. A width below the column count gives base 0, and std::max clamps the width to 0.
    const int base = int(float(width) / float(columns));
    const int remainder = width % columns;
    int x = 0;
    for (int j = 0; j < columns; ++j) {
        RKTableScrollView* view = m_views[std::size_t(j)];
        const int columnWidth = base - 1 + (j < remainder ? 1 : 0) + (j == columns - 1 ? 1 : 0);
        view->setGeometry(x, 0, std::max(0, columnWidth), height());
        x += base + (j < remainder ? 1 : 0);
    }
    update();
}

void BrowserView::resizeEvent(QResizeEvent*)
{
    resizeSubviewsWithOldSize(QSize());
}

void BrowserView::paintEvent(QPaintEvent*)
{
    // A one-point line in the gap after every column but the last, over the full height.
    QPainter painter(this);
    // The test j + 1 < size skips the last column and runs no pass when there are no columns. Each
    // line fills the gap just right of a column.
    for (std::size_t j = 0; j + 1 < m_views.size(); ++j) {
        const QRect frame = m_views[j]->geometry();
        painter.fillRect(QRectF(frame.x() + frame.width(), frame.y(), 1, frame.height()), RKColor::grayColor80());
    }
}
