// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/Node.h"

#include "Application/Browser/BrowserView.h"
#include "RKKit/RKColor.h"
#include "RKKit/RKGradient.h"
#include "RKKit/RKImages.h"
#include "RKKit/RKTableString.h"
#include "RKKit/RKText.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

Node::Node() = default;
Node::~Node() = default;

// The header rows are added here and again by removeAllNodes, so a cleared node gets them back.
void Node::postInit()
{
    addHeaderNodes();
}

// Walks up the parent links and returns the first browser view set on the way. It returns null for
// a node with no parent and no view of its own, or whose parent is already gone, because the weak
// lock yields null.
BrowserView* Node::browserView() const
{
    for (const Node* node = this; node;) {
        if (node->m_browserView)
            return node->m_browserView;
        const auto parent = node->m_parentNode.lock();
        node = parent.get(); // the chain is held by the child lists above us
    }
    return nullptr;
}

namespace {
// A label that was never set, or was removed, reads as an empty string.
QString stringOf(const std::unique_ptr<RKTableString>& label)
{
    return label ? label->string() : QString();
}
} // namespace

QString Node::primaryString() const { return stringOf(m_primary); }
QString Node::secondaryString() const { return stringOf(m_secondary); }
QString Node::tertiaryString() const { return stringOf(m_tertiary); }

// A null node is ignored. The parent owns its children, while each child keeps only a weak link
// back, so a child never keeps its parent alive. If this node is not held by a shared_ptr, the
// link is empty and the child's browserView walk stops at the child.
void Node::addNode(const std::shared_ptr<Node>& node)
{
    if (!node)
        return;
    node->m_parentNode = weak_from_this();
    m_nodes.push_back(node);
}

// Every child holding that pointer is dropped, matched by identity. A pointer that is not a child
// changes nothing.
void Node::removeNode(const Node* node)
{
    std::erase_if(m_nodes, [node](const std::shared_ptr<Node>& child) { return child.get() == node; });
}

void Node::removeAllNodes()
{
    // Keep the old rows alive until the list is rebuilt: a row may be what called us.
    NodeList old;
    // The old rows die when this function returns, after the header rows have been added again.
    old.swap(m_nodes);
    addHeaderNodes();
}

// Labels that are missing or blank after trimming are skipped. For example, "Jazz", " " and "3
// artists" give "Jazz, 3 artists".
QString Node::accessibleText() const
{
    QStringList parts;
    for (const RKTableString* label : {primary(), secondary(), tertiary()}) {
        if (label && !label->string().trimmed().isEmpty())
            parts.append(label->string().trimmed());
    }
    return parts.join(QStringLiteral(", "));
}

// This and the helpers below forward to the browser that browserView finds. When the node has
// none, they do nothing.
void Node::updateBrowserTables() const
{
    if (BrowserView* browser = browserView())
        browser->updateTables();
}

void Node::redrawInBrowser() const
{
    if (BrowserView* browser = browserView())
        browser->redrawNode(this);
}

void Node::setRootNodeInBrowserColumn(const std::shared_ptr<Node>& node, int column) const
{
    if (BrowserView* browser = browserView())
        browser->setRootNodeInColumn(node, column);
}

void Node::selectRowInBrowserColumn(int row, int column) const
{
    if (BrowserView* browser = browserView())
        browser->selectRowInColumn(row, column);
}

void Node::addLookupInBrowser(const QString& name, bool select) const
{
    if (BrowserView* browser = browserView())
        browser->addLookup(name, select);
}

void Node::showArtistInBrowser(const QString& name) const
{
    if (BrowserView* browser = browserView())
        browser->artistWasShown(name);
}

// By default a node ignores the pointer, and mouse down and up return false.
void Node::mouseEnteredCurrentFrame(const QMouseEvent*, const QRectF&) {}
void Node::mouseExitedCurrentFrame(const QMouseEvent*, const QRectF&) {}
void Node::mouseMovedCurrentFrame(const QMouseEvent*, const QRectF&) {}
bool Node::nodeMouseDown(const QMouseEvent*) { return false; }
bool Node::nodeMouseUp(const QMouseEvent*) { return false; }

// Each setter builds a new label with this node's attributes for that line, so a subclass's
// styling is picked up when the text is set.
void Node::setPrimary(const QString& text) { m_primary = std::make_unique<RKTableString>(text, primaryAttributes()); }
void Node::setSecondary(const QString& text) { m_secondary = std::make_unique<RKTableString>(text, secondaryAttributes()); }
void Node::removeSecondary() { m_secondary.reset(); }
void Node::setTertiary(const QString& text) { m_tertiary = std::make_unique<RKTableString>(text, tertiaryAttributes()); }

void Node::setImage(const RKImage& image)
{
    // Qt draws y-down like the browser, so pictures need no flipping.
    m_image = image;
}

// The heights are 33 points with a secondary label and 23 without.
float Node::rowHeight() const
{
    // A secondary label makes a two-line row, even an empty one.
    return m_secondary ? 33 : 23;
}

// The labels start after the picture plus 6 points and stop before the arrow plus 3 points. A
// 33-point picture and an arrow give left 39 and right 18, so a 200-point row leaves 143 points
// for text.
void Node::drawWithFrameInView(QPainter& painter, const QRectF& frame, const QWidget*)
{
    const float left = drawLeftDecorationInFrame(painter, frame) + 6;
    const float right = drawRightDecorationInFrame(painter, frame) + 3;
    drawLabelInFrame(painter, m_primary.get(), frame, primaryOffset(), left, right);
    drawLabelInFrame(painter, m_secondary.get(), frame, secondaryOffset(), left, right);
    drawLabelInFrame(painter, m_tertiary.get(), frame, tertiaryOffset(), left, right);
}

// The rectangle moves by the offset but keeps the width it had before the offset. For frame
// (0,0,200,33), left 39, right 18 and offset (0,2), it is (39,2,143,33).
void Node::drawLabelInFrame(QPainter& painter, RKTableString* label, const QRectF& frame, QSizeF offset,
                            float left, float right, bool centered)
{
    if (!label)
        return;
    const QRectF rect(frame.x() + left + offset.width(), frame.y() + offset.height(),
                      frame.width() - (left + right), frame.height());
    // Selected rows, and rows that ask for it, draw the label's alternate string in white.
    if (isDrawnSelected() || shouldDrawAlternateText) {
        label->setAlternateColor(RKColor::whiteColor());
        label = &label->alternateString();
    }
    label->drawInRectCentered(painter, rect, centered);
}

// The return value is the width the picture takes, or 0 without a picture.
float Node::drawLeftDecorationInFrame(QPainter& painter, const QRectF& frame)
{
    if (m_image.isNull())
        return 0;
    const QSizeF offset = imageOffset();
    m_image.drawAtPoint(painter, frame.topLeft() + QPointF(offset.width(), offset.height()));
    return float(m_image.size().width());
}

// No arrow is drawn, and no room is reserved, unless the node has children or may have some. A
// selected row shows the full arrow once loaded and the partial one before that.
float Node::drawRightDecorationInFrame(QPainter& painter, const QRectF& frame)
{
    if (m_nodes.empty() && !mightHaveSubnodes())
        return 0;
    const RKImage arrow = !isDrawnSelected() ? browserArrowImage()
        : isLoaded()                         ? browserArrowSelectedImage()
                                             : browserArrowSelectedPartialImage();
    // Centred on a 7-point arrow, on a whole point.
    const qreal top = std::trunc(frame.y() + (frame.height() - 7) / 2);
    // The arrow's top is 8 in a 23-point row, since (23 − 7) / 2 = 8, and 13 in a 33-point row.
    // The arrow sits 11 points from the right edge, and 15 points are reserved for it.
    arrow.drawAtPoint(painter, QPointF(frame.x() + frame.width() - 11, top), QPainter::CompositionMode_SourceAtop);
    return 15;
}

RKImage Node::browserArrowImage() { return RKImages::imageNamed(QStringLiteral("BrowserArrow")); }
RKImage Node::browserArrowSelectedImage() { return RKImages::imageNamed(QStringLiteral("BrowserArrowSelected")); }
RKImage Node::browserArrowSelectedPartialImage() { return RKImages::imageNamed(QStringLiteral("BrowserArrowPartial")); }

const RKTextAttributes& Node::primaryAttributes() const { return RKText::textAttributes12(); }
const RKTextAttributes& Node::secondaryAttributes() const { return RKText::textAttributes10(); }
const RKTextAttributes& Node::tertiaryAttributes() const { return RKText::textAttributes10(); }

const RKTextAttributes& TitleNode::primaryAttributes() const { return RKText::textAttributes11(); }

void TitleNode::drawWithFrameInView(QPainter& painter, const QRectF& frame, const QWidget*)
{
    // The caption is centred with 6 points on each side.
    RKGradient::metalHeaderGradient().drawGradientInRect(painter, frame);
    // The label's rectangle is (x + 6, y + 1, w − 12, h).
    drawLabelInFrame(painter, primaryLabel(), frame, QSizeF(0, 1), 6, 6, true);
}

void SeparatorNode::drawWithFrameInView(QPainter& painter, const QRectF& frame, const QWidget*)
{
    const QPainter::CompositionMode mode = painter.compositionMode();
    // Source mode replaces the pixels instead of blending with them. The painter's previous mode
    // is restored afterwards.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(frame, RKColor::whiteColor());
    // The rule is a 2-point gray bar, inset 3 points from the top and from each side.
    painter.fillRect(QRectF(frame.x() + 3, frame.y() + 3, frame.width() - 6, 2), RKColor::grayColor70());
    painter.setCompositionMode(mode);
}

void TitleContainerNode::init()
{
    Node::init();
    // After the base setup, the container gets one title row as its child.
    addNode(Node::node<TitleNode>());
}

void NothingFoundNode::init()
{
    Node::init();
    setPrimary(QCoreApplication::translate("NothingFoundNode", "No Similar Artists Found"));
    setSecondary(QCoreApplication::translate("NothingFoundNode", "Perhaps try a different name."));
    setImage(nodeImage());
}

const RKTextAttributes& NothingFoundNode::primaryAttributes() const { return RKText::textAttributesGray12(); }
const RKTextAttributes& NothingFoundNode::secondaryAttributes() const { return RKText::textAttributesGray10(); }

float NothingFoundNode::fittingWidth()
{
    // The common row layout: the picture, 6 points, the labels at their offsets, 3 points.
    const auto row = Node::node<NothingFoundNode>();
    // A throwaway row supplies the translated texts, attributes and offsets, so the width follows
    // the current language.
    const float primary = float(row->primaryOffset().width()) + RKConfinedString(row->primaryString(), row->primaryAttributes()).totalWidth();
    const float secondary = float(row->secondaryOffset().width()) + RKConfinedString(row->secondaryString(), row->secondaryAttributes()).totalWidth();
    // The layout matches drawWithFrameInView with no arrow, whose right decoration is 0. Only the
    // wider of the two labels counts.
    return float(nodeImage().size().width()) + 6 + std::max(primary, secondary) + 3 + 1;
}

RKImage NothingFoundNode::nodeImage()
{
    // The picture is scaled into 33 by 33 once, on first use, and the same image is returned after
    // that.
    static const RKImage image = RKImages::imageScaledInto(RKImages::imageNamed(QStringLiteral("NothingFound")), QSizeF(33, 33), 0.5);
    return image;
}
