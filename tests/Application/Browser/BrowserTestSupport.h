// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real main window with its browser, shown and active on the offscreen screen, and the
// pointer and key actions a user performs on its columns.

#include "Application/Browser/BrowserView.h"
#include "Application/Browser/CVBrowserView.h"
#include "Application/Browser/MetaTableView.h"
#include "Application/MainNode.h"
#include "Application/MainWindow.h"
#include "Application/Node.h"

#include "support/TestUtil.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>

// Builds the application's main window at a given size, shows it, makes it active and waits for
// that, then reaches its browser's root node and its columns by index. The pointer helpers aim at
// a row's centre in its table's viewport, scrolling the row into view first, so a move or click
// lands on that row whatever the column's scroll offset. key gives the column focus before sending
// the key. The query helpers read rows, selection, focus and placeholders back for assertions.
struct ShownWindow {
    MainWindow window;

    explicit ShownWindow(QSize size = QSize(600, 400))
    {
        window.resize(size);
        window.show();
        // The wait's result is discarded, so a window that never becomes active fails later
        // assertions, not the constructor.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
    CVBrowserView& browser() { return *window.browserView(); }
    MainNode& root() { return *browser().mainNode(); }
    MetaTableView& column(int i) { return *browser().tableAtIndex(i); }

    // The row's centre in its table's viewport, scrolled into view first.
    QPoint centreOfRow(int columnIndex, int row)
    {
        MetaTableView& table = column(columnIndex);
        table.scrollRowToVisible(row);
        const QRectF rect = table.rectOfRow(row);
        // rectOfRow is in content coordinates; subtracting the scroll bar's value gives viewport
        // coordinates, which mouse events on the viewport need.
        return QPoint(int(rect.center().x()), int(rect.center().y()) - table.verticalScrollBar()->value());
    }
    void moveTo(int columnIndex, int row)
    {
        QTest::mouseMove(column(columnIndex).viewport(), centreOfRow(columnIndex, row));
    }
    void click(int columnIndex, int row)
    {
        moveTo(columnIndex, row);
        QTest::mouseClick(column(columnIndex).viewport(), Qt::LeftButton, {}, centreOfRow(columnIndex, row));
    }
    void doubleClick(int columnIndex, int row)
    {
        // The single click moves the pointer and selects the row before the double-click event, as
        // a user's first click would.
        click(columnIndex, row);
        QTest::mouseDClick(column(columnIndex).viewport(), Qt::LeftButton, {}, centreOfRow(columnIndex, row));
    }
    void key(int columnIndex, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // Focus first, so the key reaches this column and focus checks afterwards start from it.
        column(columnIndex).setFocus();
        QTest::keyClick(&column(columnIndex), key, modifiers);
    }
    // The row whose primary text is the one given, -1 when none.
    int rowOf(int columnIndex, const QString& primary)
    {
        const auto& rows = column(columnIndex).objects();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (rows[r]->primaryString() == primary)
                return int(r);
        }
        return -1;
    }
    QString selectedPrimary(int columnIndex)
    {
        const auto node = column(columnIndex).selectedNode();
        return node ? node->primaryString() : QString();
    }
    int focusedColumn()
    {
        for (int i = 0; i < BrowserView::numberOfColumns; ++i) {
            if (column(i).hasFocus())
                return i;
        }
        return -1;
    }
    bool isPlaceholder(int columnIndex)
    {
        // An empty column holds exactly one row whose node has no primary value.
        return column(columnIndex).numberOfRows() == 1 && !column(columnIndex).nodeAtRow(0)->primary();
    }
};

// Collects the rectangles a widget repaints.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget)
    {
        widget->installEventFilter(this);
    }
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets each paint go on to the widget; only paints after construction are
        // collected.
        return false;
    }
};
