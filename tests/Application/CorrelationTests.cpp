// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/AdView.h"
#include "Application/Browser/BrowserView.h"
#include "Application/Browser/CVBrowserView.h"
#include "Application/Browser/MetaTableView.h"
#include "Application/Correlation.h"
#include "Application/CorrelationLookupNode.h"
#include "Application/CorrelationNode.h"
#include "Application/MainNode.h"
#include "Application/TaggedAnswerReader.h"
#include "Application/URLQueryNode.h"
#include "Platform/UserDefaults.h"

#include "support/TestUtil.h"

#include "ApplicationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
std::vector<std::uint32_t> starsOf(CorrelationContainerNode& container)
{
    std::vector<std::uint32_t> stars;
    for (const auto& child : container.nodes()) {
        if (auto row = std::dynamic_pointer_cast<CorrelationNode>(child))
            stars.push_back(row->nStars());
    }
    return stars;
}
} // namespace

// Ratings 10 to 50 span 40, so each band is 10 wide. 10 gets one star, 20 two and 30 three. 40 and
// 50 both get four, so the top of the range joins the fourth band rather than opening a fifth.
TEST(Correlation, StarsCutTheRatingRangeIntoFourBands)
{
    auto container = Node::nodeWithPrimary<CorrelationContainerNode>("X");
    container->setCorrelations(records({{"a", 10}, {"b", 20}, {"c", 30}, {"d", 40}, {"e", 50}}));
    EXPECT_EQ(starsOf(*container), (std::vector<std::uint32_t>{1, 2, 3, 4, 4}));
    EXPECT_EQ(container->minRating(), 10.0f);
    EXPECT_EQ(container->maxRating(), 50.0f);
    EXPECT_TRUE(container->isLoaded());
    // One header row plus the five records. starsOf skips the header because it is not a
    // CorrelationNode, which is why five star counts come back from six children.
    ASSERT_EQ(container->nodes().size(), 6u);
    EXPECT_EQ(container->nodes()[1]->primaryString(), "a") << "rows follow the header in list order";
}

// Calls the static starCount directly, with no container. The bands and their edges can then be
// probed with ranges that no real answer would build.
TEST(Correlation, StarCountEdgeCases)
{
    // Infinity lets one case build a range whose quotient has no defined value, with infinity over
    // infinity on both sides.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float rating, min, max;
        std::uint32_t stars;
    } cases[] = {
        {5, 5, 5, 4},       // one row, or all ratings equal
        {-3, -3, 0, 1},     // one negative record: the maximum stays 0
        {0, -3, 0, 4},
        {39.9f, 10, 50, 3}, // just below a band edge
        {40, 10, 50, 4},
        {inf, 10, inf, 1},  // undefined quotient from a hostile answer
        {99, 10, 50, 4},    // beyond the range: clamped
        {1, 10, 50, 1},
    };
    // The streamed message names the failing rating and range, because the loop otherwise reports
    // only which comparison failed. The expectations fit one star plus four times the rating's
    // fraction of the range, floored and clamped to 1..4. For example, 39.9 in 10..50 gives 1 +
    // floor(4 × 29.9 / 40) = 3.
    for (const auto& c : cases)
        EXPECT_EQ(CorrelationNode::starCount(c.rating, c.min, c.max), c.stars) << c.rating << " in " << c.min << ".." << c.max;
}

// A single record gives a zero-width range, and the test expects four stars for it rather than a
// division by zero.
TEST(Correlation, ContainerRangesForSingleAndNegativeRecords)
{
    auto single = Node::nodeWithPrimary<CorrelationContainerNode>("X");
    single->setCorrelations(records({{"a", 7}}));
    EXPECT_EQ(single->minRating(), 7.0f);
    EXPECT_EQ(single->maxRating(), 7.0f);
    EXPECT_EQ(starsOf(*single), std::vector<std::uint32_t>{4});

    // Both ratings are negative, yet the maximum stays 0, so the range is -8..0 rather than
    // -8..-2.
    auto negative = Node::nodeWithPrimary<CorrelationContainerNode>("X");
    negative->setCorrelations(records({{"a", -2}, {"b", -8}}));
    EXPECT_EQ(negative->maxRating(), 0.0f);
    EXPECT_EQ(negative->minRating(), -8.0f);

    // A container that was never filled reads a minimum of 0. After an empty setCorrelations it
    // reads an infinite minimum and a maximum of 0, and it still counts as loaded.
    auto empty = Node::nodeWithPrimary<CorrelationContainerNode>("X");
    EXPECT_EQ(empty->minRating(), 0.0f) << "never filled";
    empty->setCorrelations({});
    EXPECT_TRUE(std::isinf(empty->minRating()));
    EXPECT_EQ(empty->maxRating(), 0.0f);
    EXPECT_TRUE(empty->isLoaded());
}

TEST(Correlation, StarCountIsKeptOnceComputed)
{
    auto container = Node::nodeWithPrimary<CorrelationContainerNode>("X");
    container->setCorrelations(records({{"a", 10}, {"b", 50}}));
    auto low = std::dynamic_pointer_cast<CorrelationNode>(container->nodes()[1]);
    EXPECT_EQ(low->nStars(), 1u);
    container->setCorrelations(records({{"c", 0}})); // the range changes
    EXPECT_EQ(low->nStars(), 1u);
}

// The dictionary holds only "Name" and "Rating", so popularity is not stored and reads back as 0.
// A missing rating reads as 0, and the string "4.5" is converted to a number. description prints
// the rating with six decimals.
TEST(Correlation, HistoryRecordsRoundTripThroughTheirDictionaryForm)
{
    const HistoricalCorrelation record("abc", 2.0f);
    const QVariantMap dictionary = record.dictionary();
    EXPECT_EQ(dictionary, (QVariantMap{{"Name", "abc"}, {"Rating", 2.0}}));
    const HistoricalCorrelation back = HistoricalCorrelation::initWithDictionary(dictionary);
    EXPECT_EQ(back.name, "abc");
    EXPECT_EQ(back.rating, 2.0f);
    EXPECT_EQ(back.popularity, 0.0f);
    EXPECT_EQ(HistoricalCorrelation("abc", 1.5f).description(), "abc, 1.500000");
    EXPECT_EQ(HistoricalCorrelation::initWithDictionary({{"Name", "x"}}).rating, 0.0f);
    EXPECT_EQ(HistoricalCorrelation::initWithDictionary({{"Name", "x"}, {"Rating", "4.5"}}).rating, 4.5f);
}

// The banner is wired to the browser's artistShown signal, so its keywords show which artist the
// last selection announced.
TEST(Correlation, SelectingARowBuildsItsSearchLinksOnceAndTellsTheBannerEveryTime)
{
    AdView banner;
    CVBrowserView browser; // the banner follows the artists its rows show
    QObject::connect(&browser, &BrowserView::artistShown, &banner, &AdView::setKeywords);
    auto container = Node::nodeWithPrimary<CorrelationContainerNode>("X");
    // The container is attached under the browser's root before it is filled, so its rows can
    // reach the browser and emit artistShown through it.
    browser.rootNode()->addNode(container);
    container->setCorrelations(records({{"Pink Floyd", 10}}));
    auto row = std::dynamic_pointer_cast<CorrelationNode>(container->nodes()[1]);

    row->nodeWasSelected();
    EXPECT_EQ(banner.keywords(), "Pink Floyd");
    // Selecting a row builds 18 link children in a fixed order: a title, three search links, a
    // separator, three more links, a separator, two store links, a separator and six music and
    // reference sites. The checks below pin each place by type.
    ASSERT_EQ(row->nodes().size(), 18u);
    const auto& links = row->nodes();
    EXPECT_EQ(links[0]->primaryString(), "Pink Floyd");
    EXPECT_NE(std::dynamic_pointer_cast<TitleNode>(links[0]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<GoogleNode>(links[1]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<GoogleImagesNode>(links[2]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<GoogleNewsNode>(links[3]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SeparatorNode>(links[4]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AmazonNode>(links[5]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Everything2Node>(links[6]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<RollingStoneNode>(links[7]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SeparatorNode>(links[8]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<iTunesMusicStoreNode>(links[9]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AcquisitionNode>(links[10]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<SeparatorNode>(links[11]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MusicBrainzNode>(links[12]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ListenBrainzNode>(links[13]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<BandcampNode>(links[14]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<WikipediaNode>(links[15]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<YouTubeNode>(links[16]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<DiscogsNode>(links[17]), nullptr);

    const auto first = links[1];
    banner.setKeywords("someone else");
    row->nodeWasSelected();
    EXPECT_EQ(row->nodes().size(), 18u);
    EXPECT_EQ(row->nodes()[1], first) << "built once and kept";
    EXPECT_EQ(banner.keywords(), "Pink Floyd");
}

// Seeds one saved lookup under "CorrelationLookupNodes" before the browser is made, so the root
// starts with it at index 5.
TEST(Correlation, DoubleClickingAnArtistSelectsItsExistingLookupInAnyCase)
{
    UserDefaults::standardUserDefaults().setObjectForKey(QStringList{"Pink Floyd"}, "CorrelationLookupNodes");
    CVBrowserView browser;
    auto root = browser.rootNode();
    ASSERT_EQ(root->nodes().size(), 6u);

    auto container = Node::nodeWithPrimary<CorrelationContainerNode>("X");
    root->addNode(container); // attached, so it finds the browser
    // "pink floyd" differs only in letter case from the saved "Pink Floyd". "Björk" has no saved
    // lookup.
    container->setCorrelations(records({{"pink floyd", 10}, {"Björk", 5}}));

    container->nodes()[1]->doubleClickedNode();
    EXPECT_EQ(root->nodes().size(), 7u) << "nothing added for a name already there";
    EXPECT_EQ(browser.tableAtIndex(0)->selectedRow(), 5);
    EXPECT_EQ(root->nodes()[5]->primaryString(), "Pink Floyd") << "the existing entry keeps its spelling";

    // Björk has no match, so a new lookup is appended after the container, at index 7, and
    // selected.
    container->nodes()[2]->doubleClickedNode();
    ASSERT_EQ(root->nodes().size(), 8u);
    EXPECT_EQ(root->nodes()[7]->primaryString(), "Björk");
    EXPECT_EQ(browser.tableAtIndex(0)->selectedRow(), 7);

    auto detached = Node::nodeWithPrimary<CorrelationNode>("Nobody");
    // A node with no parent chain up to a browser must neither crash nor add anything when
    // double-clicked.
    detached->doubleClickedNode(); // no browser: nothing happens
}

// Each case parses an answer, makes one row and checks that row's tooltip and caption. Known
// source keys get display names and unknown ones are shown as sent. Scores are rounded to whole
// percent (75.5 to 76, 76.4 to 76, 0.2 to 0) and keep the order of the answer. An empty list gives
// an empty tooltip.
TEST(Correlation, EachRowSaysWhichSourcesNamedItAndHowStrongly)
{
    // Well-formed answers come from the service's own writer; the source without a score
    // (which the writer never sends) is typed by hand.
    const auto written = [](QList<SimilarArtistSource> sources) {
        // Portishead is the only record that becomes a row, so its range is one rating wide, and
        // every case expects four of four stars.
        SimilarArtist artist("Portishead", 50);
        artist.sources = std::move(sources);
        return QString::fromUtf8(taggedAnswer("Massive Attack", 100, {artist}));
    };
    const QString typed = QStringLiteral("<x><r><a>Massive Attack</a><c>100</c><p>1</p></r><r><a>Portishead</a><c>50</c><p>1</p>"
                                         "<source name=\"listenbrainz\" score=\"82\"/><source name=\"lastfm\" score=\"76.4\"/>"
                                         "<source name=\"catalog\"/></r></x>");
    const struct {
        const char* label;
        QString answer;
        QString why;
    } cases[] = {
        {"OldService", written({}), QString()},
        {"OneSource", written({{"listenbrainz", 82.0, {}}}), "ListenBrainz 82 %"},
        {"ScoresRoundedInOrderGiven", written({{"lastfm", 75.5, {}}, {"listenbrainz", 0.2, {}}}), "Last.fm 76 %, ListenBrainz 0 %"},
        {"CatalogWithoutScore", typed, "ListenBrainz 82 %, Last.fm 76 %, Corvale's catalog"},
        {"UnknownSourceAsSent", written({{"catalog", 100, {}}, {"spotify", 40, {}}}), "Corvale's catalog 100 %, spotify 40 %"},
    };
    for (const auto& c : cases) {
        auto container = Node::nodeWithPrimary<CorrelationContainerNode>("Massive Attack");
        container->setCorrelations(TaggedAnswerReader::parseCorrelations(c.answer));
        ASSERT_EQ(container->nodes().size(), 2u) << c.label;
        const auto row = std::dynamic_pointer_cast<CorrelationNode>(container->nodes()[1]);
        EXPECT_EQ(row->toolTip(), c.why) << c.label;
        EXPECT_EQ(row->accessibleText(), "Portishead, 4 of 4 stars") << c.label << ": the name stays what it was";

        // The caption over the links: the name, and a second line with the sources when known.
        row->nodeWasSelected();
        const auto caption = std::dynamic_pointer_cast<ArtistTitleNode>(row->nodes().at(0));
        ASSERT_NE(caption, nullptr) << c.label;
        EXPECT_FALSE(caption->canSelectNode()) << c.label;
        EXPECT_EQ(caption->rowRole(), RKTableCell::RowRole::Caption) << c.label;
        EXPECT_EQ(caption->primaryString(), "Portishead") << c.label;
        // Without sources the caption has no second line and keeps the plain 16-point height. With
        // sources it gains a "Sources: " line, which is repeated as the tooltip.
        if (c.why.isEmpty()) {
            EXPECT_EQ(caption->secondary(), nullptr) << c.label << ": no line without sources";
            EXPECT_EQ(caption->rowHeight(), 16.0f) << c.label;
            EXPECT_EQ(caption->accessibleText(), "Portishead") << c.label;
        } else {
            EXPECT_EQ(caption->secondaryString(), "Sources: " + c.why) << c.label;
            EXPECT_EQ(caption->accessibleText(), "Portishead, Sources: " + c.why) << c.label;
            EXPECT_EQ(caption->toolTip(), "Sources: " + c.why) << c.label << ": the whole line, which a narrow column shortens";
        }
        EXPECT_NE(std::dynamic_pointer_cast<GoogleNode>(row->nodes().at(1)), nullptr) << c.label << ": the links keep their places";
    }
}

// Renders a caption with and without a second line at three device pixel ratios. Heights are 16
// and 29 points, scaled by the ratio.
TEST(Correlation, TheSourcesLineDrawsOnTheCaptionStripAtEveryRatio)
{
    auto plain = Node::nodeWithPrimary<ArtistTitleNode>("Portishead");
    auto why = Node::nodeWithPrimary<ArtistTitleNode>("Portishead");
    why->setSecondary("Sources: ListenBrainz 82 %, Last.fm 76 %");
    for (const qreal ratio : {1.0, 2.0, 3.0}) {
        const QImage one = renderRow(*plain, 220, 0, ratio);
        const QImage two = renderRow(*why, 220, 0, ratio);
        ASSERT_EQ(two.height(), int(29 * ratio)) << ratio;
        EXPECT_EQ(one.height(), int(16 * ratio)) << ratio;
        // The band runs from point 17 to point 27, below the first line, where only the sources'
        // text can be.
        const QImage band = two.copy(0, int(17 * ratio), two.width(), int(10 * ratio));
        // The reference colour is sampled at x = 1, mid-band, which is taken as the strip's
        // background without ink.
        const QRgb strip = band.pixel(1, band.height() / 2);
        int inked = 0;
        for (int y = 0; y < band.height(); ++y) {
            for (int x = 0; x < band.width(); ++x)
                inked += qGray(band.pixel(x, y)) < qGray(strip) - 80 ? 1 : 0;
        }
        // Pixel area grows with the square of the ratio, so the threshold of 40 ink pixels at 1×
        // scales by ratio².
        EXPECT_GT(inked, int(40 * ratio * ratio)) << ratio << ": the sources' line is drawn";
    }
}
