// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/CorrelationNode.h"

#include "Application/Correlation.h"
#include "Application/LibraryMarks.h"
#include "Application/URLQueryNode.h"
#include "Library/LibraryIndex.h"
#include "RKKit/RKGradient.h"
#include "RKKit/RKImages.h"
#include "RKKit/RKText.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>
#include <limits>

// Builds and draws the rows of a similar-artist list. The container turns rating records into
// CorrelationNode rows, keeps the rating range that sets their stars, and on each shownNodes call
// leaves out rows of known artists while rewriting its caption row to count them. Each row takes
// its star count from the parent's range the first time it is drawn and keeps it. It also shows a
// played-count second line from the library index, adds its search links on first selection, and
// draws its stars and a library mark at its right edge.
void CorrelationContainerNode::addHeaderNodes()
{
    addNode(Node::nodeWithPrimary<TitleNode>(captionText()));
}

QString CorrelationContainerNode::captionText() const
{
    return QCoreApplication::translate("CorrelationNode", "Similar to %1").arg(primaryString());
}

// Although const, this rewrites the caption row's text and both mutable counters.
// m_captionShowsHidden records that the caption carries a count, so once the option is off the
// plain caption is put back on the next call and then left alone.
Node::NodeList CorrelationContainerNode::shownNodes() const
{
    const NodeList& all = nodes();
    m_hiddenCount = 0;
    if (!LibraryMarks::hidesKnownArtists()) {
        if (m_captionShowsHidden && !all.empty() && dynamic_cast<TitleNode*>(all.front().get()))
            all.front()->setPrimary(captionText());
        m_captionShowsHidden = false;
        return all;
    }
    NodeList shown;
    shown.reserve(all.size());
    for (const auto& node : all) {
        if (dynamic_cast<const CorrelationNode*>(node.get()) && LibraryMarks::isKnown(node->primaryString())) {
            ++m_hiddenCount;
            continue;
        }
        shown.push_back(node);
    }
    // The caption row is this node's own first row, and says how many rows are hidden.
    if (!all.empty() && dynamic_cast<TitleNode*>(all.front().get())) {
        // With 2 rows hidden this gives the caption text followed by "— 2 you know hidden"; %n
        // selects the plural form for the count.
        const QString caption = m_hiddenCount == 0 ? captionText()
            : QCoreApplication::translate("CorrelationNode", "%1 — %n you know hidden", nullptr, m_hiddenCount).arg(captionText());
        if (all.front()->primaryString() != caption)
            all.front()->setPrimary(caption);
        m_captionShowsHidden = m_hiddenCount != 0;
    }
    return shown;
}

void CorrelationContainerNode::setCorrelations(const std::vector<Correlation>& correlations)
{
    m_isLoaded = true;
    // Rows are appended after whatever the node already holds, but the range is rebuilt from this
    // list alone. Starting at infinity lets the first record set the minimum; the maximum starts
    // at 0, so if every rating is negative it stays 0.
    m_minRating = std::numeric_limits<float>::infinity();
    m_maxRating = 0.0f;
    for (const Correlation& record : correlations) {
        auto row = Node::nodeWithPrimary<CorrelationNode>(record.name);
        row->rating = record.rating;
        row->sources = record.sources;
        row->updatePlayedLine();
        addNode(row);
        if (record.rating < m_minRating)
            m_minRating = record.rating;
        if (record.rating > m_maxRating)
            m_maxRating = record.rating;
    }
}

bool CorrelationContainerNode::updatePlayedLines()
{
    bool changed = false;
    // changed is or-ed after the call, not before it, so every row is updated even after one has
    // reported a change.
    for (const auto& child : nodes()) {
        if (auto* row = dynamic_cast<CorrelationNode*>(child.get()))
            changed = row->updatePlayedLine() || changed;
    }
    return changed;
}

QString CorrelationNode::playedText(int plays)
{
    return plays == 1 ? QCoreApplication::translate("CorrelationNode", "Played once")
                      : QCoreApplication::translate("CorrelationNode", "Played %1 times").arg(plays);
}

bool CorrelationNode::updatePlayedLine()
{
    const LibraryIndex* index = LibraryIndex::shared();
    // A played line is only for an artist with no tracks in the library index; with no index, or
    // with tracks, plays counts as 0 and any existing line is removed.
    const int plays = index && index->trackCount(primaryString()) == 0 ? index->playCount(primaryString()) : 0;
    const QString line = plays > 0 ? playedText(plays) : QString();
    // Returns false when no line is wanted and none is there, or when the wanted text is already
    // shown.
    if (line.isEmpty() ? !secondary() : secondaryString() == line)
        return false;
    if (line.isEmpty())
        removeSecondary();
    else
        setSecondary(line);
    return true;
}

std::uint32_t CorrelationNode::starCount(float rating, float minRating, float maxRating)
{
    // Equal bounds would divide by zero, so a single record or all-equal ratings get 4 stars.
    if (maxRating == minRating)
        return 4;
    // Each star covers a quarter of the range. With min 2 and max 10 a band is 2 wide: rating 7
    // gives 5 / 2 + 1 = 3.5, truncated to 3 stars; rating 2 gives 1 star, and rating 10 gives 5,
    // capped at 4.
    const float q = (rating - minRating) / ((maxRating - minRating) * 0.25f) + 1.0f;
    // Ratings come from the network: an infinite or undefined quotient must not reach the
    // integer conversion, and a rating outside the range still shows between 1 and 4 stars.
    if (std::isnan(q))
        return 1;
    if (q >= 4.0f)
        return 4;
    if (q < 1.0f)
        return 1;
    return std::uint32_t(q);
}

std::uint32_t CorrelationNode::starsFromParent() const
{
    // starCount never returns 0, so 0 means no count has been kept yet.
    if (m_nStars != 0)
        return m_nStars;
    const auto container = std::dynamic_pointer_cast<CorrelationContainerNode>(parentNode());
    return container ? starCount(rating, container->minRating(), container->maxRating()) : 4;
}

std::uint32_t CorrelationNode::nStars()
{
    m_nStars = starsFromParent();
    return m_nStars;
}

void CorrelationNode::nodeWasSelected()
{
    // Links are built only while the row has no children, so a second selection keeps the rows
    // already built.
    if (nodes().empty()) {
        // The caption is always the first row and the design's eight links follow it, so the
        // links keep their places whether or not the caption has a sources' line.
        auto caption = Node::nodeWithPrimary<ArtistTitleNode>(primaryString());
        const QString why = sourcesText(sources);
        if (!why.isEmpty())
            caption->setSecondary(QCoreApplication::translate("CorrelationNode", "Sources: %1").arg(why));
        addNode(caption);
        addNode(Node::node<GoogleNode>());
        addNode(Node::node<GoogleImagesNode>());
        addNode(Node::node<GoogleNewsNode>());
        addNode(Node::node<SeparatorNode>());
        addNode(Node::node<AmazonNode>());
        addNode(Node::node<Everything2Node>());
        addNode(Node::node<RollingStoneNode>());
        addNode(Node::node<SeparatorNode>());
        addNode(Node::node<iTunesMusicStoreNode>());
        addNode(Node::node<AcquisitionNode>());
        // Links that work on any Linux desktop with a web browser.
        addNode(Node::node<SeparatorNode>());
        addNode(Node::node<MusicBrainzNode>());
        addNode(Node::node<ListenBrainzNode>());
        addNode(Node::node<BandcampNode>());
        addNode(Node::node<WikipediaNode>());
        addNode(Node::node<YouTubeNode>());
        addNode(Node::node<DiscogsNode>());
    }
    showArtistInBrowser(primaryString());
}

void CorrelationNode::doubleClickedNode()
{
    addLookupInBrowser(primaryString(), true);
}

QString CorrelationNode::accessibleText() const
{
    // What the row shows, or will show at its first draw; reading it keeps nothing.
    const QString text = QCoreApplication::translate("CorrelationNode", "%1, %2 of 4 stars").arg(Node::accessibleText()).arg(starsFromParent());
    if (LibraryMarks::trackCount(primaryString()) > 0)
        return QCoreApplication::translate("CorrelationNode", "%1, in your library").arg(text);
    return text;
}

QString CorrelationNode::toolTip() const
{
    QStringList lines;
    const QString why = sourcesText(sources);
    if (!why.isEmpty())
        lines.append(why);
    if (const int tracks = LibraryMarks::trackCount(primaryString()); tracks > 0)
        lines.append(tracks == 1 ? QCoreApplication::translate("CorrelationNode", "1 track in your library")
                                 : QCoreApplication::translate("CorrelationNode", "%n tracks in your library", nullptr, tracks));
    return lines.join(QLatin1Char('\n'));
}

QString CorrelationNode::sourceDisplayName(const QString& name)
{
    if (name == QLatin1String("listenbrainz"))
        return QStringLiteral("ListenBrainz");
    if (name == QLatin1String("lastfm"))
        return QStringLiteral("Last.fm");
    if (name == QLatin1String("catalog"))
        return QCoreApplication::translate("CorrelationNode", "Corvale's catalog");
    return name;
}

QString CorrelationNode::sourcesText(const QList<CorrelationSource>& sources)
{
    QStringList parts;
    for (const CorrelationSource& source : sources) {
        const QString name = sourceDisplayName(source.name);
        // A score of 81.6 gives "ListenBrainz 82 %"; std::lround rounds halves away from zero, so
        // 76.5 gives 77.
        parts.append(source.hasScore ? QCoreApplication::translate("CorrelationNode", "%1 %2 %").arg(name).arg(std::lround(source.score)) : name);
    }
    return parts.join(QCoreApplication::translate("CorrelationNode", ", "));
}

namespace {

bool isMusicBrainzId(const QString& text)
{
    // Exactly 36 characters, a dash at positions 8, 13, 18 and 23, and a hexadecimal digit of
    // either case at every other position.
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return false;
    }
    return true;
}

} // namespace

QString CorrelationNode::musicBrainzId() const
{
    for (const CorrelationSource& source : sources) {
        // Sources are tried in order, and a malformed id is passed over for the next source's id.
        // Lower-casing means ids that differ only in case come out the same.
        if (isMusicBrainzId(source.mbid))
            return source.mbid.toLower();
    }
    return {};
}

const RKTextAttributes& ArtistTitleNode::secondaryAttributes() const { return RKText::textAttributes10(); }

void ArtistTitleNode::drawWithFrameInView(QPainter& painter, const QRectF& frame, const QWidget* view)
{
    if (!secondary()) {
        TitleNode::drawWithFrameInView(painter, frame, view);
        return;
    }
    // One strip under both lines: the title where a one-line caption has it, the sources'
    // line 13 points below, both centred.
    RKGradient::metalHeaderGradient().drawGradientInRect(painter, frame);
    // The title gets a 16-point band at the top. The sources' label starts at 15, overlapping by
    // one point, and takes the rest of the frame, which is 14 points of a 29-point row.
    drawLabelInFrame(painter, primaryLabel(), QRectF(frame.x(), frame.y(), frame.width(), 16), QSizeF(0, 1), 6, 6, true);
    drawLabelInFrame(painter, secondaryLabel(), QRectF(frame.x(), frame.y() + 15, frame.width(), frame.height() - 15), QSizeF(0, 0), 6, 6, true);
}

float CorrelationNode::drawRightDecorationInFrame(QPainter& painter, const QRectF& frame)
{
    // Calling nStars here fixes the row's star count at its first draw.
    const std::uint32_t stars = nStars();
    const RKImage star = isDrawnSelected() ? starWhiteImage() : starGrayImage();
    const QSizeF size = star.size();
    for (std::uint32_t k = 1; k <= stars; ++k) {
        // Star k's left edge is k star widths plus 3 points left of the right edge. Three 12-point
        // stars therefore cover from 39 to 3 points in from the right, and the width below is 3 ×
        // 12 + 3 = 39.
        const QPointF corner(frame.x() + frame.width() - k * size.width() - 3, frame.y() + (frame.height() - size.height()) / 2);
        star.drawAtPoint(painter, corner, QPainter::CompositionMode_SourceAtop);
    }
    float width = float(stars * size.width() + 3);
    if (LibraryMarks::trackCount(primaryString()) > 0) {
        const RKImage mark = isDrawnSelected() ? inLibraryWhiteImage() : inLibraryImage();
        const QSizeF markSize = mark.size();
        // The mark sits 4 points left of the stars, and the returned width counts it too: 39 + 4 +
        // 10 = 53 for a 10-point mark.
        width += 4 + float(markSize.width());
        const QPointF corner(frame.x() + frame.width() - width, frame.y() + (frame.height() - markSize.height()) / 2);
        mark.drawAtPoint(painter, corner, QPainter::CompositionMode_SourceAtop);
    }
    return width;
}

RKImage CorrelationNode::inLibraryImage()
{
    return RKImages::imageNamed(QStringLiteral("InLibrary"));
}

RKImage CorrelationNode::inLibraryWhiteImage()
{
    return RKImages::imageNamed(QStringLiteral("InLibraryWhite"));
}

RKImage CorrelationNode::starWhiteImage()
{
    return RKImages::imageNamed(QStringLiteral("StarWhite"));
}

RKImage CorrelationNode::starGrayImage()
{
    return RKImages::imageNamed(QStringLiteral("StarGray"));
}
