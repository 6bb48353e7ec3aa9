// SPDX-License-Identifier: GPL-3.0-or-later
// The three-column browser driven as a user drives it: clicks, keys and pointer motion on the
// real widgets, with a real similar-artist server behind the lookups.
#include "Application/CorrelationLookupNode.h"
#include "Application/CorrelationNode.h"
#include "Application/MainController.h"
#include "Application/URLQueryNode.h"
#include "Browser/BrowserTestSupport.h"
#include "RKKit/RKColor.h"
#include "RKKit/RKTableScrollView.h"

#include "ApplicationTestSupport.h"
#include "support/DesktopApplications.h"
#include "support/OpenedLinks.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// Drives the three-column browser through a ShownWindow as a user does and checks selection,
// focus, painting, accessibility and tooltips after each step. The Browsing fixture starts a
// SimilarArtistServer answering two artists and saves three lookups before any window is built, so
// each test's window opens with those lookups in column 0. Selecting a lookup fills column 1 with
// its answer and selecting an artist there fills column 2 with links; openLookup waits for the
// first step, as the answer comes over HTTP. RecordingNode and PaintRecorder expose pointer hooks
// and repainted regions.
constexpr int firstLookupRow = MainNode::numberOfFixedEntries; // after the caption and the fixed entries

struct Browsing : ::testing::Test {
    SimilarArtistServer server;
    Browsing()
    {
        // Massive Attack's answer gives column 1 a caption plus four rows; Portishead's gives a
        // caption plus two.
        server.answers["Massive Attack"] = {{"Portishead", 90}, {"Tricky", 70}, {"Björk", 40}, {"Air", 10}};
        server.answers["Portishead"] = {{"Beth Gibbons", 80}, {"Goldfrapp", 20}};
        // Written before each test builds its ShownWindow, so column 0 opens with these three
        // lookups in this order.
        UserDefaults::standardUserDefaults().setObjectForKey(QVariantList{"Massive Attack", "Portishead", "Air"}, "CorrelationLookupNodes");
    }
    ~Browsing() override
    {
        // Removes the saved lookups so they do not reach a later test run in the same process.
        UserDefaults::standardUserDefaults().setObjectForKey(QVariant(), "CorrelationLookupNodes");
    }
    // Selects the lookup in column 0 and waits for its answer in column 1.
    void openLookup(ShownWindow& shown, const QString& name)
    {
        shown.click(0, shown.rowOf(0, name));
        // More than one row means the answer replaced the placeholder; an ASSERT inside this
        // helper ends only the helper, so the calling test goes on and fails its own later checks.
        ASSERT_TRUE(waitUntil([&] { return shown.column(1).numberOfRows() > 1; })) << name.toStdString();
    }
};

TEST_F(Browsing, StartsOnTheRootWithTwoEmptyColumns)
{
    ShownWindow shown;
    EXPECT_EQ(shown.column(0).numberOfRows(), int(shown.root().nodes().size()));
    EXPECT_EQ(shown.column(0).selectedRow(), 0);
    // The root column starts scrolled to its top.
    EXPECT_EQ(shown.column(0).verticalScrollBar()->value(), 0);
    EXPECT_TRUE(shown.isPlaceholder(1));
    EXPECT_TRUE(shown.isPlaceholder(2));
    EXPECT_FALSE(shown.column(1).tableViewShouldSelectRow(0)) << "the placeholder's strip cannot be selected";
}

TEST_F(Browsing, ColumnsFallOnWholePointsWithDividersBetween)
{
    // Each case gives the browser width and each column's x and width; with two one-pixel
    // dividers, 600 splits as 199+1+199+1+200, 601 as 200+1+199+1+200 and 602 as 200+1+200+1+200.
    const struct {
        int width;
        int frames[3][2];
    } cases[] = {
        {600, {{0, 199}, {200, 199}, {400, 200}}},
        {601, {{0, 200}, {201, 199}, {401, 200}}},
        {602, {{0, 200}, {201, 200}, {402, 200}}},
    };
    ShownWindow shown;
    for (const auto& c : cases) {
        shown.browser().resize(c.width, 300);
        for (int j = 0; j < 3; ++j) {
            const QRect frame = shown.browser().scrollViewAtIndex(j)->geometry();
            EXPECT_EQ(frame.x(), c.frames[j][0]) << c.width << " column " << j;
            EXPECT_EQ(frame.width(), c.frames[j][1]) << c.width << " column " << j;
            EXPECT_EQ(frame.height(), 300);
        }
    }
    shown.browser().resize(600, 300);
    const QImage image = shown.browser().grab().toImage();
    const QRgb divider = RKColor::grayColor80().rgb();
    // At width 600 the dividers are the pixels at x 199 and 399, just after the first two
    // 199-pixel columns; the pixels beside them must have another colour.
    EXPECT_EQ(image.pixel(199, 150), divider);
    EXPECT_EQ(image.pixel(399, 150), divider);
    EXPECT_NE(image.pixel(198, 150), divider);
    EXPECT_NE(image.pixel(200, 150), divider);
}

TEST_F(Browsing, SelectionDrillsFromLookupToArtistToLinks)
{
    ShownWindow shown;
    openLookup(shown, "Massive Attack");
    // Row 0 of column 1 is a caption naming the lookup.
    EXPECT_EQ(shown.column(1).nodeAtRow(0)->primaryString(), "Similar to Massive Attack");
    EXPECT_TRUE(shown.isPlaceholder(2));

    shown.click(1, shown.rowOf(1, "Portishead"));
    EXPECT_EQ(shown.selectedPrimary(1), "Portishead");
    // Column 2 opens with a row naming the selected artist.
    EXPECT_EQ(shown.column(2).nodeAtRow(0)->primaryString(), "Portishead");
    EXPECT_EQ(shown.column(2).numberOfRows(), 18);

    // Another artist: column 2 switches, unselected and at the top.
    shown.column(2).verticalScrollBar()->setValue(20);
    shown.click(1, shown.rowOf(1, "Air"));
    EXPECT_EQ(shown.column(2).nodeAtRow(0)->primaryString(), "Air");
    EXPECT_EQ(shown.column(2).selectedRow(), -1);
    EXPECT_EQ(shown.column(2).verticalScrollBar()->value(), 0);

    // Re-announcing column 0's selection keeps column 1 as it is and empties column 2.
    shown.browser().selectionIsChangingInColumn(0);
    EXPECT_EQ(shown.selectedPrimary(1), "Air");
    EXPECT_TRUE(shown.isPlaceholder(2));

    // Clicks on captions and separators select nothing.
    shown.click(0, 0);
    // firstLookupRow - 1 is the separator just above the first saved lookup.
    shown.click(0, firstLookupRow - 1);
    EXPECT_EQ(shown.selectedPrimary(0), "Massive Attack");
}

TEST_F(Browsing, LeftRightEscapeAndTabMoveBetweenColumns)
{
    ShownWindow shown;
    openLookup(shown, "Massive Attack");
    EXPECT_EQ(shown.focusedColumn(), 0);

    // Right into a column without a selection selects its first selectable row.
    shown.key(0, Qt::Key_Right);
    EXPECT_EQ(shown.focusedColumn(), 1);
    // Row 0 is the caption, so the first selectable row is 1, Portishead, the first record of the
    // answer.
    EXPECT_EQ(shown.column(1).selectedRow(), 1);
    EXPECT_EQ(shown.column(2).nodeAtRow(0)->primaryString(), "Portishead");
    // Left moves the focus only; Right again keeps column 1's selection.
    shown.key(1, Qt::Key_Down);
    EXPECT_EQ(shown.selectedPrimary(1), "Tricky");
    shown.key(1, Qt::Key_Left);
    EXPECT_EQ(shown.focusedColumn(), 0);
    EXPECT_EQ(shown.selectedPrimary(1), "Tricky");
    shown.key(0, Qt::Key_Right);
    EXPECT_EQ(shown.selectedPrimary(1), "Tricky");

    // Right into the links: nothing there can be selected, only the focus moves.
    shown.key(1, Qt::Key_Right);
    EXPECT_EQ(shown.focusedColumn(), 2);
    EXPECT_EQ(shown.column(2).selectedRow(), -1);
    // Right in the last column leaves the focus there.
    shown.key(2, Qt::Key_Right);
    EXPECT_EQ(shown.focusedColumn(), 2);

    // Escape in column 1: its selection goes, column 2 empties, the focus goes left.
    shown.key(1, Qt::Key_Escape);
    EXPECT_EQ(shown.column(1).selectedRow(), -1);
    EXPECT_TRUE(shown.isPlaceholder(2));
    EXPECT_EQ(shown.focusedColumn(), 0);
    EXPECT_EQ(shown.selectedPrimary(0), "Massive Attack");
    shown.key(0, Qt::Key_Left);
    EXPECT_EQ(shown.focusedColumn(), 0);

    // Tab cycles through the three columns, both ways, and changes no selection.
    shown.key(2, Qt::Key_Tab);
    EXPECT_EQ(shown.focusedColumn(), 0);
    shown.key(0, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(shown.focusedColumn(), 2);
    shown.key(0, Qt::Key_Tab);
    EXPECT_EQ(shown.focusedColumn(), 1);
    EXPECT_EQ(shown.selectedPrimary(0), "Massive Attack");
}

TEST_F(Browsing, DeleteDropsOnlySavedLookups)
{
    ShownWindow shown;
    // The saved lookups are Massive Attack, Portishead and Air, so Portishead sits between the
    // other two.
    const int portishead = shown.rowOf(0, "Portishead");
    // In the middle: the next lookup takes its place and shows in column 1.
    shown.click(0, portishead);
    shown.key(0, Qt::Key_Delete);
    EXPECT_EQ(shown.rowOf(0, "Portishead"), -1);
    EXPECT_EQ(shown.selectedPrimary(0), "Air");
    EXPECT_EQ(shown.column(1).nodeAtRow(0)->primaryString(), "Similar to Air");
    // The last: the new last row is selected.
    shown.key(0, Qt::Key_Backspace);
    EXPECT_EQ(shown.selectedPrimary(0), "Massive Attack");
    // The only one: the separator before it is selected by the call, and column 1 is empty.
    shown.key(0, Qt::Key_Delete);
    EXPECT_EQ(shown.column(0).selectedRow(), firstLookupRow - 1);
    EXPECT_TRUE(shown.isPlaceholder(1));
    const int rows = shown.column(0).numberOfRows();

    // Fixed entries, captions and other columns: nothing happens.
    for (int row = 0; row < rows; ++row) {
        shown.column(0).selectRowByExtendingSelection(row, false);
        shown.key(0, Qt::Key_Delete);
        EXPECT_EQ(shown.column(0).numberOfRows(), rows) << row;
    }
    // Adding a selected lookup adds one row to column 0; Delete on an artist in column 1 then
    // removes nothing, leaving its caption and four records.
    shown.root().addNewLookupNodeWithStringAndSelect("Massive Attack", true);
    ASSERT_TRUE(waitUntil([&] { return shown.column(1).numberOfRows() > 1; }));
    shown.click(1, 1);
    shown.key(1, Qt::Key_Delete);
    EXPECT_EQ(shown.column(0).numberOfRows(), rows + 1);
    EXPECT_EQ(shown.column(1).numberOfRows(), 5);
}

TEST_F(Browsing, ArrowsAndTypingSkipRowsThatCannotBeSelected)
{
    UserDefaults::standardUserDefaults().setObjectForKey(QVariantList{"Massive Attack", "Björk", "Blur"}, "CorrelationLookupNodes");
    ShownWindow shown;
    shown.click(0, 3); // the recommendations, just above the separator
    shown.key(0, Qt::Key_Down);
    EXPECT_EQ(shown.selectedPrimary(0), "Massive Attack") << "the separator is passed over";
    shown.key(0, Qt::Key_Up);
    EXPECT_EQ(shown.column(0).selectedRow(), 3);
    shown.click(0, 1);
    shown.key(0, Qt::Key_Up);
    EXPECT_EQ(shown.column(0).selectedRow(), 1) << "the caption above cannot be selected";

    // Type-ahead, ignoring case and accents; a pause starts a new prefix.
    shown.column(0).setFocus();
    // "bjo" matches Björk although the typed letters carry no accent.
    QTest::keyClicks(&shown.column(0), "bjo");
    EXPECT_EQ(shown.selectedPrimary(0), "Björk");
    QTest::qWait(1100);
    // "BL" matches Blur, not Björk, whose second letter differs.
    QTest::keyClicks(&shown.column(0), "BL");
    EXPECT_EQ(shown.selectedPrimary(0), "Blur");
    QTest::qWait(1100);
    // After another pause, "z" matches no lookup.
    QTest::keyClicks(&shown.column(0), "z");
    EXPECT_EQ(shown.selectedPrimary(0), "Blur") << "no match leaves the selection";
}

TEST_F(Browsing, DoubleClickAndReturnWalkOnToAnArtist)
{
    ShownWindow shown;
    openLookup(shown, "Massive Attack");
    shown.doubleClick(1, shown.rowOf(1, "Tricky"));
    EXPECT_EQ(shown.selectedPrimary(0), "Tricky") << "a new lookup, selected";
    EXPECT_EQ(shown.focusedColumn(), 0);
    // The double click starts a lookup for Tricky, so the server must be asked for it.
    EXPECT_TRUE(waitUntil([&] { return server.askedArtists().contains("Tricky"); }));

    openLookup(shown, "Massive Attack");
    shown.click(1, shown.rowOf(1, "Portishead"));
    shown.key(1, Qt::Key_Return);
    EXPECT_EQ(shown.selectedPrimary(0), "Portishead") << "an existing lookup is selected, not added again";
    // Three saved lookups plus Tricky: the Return on Portishead added no row.
    EXPECT_EQ(shown.root().nodes().size(), std::size_t(firstLookupRow + 4));
}

TEST_F(Browsing, ALinkRowOpensOnReleaseAndLeavesTheSelection)
{
    OpenedLinks links;
    ShownWindow shown;
    openLookup(shown, "Massive Attack");
    shown.click(1, shown.rowOf(1, "Portishead"));
    const int google = shown.rowOf(2, "Search Google");
    shown.moveTo(2, google);
    auto link = std::dynamic_pointer_cast<URLQueryNode>(shown.column(2).nodeAtRow(google));
    // Moving over the row alone must mark the link as under the pointer.
    EXPECT_TRUE(link->isMouseOver);
    QTest::mousePress(shown.column(2).viewport(), Qt::LeftButton, {}, shown.centreOfRow(2, google));
    EXPECT_TRUE(link->isMouseDown);
    EXPECT_TRUE(links.opened.isEmpty()) << "not on the press";
    // OpenedLinks collects the URLs the release opens.
    QTest::mouseRelease(shown.column(2).viewport(), Qt::LeftButton, {}, shown.centreOfRow(2, google));
    ASSERT_EQ(links.opened.size(), 1);
    // The query carries the selected artist's name.
    EXPECT_EQ(links.opened.first().toString(), "http://www.google.com/search?q=Portishead");
    EXPECT_EQ(shown.column(2).selectedRow(), -1);
    EXPECT_EQ(shown.selectedPrimary(1), "Portishead");
    EXPECT_EQ(shown.selectedPrimary(1), "Portishead") << "a link takes no selection";
}

// A row that writes down the pointer hooks it receives.
struct RecordingNode : Node {
    // Shared by every RecordingNode; it must point at a live list whenever a recording row can get
    // pointer hooks, since record appends through it.
    static inline QStringList* log = nullptr;
    void mouseEnteredCurrentFrame(const QMouseEvent*, const QRectF& frame) override { record("enter", frame); }
    void mouseExitedCurrentFrame(const QMouseEvent*, const QRectF& frame) override { record("exit", frame); }
    void mouseMovedCurrentFrame(const QMouseEvent*, const QRectF& frame) override { record("move", frame); }
    // Each entry is the hook, the row's text and its frame's top, so a mismatch shows which row
    // and frame a hook received.
    void record(const char* hook, const QRectF& frame) { log->append(QStringLiteral("%1 %2 @%3").arg(hook, primaryString()).arg(frame.y())); }
};

std::shared_ptr<Node> recordingColumn(const QString& prefix)
{
    // Four recording rows named prefix0 to prefix3 under a plain root.
    auto root = Node::node();
    for (int i = 0; i < 4; ++i)
        root->addNode(Node::nodeWithPrimary<RecordingNode>(QStringLiteral("%1%2").arg(prefix).arg(i)));
    return root;
}

TEST_F(Browsing, PointerHooksComeInOrderAndRepaintOnlyTheRowsInvolved)
{
    QStringList log;
    RecordingNode::log = &log;
    ShownWindow shown;
    // Both columns get recording rows, column 1 through the browser and column 2 on its table.
    shown.browser().setRootNodeInColumn(recordingColumn("a"), 1);
    shown.browser().tableAtIndex(2)->setRootNode(recordingColumn("b"));

    shown.moveTo(1, 2);
    // Entering a row gives enter then move; in column 1, row 2's frame starts at 46 and row 3's at
    // 69.
    EXPECT_EQ(log, QStringList({"enter a2 @46", "move a2 @46"}));
    log.clear();
    shown.moveTo(1, 3);
    EXPECT_EQ(log, QStringList({"exit a2 @46", "enter a3 @69", "move a3 @69"}));
    log.clear();
    // A move that stays inside the same row gives only a move hook.
    QTest::mouseMove(shown.column(1).viewport(), shown.centreOfRow(1, 3) + QPoint(5, 2));
    EXPECT_EQ(log, QStringList({"move a3 @69"}));
    log.clear();
    // Straight into the next column: the old table's exit before the new one's entry.
    shown.moveTo(2, 0);
    EXPECT_EQ(log, QStringList({"exit a3 @69", "enter b0 @0", "move b0 @0"}));
    log.clear();
    // Below the last row.
    QTest::mouseMove(shown.column(2).viewport(), QPoint(50, 200));
    EXPECT_EQ(log, QStringList({"exit b0 @0"}));
    EXPECT_EQ(shown.column(2).mouseOverRow(), -1);
    // The log is a local of this test, so the pointer is cleared before the steps that follow.
    RecordingNode::log = nullptr;

    // A link under the pointer repaints its own row and the row it left, not the column.
    shown.browser().setRootNodeInColumn(nullptr, 1);
    openLookup(shown, "Massive Attack");
    shown.click(1, 1);
    shown.moveTo(2, 1);
    QApplication::processEvents();
    // Recording starts after the move onto row 1 has been painted, so only the move from row 1 to
    // row 2 is measured.
    PaintRecorder recorder(shown.column(2).viewport());
    shown.moveTo(2, 2);
    QApplication::processEvents();
    const QRect left = shown.column(2).visualRect(shown.column(2).model()->index(1, 0));
    const QRect entered = shown.column(2).visualRect(shown.column(2).model()->index(2, 0));
    EXPECT_FALSE(recorder.painted.isEmpty());
    // Allowed area: both rows' rectangles plus a wide band from row 1's top over both rows'
    // heights, as rows 1 and 2 touch; any paint outside it fails.
    EXPECT_TRUE((recorder.painted - QRegion(left.united(entered)).united(QRect(0, left.y(), 10000, left.height() + entered.height()))).isEmpty())
        << "painted outside the two rows";
}

TEST_F(Browsing, ScreenReadersHearNamedColumnsAndRowsAndFollowTheSelection)
{
    ShownWindow shown;
    openLookup(shown, "Massive Attack");
    shown.click(1, shown.rowOf(1, "Tricky"));

    const char* names[] = {"Lookups", "Similar artists", "Links"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* column = QAccessible::queryAccessibleInterface(&shown.column(i));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->text(QAccessible::Name), names[i]);
        EXPECT_EQ(column->role(), QAccessible::List);
    }
    QAccessibleInterface* artists = QAccessible::queryAccessibleInterface(&shown.column(1));
    const auto rowNamed = [](QAccessibleInterface* list, const QString& name) -> QAccessibleInterface* {
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->text(QAccessible::Name) == name)
                return list->child(i);
        }
        return nullptr;
    };
    // Rows are named by the artist and a star count out of four.
    QAccessibleInterface* tricky = rowNamed(artists, "Tricky, 4 of 4 stars");
    ASSERT_NE(tricky, nullptr);
    EXPECT_EQ(tricky->role(), QAccessible::ListItem);
    EXPECT_TRUE(tricky->state().selected);
    EXPECT_TRUE(tricky->state().focused);
    QAccessibleInterface* caption = rowNamed(artists, "Similar to Massive Attack");
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->state().selectable);
    EXPECT_EQ(caption->role(), QAccessible::Heading) << "a caption is a heading, not an item";
    QAccessibleInterface* links = QAccessible::queryAccessibleInterface(&shown.column(2));
    int separators = 0;
    for (int i = 0; i < links->childCount(); ++i) {
        QAccessibleInterface* row = links->child(i);
        if (row->text(QAccessible::Name).isEmpty()) {
            EXPECT_EQ(row->role(), QAccessible::Separator) << "a row without words is a divider, not an empty item";
            ++separators;
        }
    }
    EXPECT_EQ(separators, 3);

    // The selection through the table interface, as assistive technology reads and sets it.
    QAccessibleTableInterface* table = artists->tableInterface();
    ASSERT_NE(table, nullptr);
    // Only Tricky is selected, through the table interface as through the view.
    EXPECT_EQ(table->selectedRows(), QList<int>{shown.rowOf(1, "Tricky")});
    EXPECT_EQ(table->selectedCells().value(0), tricky);
    EXPECT_FALSE(table->selectRow(0)) << "a caption cannot be selected";
    ASSERT_TRUE(table->selectRow(shown.rowOf(1, "Portishead")));
    EXPECT_EQ(shown.selectedPrimary(1), "Portishead");
    EXPECT_GE(shown.rowOf(2, "Search Google"), 0) << "selecting by assistive technology drills on as a click does";
    QAccessibleInterface* air = rowNamed(artists, "Air, 1 of 4 stars");
    ASSERT_NE(air->actionInterface(), nullptr);
    // The press action selects the row as a click does.
    air->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(shown.selectedPrimary(1), "Air");
    shown.click(1, shown.rowOf(1, "Tricky"));
    // After a click changes the selection, rows are looked up again by name and must still be
    // found in both columns.
    ASSERT_NE(rowNamed(artists, "Air, 1 of 4 stars"), nullptr);
    ASSERT_NE(rowNamed(QAccessible::queryAccessibleInterface(&shown.column(2)), "Search Google for Tricky"), nullptr);

    // Moving the selection, by key or by a call, moves the accessible focus to the new row.
    shown.key(1, Qt::Key_Down);
    EXPECT_EQ(shown.selectedPrimary(1), "Björk");
    EXPECT_TRUE(rowNamed(artists, "Björk, 2 of 4 stars")->state().focused);
    EXPECT_FALSE(rowNamed(artists, "Tricky, 4 of 4 stars")->state().focused);
    // A selection made by a call moves the accessible focus too.
    shown.column(1).selectRowByExtendingSelection(shown.rowOf(1, "Air"), false);
    EXPECT_TRUE(rowNamed(artists, "Air, 1 of 4 stars")->state().focused);
    EXPECT_TRUE(rowNamed(artists, "Air, 1 of 4 stars")->state().selected);
}

} // namespace


TEST_F(Browsing, TheSourcesOfAnArtistAreShownInItsTooltipAndOverItsLinks)
{
    const DesktopApplications applications; // nothing takes the Acquisition client's links
    SimilarArtist tricky("Tricky", 70);
    tricky.sources = {{"listenbrainz", 82, {}}, {"lastfm", 76, {}}};
    server.answers["Massive Attack"] = {{"Portishead", 90}, tricky};
    ShownWindow shown;
    openLookup(shown, "Massive Attack");
    const auto toolTipOf = [&shown](int column, int row) {
        return shown.column(column).model()->index(row, 0).data(Qt::ToolTipRole);
    };
    // The text lists each source of the record with its percentage.
    const QString why = QStringLiteral("ListenBrainz 82 %, Last.fm 76 %");
    EXPECT_EQ(toolTipOf(1, shown.rowOf(1, "Tricky")).toString(), why);
    EXPECT_FALSE(toolTipOf(1, shown.rowOf(1, "Portishead")).isValid()) << "an artist without sources has no tooltip";
    QAccessibleInterface* artists = QAccessible::queryAccessibleInterface(&shown.column(1));
    QAccessibleInterface* row = artists->child(shown.rowOf(1, "Tricky"));
    EXPECT_EQ(row->text(QAccessible::Name), "Tricky, 1 of 4 stars");
    EXPECT_EQ(row->text(QAccessible::Description), why);
    // Resting the pointer on the row shows it.
    const QPoint onTricky = shown.centreOfRow(1, shown.rowOf(1, "Tricky"));
    // A tooltip help event at the row's centre is what Qt sends when the pointer rests there.
    QHelpEvent help(QEvent::ToolTip, onTricky, shown.column(1).viewport()->mapToGlobal(onTricky));
    QApplication::sendEvent(shown.column(1).viewport(), &help);
    EXPECT_TRUE(waitUntil([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), why);
    // Hidden so the tooltip does not stay visible through the later steps.
    QToolTip::hideText();

    // The caption over the links says it too, is heard as the column's heading, and is never
    // selected, by click, key or assistive technology.
    shown.click(1, shown.rowOf(1, "Tricky"));
    MetaTableView& links = shown.column(2);
    ASSERT_GT(links.numberOfRows(), 1);
    EXPECT_EQ(links.heightOfRow(0), 29.0f);
    EXPECT_FALSE(links.tableViewShouldSelectRow(0));
    QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(&links)->child(0);
    EXPECT_EQ(caption->role(), QAccessible::Heading);
    EXPECT_EQ(caption->text(QAccessible::Name), "Tricky, Sources: " + why);
    EXPECT_FALSE(caption->state().selectable);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&links)->tableInterface()->selectRow(0));
    // Neither a click on the caption nor Home may select it, and column 1 keeps Tricky.
    shown.click(2, 0);
    shown.key(2, Qt::Key_Home);
    EXPECT_EQ(links.selectedRow(), -1);
    EXPECT_EQ(shown.selectedPrimary(1), "Tricky");

    // A link no application takes says so.
    const int acquisition = shown.rowOf(2, "Search with Acquisition");
    EXPECT_EQ(toolTipOf(2, acquisition).toString(), "No application on this system opens these links.");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&links)->child(acquisition)->text(QAccessible::Description),
              "No application on this system opens these links.");
    // A link that an application takes has no tooltip.
    EXPECT_FALSE(toolTipOf(2, shown.rowOf(2, "Search Google")).isValid());
}

TEST_F(Browsing, AQuickWalkEndsOnTheSelectedEntrysRowsWhateverOrderTheAnswersCameIn)
{
    // The selected entry's rows must be in column 1 once its answer is in, however the user
    // got there and whichever answers were still on their way or being folded meanwhile.
    const auto showsTheSelectedEntry = [](ShownWindow& shown) {
        const auto selected = shown.column(0).selectedNode();
        // Column 1 must show the selected node itself with all its rows, and more than one child,
        // which the test takes as the answer having come in.
        return selected && shown.column(1).rootNode() == selected
            && shown.column(1).numberOfRows() == int(selected->nodes().size()) && selected->nodes().size() > 1;
    };
    ShownWindow shown;

    // By double click along a chain of artists, each answer slower than the next.
    QStringList chain;
    for (int i = 0; i < 6; ++i)
        chain << QStringLiteral("Artist %1").arg(i);
    for (int i = 0; i + 1 < chain.size(); ++i) {
        // Each artist's answer leads to the next; delays fall from 300 ms for Artist 0 to 100 ms
        // for Artist 4 and Artist 5 answers at once, so later lookups finish before earlier ones.
        server.answers[chain[i]] = {{chain[i + 1].toUtf8().constData(), 90}, {"Massive Attack", 50}};
        server.delays[chain[i]] = 300 - 50 * i;
    }
    server.answers[chain.last()] = {{"Air", 10}};
    // The walk starts as from a corvale: link handed to the controller.
    shown.window.controller()->handleURLEvent("corvale:" + chain[0]);
    for (int i = 0; i + 1 < chain.size(); ++i) {
        // Each double click waits for the next artist to appear in column 1, then starts its
        // lookup while slower earlier answers may still be running.
        ASSERT_TRUE(waitUntil([&] { return shown.rowOf(1, chain[i + 1]) >= 0; })) << i;
        shown.doubleClick(1, shown.rowOf(1, chain[i + 1]));
    }
    EXPECT_TRUE(waitUntil([&] { return showsTheSelectedEntry(shown); })) << "after the double clicks";

    // By arrows through new lookups whose answers come back in the reverse order.
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("Fresh %1").arg(i);
        server.answers[name] = {{"Air", 10}, {"Tricky", 5}};
        // Delays run from 600 ms for Fresh 0 down to 100 ms for Fresh 5, so later lookups answer
        // first; none is selected when added.
        server.delays[name] = 600 - i * 100;
        shown.root().addNewLookupNodeWithStringAndSelect(name, false);
    }
    shown.column(0).setFocus();
    shown.column(0).selectRowByExtendingSelection(shown.rowOf(0, "Fresh 0"), false);
    // Four steps down and two up, 30 ms apart, leave several lookups in flight as the selection
    // moves.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) {
        QTest::keyClick(&shown.column(0), key);
        spinEventLoop(30);
    }
    EXPECT_TRUE(waitUntil([&] { return showsTheSelectedEntry(shown); })) << "after the arrows";

    // By double click from the recommendations while slow answers are folded into them.
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("Slow %1").arg(i);
        server.answers[name] = {{"Air", 10}, {QStringLiteral("Tip %1").arg(i).toUtf8().constData(), 50}};
        // Delays from 100 to 420 ms; each lookup is selected as it is added.
        server.delays[name] = 100 + i * 80;
        shown.root().addNewLookupNodeWithStringAndSelect(name, true);
    }
    for (int i = 0; i < 5; ++i) {
        // Row 3 is the recommendations entry, selected again on every round.
        shown.column(0).selectRowByExtendingSelection(3, false);
        spinEventLoop(20);
        // A double click only when column 1 holds more than a caption and one row; the row index
        // is capped at the last row, so a later round never aims past the end.
        if (shown.column(1).numberOfRows() > 2)
            shown.doubleClick(1, std::min(shown.column(1).numberOfRows() - 1, 1 + i));
        spinEventLoop(40);
    }
    EXPECT_TRUE(waitUntil([&] { return showsTheSelectedEntry(shown); })) << "after walking from the recommendations";
}
