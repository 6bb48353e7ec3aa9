// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/CorrelationNode.h"
#include "Application/URLQueryNode.h"

#include "ApplicationTestSupport.h"
#include "support/DesktopApplications.h"
#include "support/OpenedLinks.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLocale>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The rows after the caption: the eight links of old with their two separators, a separator,
// then the links a Linux listener uses.
enum LinkRow { Google = 1, iTunes = 9, Acquisition = 10, MusicBrainz = 12, ListenBrainz, Bandcamp, Wikipedia, YouTube, Discogs };

// Builds a detached correlation row for the name, gives it the sources and calls its selection
// hook before its child rows are read. The child at the index is returned as a link, or null when
// that row is no link, such as a separator.
std::shared_ptr<URLQueryNode> linkOf(const QString& artist, int index, const QList<CorrelationSource>& sources = {})
{
    auto row = Node::nodeWithPrimary<CorrelationNode>(artist);
    row->sources = sources;
    row->nodeWasSelected();
    // The link keeps its parent alive only through us: hold the row in a static list.
    static std::vector<std::shared_ptr<Node>> keep;
    keep.push_back(row);
    // at throws on an index past the rows, so a wrong index ends the test with an exception rather
    // than reading out of range.
    return std::dynamic_pointer_cast<URLQueryNode>(row->nodes().at(std::size_t(index)));
}

} // namespace

// Rows 4 and 8 are dividers and are skipped. Both app schemes have handlers here, so the store and
// acquisition rows keep their app addresses. Links are never selectable as rows. Row 9 has a 16 by
// 16 picture, row 10 is drawn 4 points lower, and row 1 has no picture.
TEST(SearchLinks, EachServiceHasItsTextAndAddress)
{
    // The handler set lives for the whole test, so every link built after it sees both schemes as
    // handled.
    const DesktopApplications applications({"itms", "acquisitionsearch"});
    const struct {
        int index;
        const char* text;
        const char* address;
    } cases[] = {
        {1, "Search Google", "http://www.google.com/search?q=Pink%20Floyd"},
        {2, "Search Google Images", "http://images.google.com/images?q=Pink%20Floyd"},
        {3, "Search Google News", "http://news.google.com/news?hl=en&edition=us&q=Pink%20Floyd"},
        {5, "Search Amazon.com", "http://www.amazon.com/exec/obidos/external-search?tag=quorvix&mode=blended&index=music&keyword=Pink%20Floyd"},
        {6, "Search Everything2", "http://everything2.com/index.pl?node=Pink%20Floyd"},
        {7, "Search Rolling Stone", "http://www.rollingstone.com/bin/search/?st=music&query=Pink%20Floyd&1.x=0&1.y=0"},
        {9, "Search iTunes Music Store", "itms://phobos.apple.com/WebObjects/MZSearch.woa/wa/com.apple.jingle.search.DirectAction/search?term=Pink%20Floyd&type=artistName"},
        {10, "Search with Acquisition", "acquisitionsearch://Pink%20Floyd"},
    };
    for (const auto& c : cases) {
        const auto link = linkOf("Pink Floyd", c.index);
        ASSERT_NE(link, nullptr) << c.text;
        EXPECT_EQ(link->primaryString(), c.text);
        EXPECT_EQ(link->addressText(), c.address);
        EXPECT_FALSE(link->canSelectNode());
    }
    EXPECT_EQ(linkOf("Pink Floyd", 9)->image().size(), QSizeF(16, 16));
    EXPECT_EQ(linkOf("Pink Floyd", 10)->imageOffset(), QSizeF(0, 4));
    EXPECT_TRUE(linkOf("Pink Floyd", 1)->image().isNull());
}

// Reserved characters, non-ASCII letters, quotes and percent signs are all percent-encoded. The
// query value therefore decodes back to the exact name. A raw '&' would split the query, and a raw
// '%' would start a false escape.
TEST(SearchLinks, NamesThatAddressesCannotCarryPlainAreEncodedWhole)
{
    const struct {
        const char* name;
        const char* address;
    } cases[] = {
        {"Simon & Garfunkel", "http://www.google.com/search?q=Simon%20%26%20Garfunkel"},
        {"AC/DC", "http://www.google.com/search?q=AC%2FDC"},
        {"Bj\u00f6rk", "http://www.google.com/search?q=Bj%C3%B6rk"},
        {"\"Weird Al\" Yankovic", "http://www.google.com/search?q=%22Weird%20Al%22%20Yankovic"},
        {"100% Pure", "http://www.google.com/search?q=100%25%20Pure"},
    };
    // Opening is captured for the listed schemes, so nothing reaches a real browser.
    OpenedLinks links({"http", "itms", "acquisitionsearch"});
    for (const auto& c : cases) {
        const auto google = linkOf(QString::fromUtf8(c.name), 1);
        EXPECT_EQ(google->addressText(), c.address);
        google->nodeAction();
        ASSERT_FALSE(links.opened.isEmpty()) << c.name;
        // The encoded bytes are compared rather than QUrl objects, so an equality that ignores
        // encoding cannot hide a difference.
        EXPECT_EQ(links.opened.last().toEncoded(), QByteArray(c.address));
        EXPECT_EQ(QUrlQuery(links.opened.last()).queryItemValue("q", QUrl::FullyDecoded), QString::fromUtf8(c.name))
            << "the service searches for the whole name";
    }
}

// Entering sets hover and the alternate text. The press is claimed but opens nothing. Only the
// release opens, once, and leaving clears both flags.
TEST(SearchLinks, PointerStatesAndTheReleaseOpensTheLink)
{
    OpenedLinks links({"http", "itms", "acquisitionsearch"});
    const auto link = linkOf("Pink Floyd", 1);
    link->mouseEnteredCurrentFrame(nullptr, QRectF());
    EXPECT_TRUE(link->isMouseOver);
    EXPECT_TRUE(link->shouldDrawAlternateText);
    EXPECT_TRUE(link->nodeMouseDown(nullptr)) << "the row handles the press itself";
    EXPECT_TRUE(link->isMouseDown);
    EXPECT_TRUE(links.opened.isEmpty()) << "nothing opens on the press";
    EXPECT_TRUE(link->nodeMouseUp(nullptr));
    EXPECT_FALSE(link->isMouseDown);
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened.first(), QUrl("http://www.google.com/search?q=Pink%20Floyd"));
    link->mouseExitedCurrentFrame(nullptr, QRectF());
    EXPECT_FALSE(link->isMouseOver);
    EXPECT_FALSE(link->shouldDrawAlternateText);

    // A link without a parent has no artist; an address that does not parse opens nothing.
    auto orphan = Node::node<GoogleNode>();
    // The query parameter is still written, with an empty value, rather than dropped.
    EXPECT_EQ(orphan->addressText(), "http://www.google.com/search?q=");
}

TEST(SearchLinks, EveryLinkReachesItsApplicationWithTheNameAsWritten)
{
    // Web and store links go through Qt's URL handling unchanged; the Acquisition address puts
    // the name where URL rules expect a host (lower-cased, a space refused), so it reaches the
    // desktop's opener byte for byte.
    const DesktopApplications applications({"itms", "acquisitionsearch"});
    // Only http and itms opens are captured. Acquisition links go on to the desktop's opener and
    // are read back through a separate list.
    OpenedLinks links({"http", "itms"});
    linkOf("Tricky", 9)->nodeAction();
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened.last().toEncoded(), "itms://phobos.apple.com/WebObjects/MZSearch.woa/wa/com.apple.jingle.search.DirectAction/search?term=Tricky&type=artistName");
    for (const char* name : {"Tricky", "Pink Floyd", "Bj\u00f6rk", "Simon & Garfunkel"})
        linkOf(QString::fromUtf8(name), 10)->nodeAction();
    QStringList opened = links.openedByTheDesktop(4);
    opened.sort(); // each opener runs on its own
    EXPECT_EQ(opened, (QStringList{"acquisitionsearch://Bj%C3%B6rk", "acquisitionsearch://Pink%20Floyd",
                                   "acquisitionsearch://Simon%20%26%20Garfunkel", "acquisitionsearch://Tricky"}));
    EXPECT_EQ(links.opened.size(), 1) << "nothing else was opened";
}


// When a listenbrainz source carries an identifier in the standard form, both the MusicBrainz and
// ListenBrainz links go to the artist page, with the identifier lower-cased. A value not in that
// form, or no identifier at all, gives a search by name. All of these open over https, have a
// 16-pixel picture and no tooltip.
TEST(SearchLinks, TheLinuxListenersLinksFollowTheOldOnesAndOpenTheirAddresses)
{
    const QString id = QStringLiteral("8f6bd1e4-fbe1-4f50-aa9b-94c450ec0f11");
    const QList<CorrelationSource> withId = {{"lastfm", 70, {}}, {"listenbrainz", 82, id.toUpper()}};
    // This value is not in identifier form, so it must stay out of the path; the expected address
    // is the name search.
    const QList<CorrelationSource> badId = {{"listenbrainz", 82, "../../admin"}};
    const struct {
        const char* label;
        const char* artist;
        QList<CorrelationSource> sources;
        int index;
        const char* text;
        const char* address;
    } cases[] = {
        {"MusicBrainzById", "Portishead", withId, MusicBrainz, "MusicBrainz", "https://musicbrainz.org/artist/8f6bd1e4-fbe1-4f50-aa9b-94c450ec0f11"},
        {"MusicBrainzSearch", "Bj\u00f6rk", {}, MusicBrainz, "MusicBrainz", "https://musicbrainz.org/search?type=artist&query=Bj%C3%B6rk"},
        {"MusicBrainzNotAnId", "Portishead", badId, MusicBrainz, "MusicBrainz", "https://musicbrainz.org/search?type=artist&query=Portishead"},
        {"ListenBrainzById", "Portishead", withId, ListenBrainz, "ListenBrainz", "https://listenbrainz.org/artist/8f6bd1e4-fbe1-4f50-aa9b-94c450ec0f11/"},
        {"ListenBrainzSearch", "Simon & Garfunkel", {}, ListenBrainz, "ListenBrainz",
         "https://listenbrainz.org/search/?search_term=Simon%20%26%20Garfunkel&search_type=artist"},
        {"Bandcamp", "Simon & Garfunkel", withId, Bandcamp, "Search Bandcamp", "https://bandcamp.com/search?q=Simon%20%26%20Garfunkel&item_type=b"},
        {"Wikipedia", "Bj\u00f6rk", {}, Wikipedia, "Search Wikipedia", "https://de.wikipedia.org/w/index.php?search=Bj%C3%B6rk"},
        {"YouTube", "Simon & Garfunkel", {}, YouTube, "Search YouTube", "https://www.youtube.com/results?search_query=Simon%20%26%20Garfunkel"},
        {"Discogs", "Bj\u00f6rk", {}, Discogs, "Search Discogs", "https://www.discogs.com/search/?q=Bj%C3%B6rk&type=artist"},
    };
    // The German locale makes the Wikipedia case resolve to the de subdomain. The default locale
    // is global, so the test ends by restoring the system one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    OpenedLinks links({"https"});
    for (const auto& c : cases) {
        const auto link = linkOf(QString::fromUtf8(c.artist), c.index, c.sources);
        ASSERT_NE(link, nullptr) << c.label;
        EXPECT_EQ(link->primaryString(), c.text) << c.label;
        EXPECT_EQ(link->image().size(), QSizeF(16, 16)) << c.label << ": each has its picture";
        EXPECT_TRUE(link->isOpenable()) << c.label;
        EXPECT_TRUE(link->toolTip().isEmpty()) << c.label;
        link->nodeAction();
        ASSERT_FALSE(links.opened.isEmpty()) << c.label;
        EXPECT_EQ(links.opened.last().toEncoded(), QByteArray(c.address)) << c.label;
    }
    // One open per case, nine in all, so no case opened twice.
    EXPECT_EQ(links.opened.size(), qsizetype(std::size(cases)));
    const auto row = linkOf("Air", MusicBrainz)->parentNode();
    // The row before the first new link is a separator, setting them apart from the older links.
    EXPECT_EQ(row->nodes().at(MusicBrainz - 1)->rowRole(), RKTableCell::RowRole::Separator) << "a divider after the old links";

    // Wikipedia in the user's language, English where the locale names none.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The locale picks the subdomain: French gives fr, and the C locale names no language, so en
    // is used.
    EXPECT_EQ(linkOf("Air", Wikipedia)->addressText(), "https://fr.wikipedia.org/w/index.php?search=Air");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(linkOf("Air", Wikipedia)->addressText(), "https://en.wikipedia.org/w/index.php?search=Air");
    QLocale::setDefault(QLocale::system());
}

// The store scheme is matched regardless of case, as the ITMS case shows. With a handler the store
// link keeps its app address, and without one it falls back to a web search, so it always opens.
// The acquisition link has no fallback. Without its handler it cannot open, shows a tooltip, draws
// no white hover text and opens nothing. Both ways of listing handlers count alike.
TEST(SearchLinks, ALinkWithoutAnApplicationFallsBackToTheWebOrIsDimmed)
{
    const QString storeApp = QStringLiteral("itms://phobos.apple.com/WebObjects/MZSearch.woa/wa/com.apple.jingle.search.DirectAction/search?term=Bj%C3%B6rk&type=artistName");
    const QString storeWeb = QStringLiteral("https://music.apple.com/search?term=Bj%C3%B6rk");
    const QString noApplication = QStringLiteral("No application on this system opens these links.");
    const struct {
        const char* label;
        QStringList schemes;
        DesktopApplications::Listing listing;
        QString store;
        bool acquisitionOpens;
    } cases[] = {
        {"NoHandlers", {}, DesktopApplications::Listing::Cache, storeWeb, false},
        {"OtherSchemeOnly", {"mailto"}, DesktopApplications::Listing::Cache, storeWeb, false},
        {"BothInTheCache", {"itms", "acquisitionsearch"}, DesktopApplications::Listing::Cache, storeApp, true},
        {"BothAsDesktopFilesOnly", {"itms", "acquisitionsearch"}, DesktopApplications::Listing::DesktopFilesOnly, storeApp, true},
        {"StoreOnly", {"ITMS"}, DesktopApplications::Listing::Cache, storeApp, false},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so each case's handlers are undone before the next case.
        const DesktopApplications applications(c.schemes, c.listing);
        OpenedLinks links({"http", "https", "itms"});
        const auto store = linkOf("Bj\u00f6rk", iTunes);
        EXPECT_EQ(store->addressText(), c.store) << c.label;
        EXPECT_TRUE(store->isOpenable()) << c.label << ": the store link always opens somewhere";
        store->nodeAction();
        ASSERT_EQ(links.opened.size(), 1) << c.label;
        EXPECT_EQ(links.opened.first().toEncoded(), c.store.toLatin1()) << c.label;

        const auto acquisition = linkOf("Bj\u00f6rk", Acquisition);
        EXPECT_EQ(acquisition->isOpenable(), c.acquisitionOpens) << c.label;
        EXPECT_EQ(acquisition->toolTip(), c.acquisitionOpens ? QString() : noApplication) << c.label;
        acquisition->mouseEnteredCurrentFrame(nullptr, QRectF());
        EXPECT_EQ(acquisition->shouldDrawAlternateText, c.acquisitionOpens) << c.label << ": no white text without the capsule";
        acquisition->nodeAction();
        // The expected count is 1 or 0, so a dimmed link is checked to open nothing at all.
        EXPECT_EQ(links.openedByTheDesktop(c.acquisitionOpens ? 1 : 0).size(), c.acquisitionOpens ? 1 : 0) << c.label;
        EXPECT_TRUE(linkOf("Bj\u00f6rk", Google)->isOpenable()) << c.label << ": web links need no handler";
    }
}

// Draws the acquisition row with and without a handler at scales 1 and 2, and compares the darkest
// grey level. Below 40 means full-strength text, above 120 means dimmed. A dimmed row under the
// pointer must come out pixel for pixel the same.
TEST(SearchLinks, ARowThatCannotOpenIsDrawnDimmedAtEveryRatio)
{
    // The darkest pixel of the label tells a dimmed row from one drawn at full strength.
    const auto darkest = [](const QImage& image) {
        // Starts at white, 255, so any darker pixel lowers the result.
        int least = 255;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                least = std::min(least, qGray(image.pixel(x, y)));
        }
        return least;
    };
    for (const qreal ratio : {1.0, 2.0}) {
        QImage opens, dimmed, dimmedHovered;
        {
            // Each handler set is scoped to its block, so the second block starts with no
            // handlers.
            const DesktopApplications applications({"acquisitionsearch"});
            opens = renderRow(*linkOf("Pink Floyd", Acquisition), 200, 0, ratio);
        }
        {
            // Default constructed with no schemes, so the link cannot open.
            const DesktopApplications applications;
            const auto link = linkOf("Pink Floyd", Acquisition);
            dimmed = renderRow(*link, 200, 0, ratio);
            link->mouseEnteredCurrentFrame(nullptr, QRectF());
            dimmedHovered = renderRow(*link, 200, 0, ratio);
        }
        EXPECT_LT(darkest(opens), 40) << ratio;
        EXPECT_GT(darkest(dimmed), 120) << ratio << ": the whole row, text and pictures, is faint";
        EXPECT_EQ(dimmedHovered, dimmed) << ratio << ": no capsule and no white text under the pointer";
    }
}
