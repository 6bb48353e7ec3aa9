// SPDX-License-Identifier: GPL-3.0-or-later
// The user's own music in the browser, over a real index of real tagged files: the mark on
// the rows of artists the user has (painted at 1x and 2x, selected and not), what a screen
// reader hears, "Hide Artists I Know" in a lookup's column and in the recommendations, the
// window's toggle and its stored key.
#include "Application/CorrelationNode.h"
#include "Application/HistoryNode.h"
#include "Application/LibraryMarks.h"
#include "Application/LibraryProgressStrip.h"
#include "Application/MusicFoldersDialog.h"
#include "ApplicationTestSupport.h"
#include "Browser/BrowserTestSupport.h"
#include "Library/LibraryIndex.h"

#include "support/TaggedAudioFiles.h"
#include "support/TestUtil.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr int rowWidth = 220;

// Each test gets a fresh temporary folder holding three tagged files, a LibraryIndex built over
// them and set as the shared index, and hiding switched off. TearDown runs before the members are
// destroyed, so the shared pointer is cleared while m_index still exists.
class LibraryMarks_ : public testing::Test {
protected:
    void SetUp() override
    {
        // QTemporaryDir can fail to create its folder; an ASSERT in SetUp stops the test before
        // anything is written.
        ASSERT_TRUE(m_dir.isValid());
        const QString music = m_dir.filePath(QStringLiteral("Music"));
        QDir().mkpath(music);
        using Tags = TaggedAudioFiles::Tags;
        ASSERT_TRUE(TaggedAudioFiles::write(music + QStringLiteral("/1.flac"), Tags{QStringLiteral("Massive Attack"), QStringLiteral("Massive Attack"), QStringLiteral("Mezzanine"), QStringLiteral("Angel"), 1, 1}));
        ASSERT_TRUE(TaggedAudioFiles::write(music + QStringLiteral("/2.mp3"), Tags{QStringLiteral("Massive Attack"), QStringLiteral("Massive Attack"), QStringLiteral("Mezzanine"), QStringLiteral("Teardrop"), 3, 1}));
        // An artist credit with "feat." and no album artist. The tests expect "Tricky" to count
        // one track and "Martina Topley-Bird" to be known, so this single file makes both names
        // owned.
        ASSERT_TRUE(TaggedAudioFiles::write(music + QStringLiteral("/3.ogg"), Tags{QStringLiteral("Tricky feat. Martina Topley-Bird"), {}, QStringLiteral("Maxinquaye"), QStringLiteral("Black Steel"), 1, 1}));
        m_index = std::make_unique<LibraryIndex>(m_dir.filePath(QStringLiteral("library.sqlite")));
        m_index->setFolders({music});
        // Scanning runs in the background; waiting here means every later count and mark sees all
        // three files.
        m_index->waitForIdle();
        // setShared takes a raw pointer; m_index keeps ownership, and TearDown clears the pointer
        // before the index is freed.
        LibraryIndex::setShared(m_index.get());
        // Hiding is global static state, so it is reset here so that one test's toggle cannot
        // change what the next test sees.
        LibraryMarks::setHidesKnownArtists(false);
    }
    void TearDown() override
    {
        LibraryMarks::setHidesKnownArtists(false);
        // An empty QVariant clears the stored "hide" key, so a value the Ctrl+H test wrote does
        // not stay for later tests.
        UserDefaults::standardUserDefaults().setObjectForKey(QVariant(), QString::fromLatin1(LibraryMarks::hideKnownArtistsKey));
        LibraryIndex::setShared(nullptr);
    }

    // Four rated rows. Two are in the library: Massive Attack with two tracks, and Tricky through
    // the "feat." credit. Goldfrapp and Lamb are not. nodes() holds the header row at 0, so rated
    // rows start at 1.
    static std::shared_ptr<CorrelationContainerNode> portisheadAnswer()
    {
        auto container = Node::nodeWithPrimary<CorrelationContainerNode>(QStringLiteral("Portishead"));
        container->setCorrelations(records({{"Massive Attack", 100}, {"Goldfrapp", 80}, {"Tricky", 60}, {"Lamb", 10}}));
        return container;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<LibraryIndex> m_index;
};

// Pixels differing from the row's background in a logical rectangle.
int inkIn(const QImage& image, const QRectF& logical)
{
    // Scales the logical rectangle to device pixels. At ratio 2 the mark place (158, 4, 11×15)
    // becomes (316, 8, 22×30); intersecting with the image rect keeps the loops in bounds.
    const qreal r = image.devicePixelRatio();
    const QRect pixels = QRectF(logical.topLeft() * r, logical.size() * r).toAlignedRect().intersected(image.rect());
    // The top-left pixel is taken as the background, so the rectangle must start on bare row; a
    // mark covering that corner would be counted inverted.
    const QRgb background = image.pixel(pixels.left(), pixels.top());
    int ink = 0;
    // right() and bottom() are inclusive in QRect, hence the <= bounds.
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            ink += image.pixel(x, y) != background ? 1 : 0;
    }
    return ink;
}

// The darkest and brightest grays in a logical rectangle.
std::pair<int, int> graysIn(const QImage& image, const QRectF& logical)
{
    const qreal r = image.devicePixelRatio();
    const QRect pixels = QRectF(logical.topLeft() * r, logical.size() * r).toAlignedRect().intersected(image.rect());
    // The values start at the opposite extremes so that the first pixel sets both; an empty
    // rectangle returns {255, 0}.
    int darkest = 255, brightest = 0;
    for (int x = pixels.left(); x <= pixels.right(); ++x) {
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
        }
    }
    return {darkest, brightest};
}

TEST_F(LibraryMarks_, RowsOfArtistsInTheLibraryCarryTheMarkAtEveryRatioSelectedOrNot)
{
    // Equal ratings: four stars each, so the marks sit at the same place.
    auto container = Node::nodeWithPrimary<CorrelationContainerNode>(QStringLiteral("Portishead"));
    // With equal ratings both rows draw the same stars, so one fixed rectangle fits the mark on
    // either row.
    container->setCorrelations(records({{"Massive Attack", 50}, {"Goldfrapp", 50}}));
    // Index 0 is the header row, so the two rated rows are at 1 and 2.
    auto owned = std::dynamic_pointer_cast<CorrelationNode>(container->nodes().at(1));
    auto other = std::dynamic_pointer_cast<CorrelationNode>(container->nodes().at(2));
    // Left of the four stars (3 + 44 points from the right edge), 4 points apart, 11 wide.
    const QRectF markPlace(rowWidth - 3 - 44 - 4 - 11, 4, 11, 15);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage plainOwned = renderRow(*owned, rowWidth, 0, ratio);
        const QImage plainOther = renderRow(*other, rowWidth, 0, ratio);
        // More than 10 changed pixels counts as a drawn mark. The row not in the library must
        // leave the rectangle blank.
        EXPECT_GT(inkIn(plainOwned, markPlace), 10);
        EXPECT_EQ(inkIn(plainOther, markPlace), 0);
        // The darkest gray below 170 shows the mark stands out on an unselected row.
        EXPECT_LT(graysIn(plainOwned, markPlace).first, 170) << "gray on an unselected row";
        // The test's messages treat index values 2 and 3 as selected rows; the mark must turn pure
        // white on both.
        for (const std::int32_t index : {2, 3}) {
            const QImage selected = renderRow(*owned, rowWidth, index, ratio);
            EXPECT_EQ(graysIn(selected, markPlace).second, 255) << "white on a selected row";
            EXPECT_GT(inkIn(selected, markPlace), 10);
        }
    }
}

TEST_F(LibraryMarks_, ScreenReadersAndTooltipsSayWhatIsInTheLibrary)
{
    auto container = portisheadAnswer();
    // Returns an empty pointer when no row has the name.
    const auto rowNamed = [&](const QString& name) {
        for (const auto& node : container->nodes()) {
            if (node->primaryString() == name)
                return std::dynamic_pointer_cast<CorrelationNode>(node);
        }
        return std::shared_ptr<CorrelationNode>();
    };
    EXPECT_TRUE(rowNamed(QStringLiteral("Massive Attack"))->accessibleText().endsWith(QLatin1String(", in your library")));
    // Two files carry Massive Attack, so the tooltip reads "2 tracks". Tricky's single file uses
    // the singular form.
    EXPECT_EQ(rowNamed(QStringLiteral("Massive Attack"))->toolTip(), QStringLiteral("2 tracks in your library"));
    EXPECT_EQ(rowNamed(QStringLiteral("Tricky"))->toolTip(), QStringLiteral("1 track in your library"));
    EXPECT_FALSE(rowNamed(QStringLiteral("Goldfrapp"))->accessibleText().contains(QLatin1String("library")));
    EXPECT_TRUE(rowNamed(QStringLiteral("Goldfrapp"))->toolTip().isEmpty());
    // Without an index nothing is marked.
    LibraryIndex::setShared(nullptr);
    EXPECT_FALSE(rowNamed(QStringLiteral("Massive Attack"))->accessibleText().contains(QLatin1String("library")));
}

TEST_F(LibraryMarks_, HidingKnownArtistsKeepsStarsAndOrderAndSaysHowManyInTheCaption)
{
    auto container = portisheadAnswer();
    std::vector<std::uint32_t> stars;
    // Stars are recorded for every rated row (skipping the header) so they can be compared after
    // hiding changes what is shown.
    for (std::size_t i = 1; i < container->nodes().size(); ++i)
        stars.push_back(std::dynamic_pointer_cast<CorrelationNode>(container->nodes().at(i))->nStars());
    const auto shownNames = [&] {
        QStringList names;
        for (const auto& node : container->shownNodes())
            names.append(node->primaryString());
        return names;
    };
    EXPECT_EQ(shownNames(), (QStringList{"Similar to Portishead", "Massive Attack", "Goldfrapp", "Tricky", "Lamb"}));

    LibraryMarks::setHidesKnownArtists(true);
    // Massive Attack and Tricky drop out. The header caption counts them, and the remaining rows
    // keep their order.
    EXPECT_EQ(shownNames(), (QStringList{"Similar to Portishead — 2 you know hidden", "Goldfrapp", "Lamb"}));
    EXPECT_EQ(container->hiddenCount(), 2);
    // Three plays make an artist known too.
    for (int i = 0; i < 3; ++i)
        m_index->recordPlay({QStringLiteral("Lamb"), QStringLiteral("Gorecki"), QStringLiteral("Lamb"), 300, QDateTime::currentDateTimeUtc()});
    // The count rises to 3 without toggling again, so shownNodes is worked out afresh from the
    // index on each call.
    EXPECT_EQ(shownNames(), (QStringList{"Similar to Portishead — 3 you know hidden", "Goldfrapp"}));
    // Hiding does not change the stars: each row keeps the star count it had before any row was
    // hidden.
    for (std::size_t i = 1; i < container->nodes().size(); ++i)
        EXPECT_EQ(std::dynamic_pointer_cast<CorrelationNode>(container->nodes().at(i))->nStars(), stars.at(i - 1));

    LibraryMarks::setHidesKnownArtists(false);
    EXPECT_EQ(shownNames().first(), QStringLiteral("Similar to Portishead"));
    EXPECT_EQ(shownNames().size(), 5);
    // Lets index work started by recordPlay finish before TearDown detaches the index.
    m_index->waitForIdle();
}

TEST_F(LibraryMarks_, TheRecommendationsHideKnownArtistsToo)
{
    // HistoryNode is a singleton shared across tests, so it is reset before use and again at the
    // end.
    auto history = HistoryNode::instance();
    history->setPrimary(QStringLiteral("Your Recommendations")); // as the root names it
    history->resetHistory();
    // Massive Attack is owned, and Martina Topley-Bird is known through the "feat." credit, so
    // only Moloko stays shown.
    history->addCorrelations(records({{"Massive Attack", 9}, {"Moloko", 8}, {"Martina Topley-Bird", 7}}));
    LibraryMarks::setHidesKnownArtists(true);
    QStringList names;
    for (const auto& node : history->shownNodes())
        names.append(node->primaryString());
    EXPECT_EQ(names, (QStringList{"Your Recommendations — 2 you know hidden", "Moloko"}));
    // The second line under the entry names no artist the column hides.
    history->updateSummary();
    EXPECT_EQ(history->secondaryString(), QStringLiteral("Moloko"));
    LibraryMarks::setHidesKnownArtists(false);
    EXPECT_EQ(history->shownNodes().front()->primaryString(), QStringLiteral("Your Recommendations"));
    history->updateSummary();
    EXPECT_EQ(history->secondaryString(), QStringLiteral("Massive Attack, Moloko, Martina Topley-Bird"));
    // Keeps these rows from carrying over into later tests through the singleton.
    history->resetHistory();
}

TEST_F(LibraryMarks_, ControlHTogglesHidingStoresItAndTheSelectionFollowsItsRow)
{
    ShownWindow shown;
    shown.window.setLibraryIndex(m_index.get());
    auto container = portisheadAnswer();
    // setRootNodeInColumn puts the answer in column 1 of the browser.
    shown.browser().setRootNodeInColumn(container, 1);
    MetaTableView& column = shown.column(1);
    // Five rows: the header plus the four rated rows.
    ASSERT_EQ(column.objects().size(), 5u);
    // Row 4 is Lamb, counting the header at 0.
    column.selectRowByExtendingSelection(4, false); // Lamb, below two known artists
    ASSERT_EQ(column.selectedNode()->primaryString(), QStringLiteral("Lamb"));

    // Ctrl+H drives the window's action. That action sets the hiding flag and stores it under
    // "HideKnownArtists".
    QTest::keyClick(&shown.window, Qt::Key_H, Qt::ControlModifier);
    EXPECT_TRUE(shown.window.hideKnownArtistsAction()->isChecked());
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey(QStringLiteral("HideKnownArtists")).toBool());
    // Three rows: the header, Goldfrapp and Lamb.
    EXPECT_EQ(column.objects().size(), 3u);
    ASSERT_TRUE(column.selectedNode());
    // The selection follows the node, not the row number: Lamb moves from row 4 to row 2 and stays
    // selected.
    EXPECT_EQ(column.selectedNode()->primaryString(), QStringLiteral("Lamb"));
    EXPECT_EQ(column.objects().front()->primaryString(), QStringLiteral("Similar to Portishead — 2 you know hidden"));

    // A selected row that is hidden loses the selection rather than passing it to another.
    QTest::keyClick(&shown.window, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(column.objects().size(), 5u);
    column.selectRowByExtendingSelection(1, false); // Massive Attack
    QTest::keyClick(&shown.window, Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(column.selectedNode());
}

TEST_F(LibraryMarks_, TheIndexChangingRedrawsTheColumns)
{
    ShownWindow shown;
    shown.window.setLibraryIndex(m_index.get());
    // Hiding is switched on before the column is filled, so the first fill is already filtered.
    LibraryMarks::setHidesKnownArtists(true);
    auto container = portisheadAnswer();
    shown.browser().setRootNodeInColumn(container, 1);
    MetaTableView& column = shown.column(1);
    EXPECT_EQ(column.objects().size(), 3u);
    // A new file of Goldfrapp's: the folder watcher re-reads it and the row goes.
    ASSERT_TRUE(TaggedAudioFiles::write(m_dir.filePath(QStringLiteral("Music/4.flac")),
        TaggedAudioFiles::Tags{QStringLiteral("Goldfrapp"), {}, QStringLiteral("Felt Mountain"), QStringLiteral("Utopia"), 1, 1}));
    // Waits up to 10 seconds for the index to pick up the new file and the column to redraw. Two
    // rows means the header and Lamb.
    EXPECT_TRUE(waitUntil([&] { return column.objects().size() == 2u; }, 10000));
}

TEST_F(LibraryMarks_, AMissingFolderIsOneQuietLineAndNoMark)
{
    ShownWindow shown;
    // A separate database pointed at a folder that does not exist, in place of the fixture's
    // index.
    LibraryIndex index(m_dir.filePath(QStringLiteral("other.sqlite")));
    LibraryIndex::setShared(&index);
    shown.window.setLibraryIndex(&index);
    LibraryProgressStrip* strip = shown.window.libraryProgressStrip();
    // With no folders set, the strip stays hidden.
    EXPECT_FALSE(strip->isVisible());
    index.setFolders({m_dir.filePath(QStringLiteral("Unmounted"))});
    index.waitForIdle();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->label()->text().contains(QLatin1String("Unmounted")));
    // A missing folder gets a label only; there is no progress bar or cancel button, because
    // nothing is being scanned.
    EXPECT_FALSE(strip->bar()->isVisible());
    EXPECT_FALSE(strip->cancelButton()->isVisible());
    // The shared index is now the new one, which never read the fixture's music, so nothing is
    // marked.
    EXPECT_EQ(LibraryMarks::trackCount(QStringLiteral("Massive Attack")), 0);
    // The window is detached before the local index is destroyed at the end of the body.
    shown.window.setLibraryIndex(nullptr);
}

TEST(LibraryProgressStrip, SaysHowFarTheScanIsInTheUsersNumbers)
{
    // The US English locale groups thousands with commas. The default is set back to C afterward
    // so later tests do not inherit it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(LibraryProgressStrip::progressText(1234, 5678), QStringLiteral("Reading your music: 1,234 of 5,678 files"));
    QLocale::setDefault(QLocale::c());
}

TEST(MusicFoldersDialog, ListsEachFolderOnce)
{
    // "/music/a/" carries a trailing slash. Adding "/music/a" afterward is treated as the same
    // folder, and folders() lists it without the slash.
    MusicFoldersDialog dialog({QStringLiteral("/music/a/"), QStringLiteral("/music/b")});
    dialog.addFolder(QStringLiteral("/music/a"));
    dialog.addFolder(QStringLiteral("/music/c"));
    EXPECT_EQ(dialog.folders(), (QStringList{"/music/a", "/music/b", "/music/c"}));
    // Row 1 is "/music/b".
    dialog.list()->setCurrentRow(1);
    dialog.removeButton()->click();
    EXPECT_EQ(dialog.folders(), (QStringList{"/music/a", "/music/c"}));
}

} // namespace
