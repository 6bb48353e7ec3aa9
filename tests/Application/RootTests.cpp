// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/BrondelNode.h"
#include "Application/Browser/BrowserView.h"
#include "Application/Browser/CVBrowserView.h"
#include "Application/Browser/MetaTableView.h"
#include "Application/CorrelationLookupNode.h"
#include "Application/HistoryNode.h"
#include "Application/MainNode.h"
#include "Application/iTunesNode.h"
#include "Platform/NotificationCenter.h"

#include "ApplicationTestSupport.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace {

// A browser in a shown, active window, so focus changes are real.
struct ShownBrowser {
    // The window owns the browser as its Qt child, so the browser is destroyed with the window and
    // is never deleted on its own.
    QWidget window;
    CVBrowserView* browser;
    ShownBrowser()
        : browser(new CVBrowserView(&window))
    {
        window.resize(600, 300);
        window.show();
        // Showing and activating before any step lets hasFocus report true in the tests. The
        // wait's result is dropped, so a window manager that refuses activation does not fail
        // construction.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
    }
    // Column 0 lists the root's entries. Column 1 shows the rows of the entry selected in column
    // 0, as the duplicate-name test checks.
    MainNode& root() { return *browser->mainNode(); }
    MetaTableView& column(int i) { return *browser->tableAtIndex(i); }
};

} // namespace

// With no saved lookups the root holds a blank caption, three fixed sources and a separator, in
// that order. Types are checked by cast. The three sources must each have a picture.
TEST(Root, AFreshProfileHasTheFiveFixedEntries)
{
    CVBrowserView browser;
    const auto root = browser.rootNode();
    ASSERT_EQ(root->nodes().size(), 5u);
    const auto& entries = root->nodes();
    EXPECT_NE(std::dynamic_pointer_cast<TitleNode>(entries[0]), nullptr);
    EXPECT_EQ(entries[0]->primaryString(), "");
    EXPECT_NE(std::dynamic_pointer_cast<iTunesNode>(entries[1]), nullptr);
    EXPECT_EQ(entries[1]->primaryString(), "Current iTunes Artist");
    EXPECT_EQ(entries[1]->secondaryString(), "");
    EXPECT_NE(std::dynamic_pointer_cast<BrondelNode>(entries[2]), nullptr);
    EXPECT_EQ(entries[2]->primaryString(), "Brondel's Picks");
    EXPECT_EQ(entries[2]->secondaryString(), "hand chosen for your enjoyment");
    // The history entry is compared by identity with the shared instance, so the root must hold
    // that singleton and not a fresh node of the same type.
    EXPECT_EQ(entries[3], HistoryNode::instance());
    EXPECT_EQ(entries[3]->primaryString(), "Your Recommendations");
    EXPECT_EQ(entries[3]->secondaryString(), " ");
    EXPECT_NE(std::dynamic_pointer_cast<SeparatorNode>(entries[4]), nullptr);
    // Only rows 1 to 3 are checked for pictures. The caption and the separator are left out.
    for (int i : {1, 2, 3})
        EXPECT_FALSE(entries[std::size_t(i)]->image().isNull()) << i;
    // Row 0, the blank caption, is selected at start, and there is no column at index 3.
    EXPECT_EQ(browser.tableAtIndex(0)->selectedRow(), 0) << "the browser starts on the blank caption";
    EXPECT_EQ(browser.tableAtIndex(3), nullptr);
}

// The saved list mixes a number with a repeated text. The 7 is dropped and the repeat kept, so 5
// fixed entries plus A, B, A makes 8. Each lookup entry starts with a single row reading "Similar
// to" plus its name.
TEST(Root, SavedLookupsFollowTheFixedEntriesInSavedOrder)
{
    UserDefaults::standardUserDefaults().setObjectForKey(QVariantList{"A", 7, "B", "A"}, "CorrelationLookupNodes");
    CVBrowserView browser;
    const auto root = browser.rootNode();
    ASSERT_EQ(root->nodes().size(), 8u) << "non-texts are passed over; duplicates stay";
    EXPECT_EQ(primaries(*root).mid(5), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(primaries(*root->nodes()[5]), QStringList{"Similar to A"});
    EXPECT_EQ(primaries(*root->nodes()[6]), QStringList{"Similar to B"});
}

// Two equal saved names give 7 entries. Adding the name in other letter case adds nothing. It
// selects row 5, the first of the pair, puts focus back on column 0, and shows that entry's rows
// in column 1.
TEST(Root, ANameAlreadyThereInAnyCaseIsSelectedNotAdded)
{
    UserDefaults::standardUserDefaults().setObjectForKey(QStringList{"Pink Floyd", "Pink Floyd"}, "CorrelationLookupNodes");
    ShownBrowser shown;
    shown.column(1).setFocus();
    shown.root().addNewLookupNodeWithStringAndSelect("PINK floyd", true);
    EXPECT_EQ(shown.root().nodes().size(), 7u);
    EXPECT_EQ(shown.column(0).selectedRow(), 5) << "the first of two equal entries";
    EXPECT_TRUE(shown.column(0).hasFocus());
    EXPECT_EQ(shown.column(1).rootNode(), shown.root().nodes()[5]) << "its rows are shown next";

    // Matching covers the fixed entries too. A fixed caption typed in lower case selects row 3 and
    // adds no lookup.
    shown.column(1).setFocus();
    shown.root().addNewLookupNodeWithStringAndSelect("your recommendations", true);
    EXPECT_EQ(shown.column(0).selectedRow(), 3) << "fixed entries take part";
    EXPECT_TRUE(shown.column(0).hasFocus());

    // The empty name is refused, so the count stays 7 and row 3 stays selected. The blank caption
    // at row 0 is not treated as a match.
    shown.root().addNewLookupNodeWithStringAndSelect("", true);
    EXPECT_EQ(shown.root().nodes().size(), 7u);
    EXPECT_EQ(shown.column(0).selectedRow(), 3) << "the empty name is refused, not matched with the blank caption";
}

// Saved names are cleaned on load: the blank one is dropped and the one padded with a no-break
// space is trimmed. Typed names are trimmed of any Unicode space and composed before a case-blind
// match, so o plus a combining diaeresis finds the composed entry.
TEST(Root, NamesAreTrimmedComposedAndComparedAsTheSameArtist)
{
    UserDefaults::standardUserDefaults().setObjectForKey(QStringList{"Portishead", "Bj\u00f6rk", "  ", "\u00a0Air "}, "CorrelationLookupNodes");
    ShownBrowser shown;
    ASSERT_EQ(primaries(shown.root()).mid(MainNode::numberOfFixedEntries), (QStringList{"Portishead", "Bj\u00f6rk", "Air"}))
        << "a blank saved name is passed over, a padded one trimmed";
    const struct {
        const char* typed;
        const char* selected; // the entry selected, or nullptr when the name is refused
    } cases[] = {
        {"  portishead  ", "Portishead"},
        {"\tPORTISHEAD\u2003", "Portishead"},      // a tab and an em space
        {"Bjo\u0308rk", "Bj\u00f6rk"},              // o and a combining diaeresis
        {"\u3000air\u00a0", "Air"},                 // ideographic and no-break spaces
        {"   ", nullptr},
        {"\u2003\u00a0", nullptr},
        {" Sigur Ro\u0301s ", "Sigur R\u00f3s"},    // new: added trimmed and composed
    };
    // Each round first selects row 1. A refused name can then be seen leaving that selection in
    // place, while an accepted one moves it to its entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        shown.column(0).selectRowByExtendingSelection(1, false);
        shown.root().addNewLookupNodeWithStringAndSelect(QString::fromUtf8(c.typed), true);
        const auto selected = shown.column(0).selectedNode();
        if (c.selected)
            EXPECT_EQ(selected->primaryString(), QString::fromUtf8(c.selected));
        else
            EXPECT_EQ(shown.column(0).selectedRow(), 1) << "refused: the selection stays";
    }
    // Only the one new name was appended. Saving writes the four lookup names in cleaned form and
    // leaves out the fixed entries.
    EXPECT_EQ(primaries(shown.root()).mid(MainNode::numberOfFixedEntries), (QStringList{"Portishead", "Bj\u00f6rk", "Air", "Sigur R\u00f3s"}));
    shown.root().saveDefaults();
    EXPECT_EQ(UserDefaults::standardUserDefaults().objectForKey("CorrelationLookupNodes").toStringList(),
              (QStringList{"Portishead", "Bj\u00f6rk", "Air", "Sigur R\u00f3s"}))
        << "only clean names are saved";
}

// The fake server answers for the name. Adding with select makes a sixth root row, selects it at
// row 5 and starts its lookup. Column 1 is polled until it holds 3 rows, the caption plus two
// answers. The server must have been asked exactly once, for that name.
TEST(Root, SelectingAnAddedLookupStartsItAndShowsItsRows)
{
    SimilarArtistServer server;
    server.answers["Yes"] = {{"Genesis", 9}, {"Rush", 4}};
    ShownBrowser shown;
    shown.root().addNewLookupNodeWithStringAndSelect("Yes", true);
    ASSERT_EQ(shown.root().nodes().size(), 6u);
    EXPECT_EQ(shown.column(0).selectedRow(), 5);
    EXPECT_EQ(shown.column(0).numberOfRows(), 6) << "the new entry is shown";
    ASSERT_TRUE(waitUntil([&] { return shown.column(1).numberOfRows() == 3; }));
    EXPECT_EQ(shown.column(1).nodeAtRow(1)->primaryString(), "Genesis");
    EXPECT_EQ(server.askedArtists(), QStringList{"Yes"});
}

// With select false the entry is still appended and shown as the sixth row, but row 3 stays
// selected.
TEST(Root, AddingWithoutSelectAppendsAndLeavesTheSelection)
{
    ShownBrowser shown;
    shown.column(0).selectRowByExtendingSelection(3, false);
    shown.root().addNewLookupNodeWithStringAndSelect("Kraftwerk", false);
    EXPECT_EQ(shown.root().nodes().size(), 6u);
    EXPECT_EQ(shown.column(0).numberOfRows(), 6);
    EXPECT_EQ(shown.column(0).selectedRow(), 3);
}

// The saved B loads at row 5, and A and C are appended at rows 6 and 7. Removing row 6 takes out
// A. On quit the store is written, and a fresh read of the file gives B then C, with no fixed
// entries.
TEST(Root, QuittingStoresOnlyThePlainLookupsInRowOrder)
{
    postApplicationWillTerminateOnQuit();
    UserDefaults::standardUserDefaults().setObjectForKey(QStringList{"B"}, "CorrelationLookupNodes");
    CVBrowserView browser;
    browser.mainNode()->addNewLookupNodeWithStringAndSelect("A", false);
    browser.mainNode()->addNewLookupNodeWithStringAndSelect("C", false);
    browser.rootNode()->removeNode(browser.rootNode()->nodes()[6].get()); // the user deleted "A"
    // The quit is queued, so exec starts and then returns at once, running the shutdown path
    // inside the test.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    UserDefaults reread(UserDefaults::standardFilePath());
    EXPECT_EQ(reread.arrayForKey("CorrelationLookupNodes"), (QVariantList{"B", "C"}));
}
