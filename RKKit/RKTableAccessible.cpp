// SPDX-License-Identifier: GPL-3.0-or-later
#include "RKKit/RKTableAccessible.h"

#include "RKKit/RKTableCell.h"
#include "RKKit/RKTableView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QScrollBar>

namespace {

// Any role other than Caption and Separator, Item included, falls through to ListItem.
QAccessible::Role roleOf(RKTableCell::RowRole role)
{
    switch (role) {
    case RKTableCell::RowRole::Caption:
        return QAccessible::Heading;
    case RKTableCell::RowRole::Separator:
        return QAccessible::Separator;
    case RKTableCell::RowRole::Item:
        break;
    }
    return QAccessible::ListItem;
}

class TableAccessible;

// One row. It keeps the table and its row number; the table drops its rows whenever the rows
// are read anew, so a row never outlives what it stands for by more than a reload.
class RowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    // The table is held through a QPointer, so once it is destroyed every query below sees null
    // and answers empty.
    RowAccessible(RKTableView* table, int row)
        : m_table(table)
        , m_row(row)
    {
    }

    // Valid only while the table exists and the row number is below its current row count.
    bool isValid() const override { return m_table && m_row < m_table->numberOfRows(); }
    // No QObject stands behind a row; it is reached only through the table's interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_table ? m_table->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_table ? QAccessible::queryAccessibleInterface(m_table.data()) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    // Name is the row's accessible text, Description its tooltip; every other kind of text is
    // empty.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Description))
            return {};
        return t == QAccessible::Name ? m_table->accessibleTextOfRow(m_row) : m_table->toolTipOfRow(m_row);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // rectOfRow is in content coordinates; subtracting the scroll offset gives viewport ones.
        // Row 3 of 20-point rows scrolled by 30 sits at 60 − 30 = 30, then is mapped to the
        // screen.
        const QRectF row = m_table->rectOfRow(m_row).translated(0, -m_table->verticalScrollBar()->value());
        const QRect inViewport(0, int(row.y()), m_table->viewport()->width(), int(row.height()));
        return QRect(m_table->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }

    QAccessible::Role role() const override { return isValid() ? roleOf(m_table->accessibleRoleOfRow(m_row)) : QAccessible::ListItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        // Selectable also when already selected, so a row a call selected still reports itself
        // selectable.
        const bool selectable = m_table->tableViewShouldSelectRow(m_row) || m_table->isRowSelected(m_row);
        state.selectable = selectable;
        state.focusable = selectable;
        state.selected = m_table->isRowSelected(m_row);
        state.focused = state.selected && m_table->hasFocus();
        const QRect visible = m_table->viewport()->rect();
        const QRectF row = m_table->rectOfRow(m_row).translated(0, -m_table->verticalScrollBar()->value());
        // Hidden when the table is hidden or the scrolled row does not overlap the viewport at
        // all.
        state.invisible = !m_table->isVisible() || !visible.intersects(row.toRect());
        state.offscreen = state.invisible;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // The cell of a one-column table.
    bool isSelected() const override { return m_table && m_table->isRowSelected(m_row); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // A row the user may select is selected by its action, as a click would; the table may
    // offer more actions of the row.
    QStringList actionNames() const override
    {
        // A row the table says the user may not select offers no action, not even the table's own.
        if (!isValid() || !m_table->tableViewShouldSelectRow(m_row))
            return {};
        return QStringList{setFocusAction(), pressAction()} + m_table->accessibleActionsOfRow(m_row);
    }
    void doAction(const QString& name) override
    {
        // Only names offered right now are carried out, so an action kept from before the row
        // became unselectable is ignored.
        if (!actionNames().contains(name))
            return;
        if (name != setFocusAction() && name != pressAction()) {
            m_table->doAccessibleActionOfRow(m_row, name);
            return;
        }
        // Focus first, then the row replaces the selection (false: not extending it).
        m_table->setFocus(Qt::OtherFocusReason);
        m_table->selectRowByExtendingSelection(m_row, false);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<RKTableView> m_table;
    int m_row;
};

class TableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TableAccessible(RKTableView* table)
        : QAccessibleWidget(table, QAccessible::List)
    {
    }
    // The row interfaces this table registered are deleted with it.
    ~TableAccessible() override { dropRows(); }

    RKTableView* tableView() const { return static_cast<RKTableView*>(widget()); }

    int childCount() const override { return tableView()->numberOfRows(); }
    // Rows are made lazily and registered with Qt, which owns them; the hash maps row number to
    // id, so asking twice gives the same interface until the rows are dropped.
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (const auto found = m_rows.constFind(index); found != m_rows.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* row = new RowAccessible(tableView(), index);
        m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // tableCellInterface is not const, hence the cast. Only a cell whose parent is this
        // interface gets its row number; anything else is −1.
        const auto* cell = child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
        return cell && child->parent() == this ? cell->rowIndex() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The screen point is mapped into the viewport, then shifted by the scroll offset into the
        // content coordinates rowAtPoint uses; a miss gives −1, for which child returns null.
        const QPoint inViewport = tableView()->viewport()->mapFromGlobal(QPoint(x, y));
        return child(tableView()->rowAtPoint(QPointF(inViewport.x(), inViewport.y() + tableView()->verticalScrollBar()->value())));
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The table interface of a one-column list, the selection included.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    // Only column 0 exists.
    QAccessibleInterface* cellAt(int row, int column) const override { return column == 0 ? child(row) : nullptr; }
    int selectedCellCount() const override { return tableView()->numberOfSelectedRows(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        // The table holds at most one selected row, so the list has one cell or none.
        const int row = tableView()->selectedRow();
        return row >= 0 ? QList<QAccessibleInterface*>{child(row)} : QList<QAccessibleInterface*>{};
    }
    // The single column is described by the table's accessible name.
    QString columnDescription(int) const override { return tableView()->accessibleName(); }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return tableView()->numberOfSelectedRows(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int row = tableView()->selectedRow();
        return row >= 0 ? QList<int>{row} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return tableView()->isRowSelected(row); }
    bool selectRow(int row) override
    {
        // Refuses rows the user may not select; otherwise the row replaces the selection.
        if (!tableView()->tableViewShouldSelectRow(row))
            return false;
        tableView()->selectRowByExtendingSelection(row, false);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        // Clears the whole selection, but only if that row is the selected one.
        if (!tableView()->isRowSelected(row))
            return false;
        tableView()->deselectAll();
        return true;
    }
    bool unselectColumn(int) override { return false; }
    // Cached rows carry row numbers that a model change may invalidate, so they are dropped and
    // made afresh when next asked for.
    void modelChange(QAccessibleTableModelChangeEvent*) override { dropRows(); }

private:
    // Const because child(), itself const, fills the cache; the hash is mutable for that reason.
    void dropRows() const
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

    mutable QHash<int, QAccessible::Id> m_rows;
};

} // namespace

namespace RKTableAccessible {

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // Only kit tables get this interface; for any other object null lets Qt fall back to its other
    // factories.
    if (auto* table = qobject_cast<RKTableView*>(object))
        return new TableAccessible(table);
    return nullptr;
}

void install()
{
    // A function-local static is initialised once, so however many tables call install, the
    // factory is added on the first call only.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

} // namespace RKTableAccessible
