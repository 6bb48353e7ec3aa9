// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/Browser/MetaTableView.h"

#include "Application/Browser/BrowserView.h"
#include "Application/Node.h"
#include "RKKit/RKGradient.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

MetaTableView::MetaTableView(QWidget* parent)
    : DecoratedTableView(parent)
{
    // Rows are drawn on an alternating background.
    hasAlternatingBackground = true;
}

MetaTableView::~MetaTableView() = default;

void MetaTableView::setRootNode(const std::shared_ptr<Node>& node)
{
    // The node stays the column's root while it has no rows to show (an empty strip stands in
    // for them), so rows it gains later appear at the next update, whenever they arrive.
    // Only hiding or showing rows of the same children moves the selection with its node;
    // rows added or removed keep the selected index as before.
    const bool sameChildren = node && node == m_rootNode && node->nodes() == m_shownChildrenOf;
    const std::shared_ptr<Node> selected = sameChildren ? selectedNode() : nullptr;
    m_rootNode = node;
    m_shownChildrenOf = node ? node->nodes() : NodeList();
    if (node && !node->nodes().empty()) {
        setObjects(node->shownNodes());
        // Rows hidden or shown above the selected one move it: the selection follows its
        // node, and goes when the node, still a child, is no longer shown.
        if (selected && selectedNode() != selected) {
            // If the selected node is still shown at another index, the selection moves to that
            // index. If it is still a child but now hidden, the selection is cleared. Otherwise
            // the selection is left as it is.
            const auto found = std::find(m_objects.begin(), m_objects.end(), selected);
            const auto& children = node->nodes();
            if (found != m_objects.end())
                selectRowByExtendingSelection(int(found - m_objects.begin()), false);
            else if (std::find(children.begin(), children.end(), selected) != children.end())
                deselectAll();
        }
        return;
    }
    // The blank strip is made once per table and reused. m_rootNode keeps the node, or null, even
    // though the strip's rows are shown.
    if (!m_emptyStrip)
        m_emptyStrip = Node::node<TitleContainerNode>();
    setObjects(m_emptyStrip->nodes());
}

void MetaTableView::updateObjects()
{
    // Calling setRootNode with the current root makes it take the sameChildren path.
    setRootNode(m_rootNode);
}

void MetaTableView::setObjects(const NodeList& objects)
{
    m_objects = objects;
    // The rows are replaced wholesale; the table is told that the count changed even when it did
    // not.
    noteNumberOfRowsChanged();
}

RKTableCell* MetaTableView::cellAtRow(int row) const
{
    // Each row's node is its own cell; a row out of range gives null.
    return nodeAtRow(row).get();
}

float MetaTableView::heightOfRow(int row) const
{
    const auto node = nodeAtRow(row);
    // A row out of range has height 0.
    return node ? node->rowHeight() : 0;
}

bool MetaTableView::tableViewShouldSelectRow(int row) const
{
    const auto node = nodeAtRow(row);
    return node && node->canSelectNode();
}

QString MetaTableView::accessibleTextOfRow(int row) const
{
    const auto node = nodeAtRow(row);
    return node ? node->accessibleText() : QString();
}

QString MetaTableView::toolTipOfRow(int row) const
{
    const auto node = nodeAtRow(row);
    return node ? node->toolTip() : QString();
}

QStringList MetaTableView::accessibleActionsOfRow(int row) const
{
    const auto node = nodeAtRow(row);
    return node && m_browserView ? m_browserView->rowActionNames(*node) : QStringList();
}

void MetaTableView::doAccessibleActionOfRow(int row, const QString& name)
{
    const auto node = nodeAtRow(row);
    if (node && m_browserView)
        m_browserView->doRowAction(node, name);
}

QString MetaTableView::typeAheadTextOfRow(int row) const
{
    const auto node = nodeAtRow(row);
    return node ? node->primaryString() : QString();
}

std::shared_ptr<Node> MetaTableView::nodeAtRow(int row) const
{
    // Any row outside 0..numberOfRows()-1 gives null, including the -1 that means "no selection".
    return row >= 0 && row < numberOfRows() ? m_objects[std::size_t(row)] : nullptr;
}

std::shared_ptr<Node> MetaTableView::selectedNode() const
{
    return nodeAtRow(selectedRow());
}

int MetaTableView::firstSelectableRow() const
{
    for (int row = 0; row < numberOfRows(); ++row) {
        if (m_objects[std::size_t(row)]->canSelectNode())
            return row;
    }
    return -1;
}

MetaTableView::NodeList MetaTableView::selectedObjects() const
{
    if (const auto node = selectedNode())
        return {node};
    return {};
}

void MetaTableView::saveSelectedObjects()
{
    // At most one node is saved, since selectedObjects holds only the selected row's node.
    m_selected = selectedObjects();
}

void MetaTableView::restoreSelectedObjects()
{
    // Nodes are found again by identity; a saved node that is no longer a row is skipped.
    deselectAll();
    for (const auto& node : m_selected) {
        const auto found = std::find(m_objects.begin(), m_objects.end(), node);
        if (found != m_objects.end())
            selectRowByExtendingSelection(int(found - m_objects.begin()), false);
    }
}

QPointF MetaTableView::tablePoint(const QMouseEvent* event) const
{
    // The global position is mapped into the viewport, and the scroll offset is added. Example: y
    // 10 in the viewport with the scroll bar at 200 gives table y 210.
    const QPointF inViewport = viewport()->mapFromGlobal(event->globalPosition());
    return inViewport + QPointF(0, verticalScrollBar()->value());
}

void MetaTableView::mouseMoved(const QMouseEvent* event)
{
    if (!event)
        return;
    const int row = rowAtPoint(tablePoint(event));
    // Below the last row, or outside the table, counts as leaving the current row.
    if (row < 0) {
        mouseExited(event);
        return;
    }
    // On a new row the old node gets its exit and the new node its entry, in that order. Every
    // motion is then passed to the current row's node.
    if (row != m_mouseOverRow) {
        if (const auto left = nodeAtRow(m_mouseOverRow))
            left->mouseExitedCurrentFrame(event, rectOfRow(m_mouseOverRow));
        nodeAtRow(row)->mouseEnteredCurrentFrame(event, rectOfRow(row));
        m_mouseOverRow = row;
    }
    if (const auto over = nodeAtRow(m_mouseOverRow))
        over->mouseMovedCurrentFrame(event, rectOfRow(m_mouseOverRow));
}

void MetaTableView::mouseEntered(const QMouseEvent*)
{
    // The row's entry comes with the first motion over it.
}

void MetaTableView::mouseExited(const QMouseEvent* event)
{
    if (const auto left = nodeAtRow(m_mouseOverRow))
        left->mouseExitedCurrentFrame(event, rectOfRow(m_mouseOverRow));
    // Reset so the next motion over any row counts as an entry.
    m_mouseOverRow = -1;
}

void MetaTableView::windowDidResignMain()
{
    // The nodes' exit hooks get a null event here.
    mouseExited(nullptr);
}

void MetaTableView::changeEvent(QEvent* event)
{
    DecoratedTableView::changeEvent(event);
    // The base handler runs first; only losing activation, not gaining it, ends the hover.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        windowDidResignMain();
}

bool MetaTableView::offerToHoveredNode(QMouseEvent* event, bool press)
{
    const auto node = nodeAtRow(m_mouseOverRow);
    if (!node)
        return false;
    // A consumed event is accepted and skips the table's own handling.
    const bool consumed = press ? node->nodeMouseDown(event) : node->nodeMouseUp(event);
    if (consumed)
        event->accept();
    return consumed;
}

void MetaTableView::mousePressEvent(QMouseEvent* event)
{
    // A press without a motion before it (a touch, the first click into the window) still
    // goes to the row under it.
    mouseMoved(event);
    if (event->button() == Qt::LeftButton && offerToHoveredNode(event, true)) {
        // A node that takes the press keeps the row from being selected, so the focus goes back to
        // the column that holds a selection.
        if (m_browserView)
            m_browserView->keepKeyboardWithSelection(this);
        return;
    }
    DecoratedTableView::mousePressEvent(event);
}

void MetaTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && offerToHoveredNode(event, false))
        return;
    DecoratedTableView::mouseReleaseEvent(event);
}

void MetaTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press like any other for a node that takes them.
    if (event->button() == Qt::LeftButton && offerToHoveredNode(event, true))
        return;
    DecoratedTableView::mouseDoubleClickEvent(event);
    // The base handler may select the row first. The node's action runs only when the selected row
    // is the one under the pointer.
    if (event->button() == Qt::LeftButton && selectedRow() >= 0 && selectedRow() == rowAtPoint(tablePoint(event)))
        doubleAction();
}

void MetaTableView::doubleAction()
{
    if (const auto node = selectedNode())
        node->doubleClickedNode();
}

void MetaTableView::enterKeyPressed()
{
    // Enter does what a double click on the selected row does.
    doubleAction();
}

void MetaTableView::leftKeyPressed()
{
    if (m_browserView)
        m_browserView->leftKeyPressed(this);
}

void MetaTableView::rightKeyPressed()
{
    if (m_browserView)
        m_browserView->rightKeyPressed(this);
}

void MetaTableView::deleteKeyPressed()
{
    if (m_browserView)
        m_browserView->deleteKeyPressed(this);
}

void MetaTableView::escKeyPressed()
{
    // The base handler runs first; then the browser moves the focus one column to the left.
    DecoratedTableView::escKeyPressed();
    if (m_browserView)
        m_browserView->escKeyPressed(this);
}

QWidget* MetaTableView::nextValidKeyView()
{
    return m_browserView ? m_browserView->nextValidKeyView(this) : nullptr;
}

QWidget* MetaTableView::previousValidKeyView()
{
    return m_browserView ? m_browserView->previousValidKeyView(this) : nullptr;
}

CVHeaderView::CVHeaderView(QWidget* parent)
    : QWidget(parent)
{
    // The fixed height is the strip's height. The strip is opaque, since its gradient fills the
    // whole rect.
    setFixedHeight(stripHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CVHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    RKGradient::metalHeaderGradient().drawGradientInRect(painter, QRectF(rect()));
}

CVTableView::CVTableView(QWidget* parent)
    : MetaTableView(parent)
    , m_header(new CVHeaderView(this))
{
}
