// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/URLQueryNode.h"

#include "Platform/DesktopLinks.h"
#include "Platform/LoggingCategories.h"
#include "RKKit/RKExtensions/NSStringExtensions.h"
#include "RKKit/RKColor.h"
#include "RKKit/RKImages.h"
#include "RKKit/RKRoundRect.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>

#include <algorithm>

// Node::init runs first, then the row takes its text and picture from linkText and nodeImage,
// which are virtual, so each subclass's own text and icon become the row's.
void URLQueryNode::init()
{
    Node::init();
    setPrimary(linkText());
    setImage(nodeImage());
}

// The parent row's primary string is the artist name; a row without a parent searches for an empty
// name. QString::replace fills every "%@" in the template. A template with no "%@", such as the
// MusicBrainz artist page built from an id, comes back unchanged, and the name is not used.
QString URLQueryNode::addressText() const
{
    const auto parent = parentNode();
    const QString name = parent ? parent->primaryString() : QString();
    // The whole name is encoded, so "Simon & Garfunkel" or "Björk" search for all of it.
    QString address = formatString();
    address.replace(QStringLiteral("%@"), StringExtensions::stringByEscapingURLComponent(name));
    return address;
}

QString URLQueryNode::accessibleText() const
{
    const auto parent = parentNode();
    const QString artist = parent ? parent->primaryString() : QString();
    return QCoreApplication::translate("URLQueryNode", "%1 for %2").arg(primaryString(), artist);
}

QString URLQueryNode::scheme() const
{
    const QString format = formatString();
    const qsizetype colon = format.indexOf(u':');
    return colon > 0 ? format.left(colon).toLower() : QString();
}

// Each call asks the platform again, and drawing, hovering, the tooltip and the action all call
// it. A row therefore follows changes in which applications take a scheme without being rebuilt.
bool URLQueryNode::isOpenable() const
{
    return DesktopLinks::hasApplicationForScheme(scheme());
}

QString URLQueryNode::toolTip() const
{
    // An openable row returns an empty text.
    return isOpenable() ? QString() : QCoreApplication::translate("URLQueryNode", "No application on this system opens these links.");
}

// Only the first 200 characters of the address go into the log, so a long encoded name cannot
// flood it.
void URLQueryNode::nodeAction()
{
    if (!isOpenable()) {
        qCInfo(lcApplication).noquote() << "no application takes" << scheme() << "links; not opened:" << addressText().left(200);
        return;
    }
    DesktopLinks::openAddress(addressText());
}

QString URLQueryNode::parentMusicBrainzId() const
{
    const auto artist = parentNode();
    return artist ? artist->musicBrainzId() : QString();
}

RKImage URLQueryNode::linkIcon(const QString& name)
{
    return RKImages::imageScaledInto(RKImages::imageNamed(name), QSizeF(16, 16));
}

void URLQueryNode::redraw()
{
    redrawInBrowser();
}

void URLQueryNode::mouseEnteredCurrentFrame(const QMouseEvent*, const QRectF&)
{
    // White text belongs on the capsule, which a row that cannot be opened does not get.
    shouldDrawAlternateText = isOpenable();
    isMouseOver = true;
    redraw();
}

void URLQueryNode::mouseExitedCurrentFrame(const QMouseEvent*, const QRectF&)
{
    shouldDrawAlternateText = false;
    isMouseOver = false;
    redraw();
}

void URLQueryNode::mouseMovedCurrentFrame(const QMouseEvent*, const QRectF&) {}

// The pressed state only changes the capsule's gray; the link opens on release, in nodeMouseUp.
bool URLQueryNode::nodeMouseDown(const QMouseEvent*)
{
    isMouseDown = true;
    redraw();
    return true;
}

bool URLQueryNode::nodeMouseUp(const QMouseEvent*)
{
    isMouseDown = false;
    redraw();
    // The pressed state is cleared and redrawn before the action, so the row is already back to
    // light gray while the link opens.
    nodeAction();
    return true;
}

void URLQueryNode::drawWithFrameInView(QPainter& painter, const QRectF& frame, const QWidget* view)
{
    if (!isOpenable()) {
        painter.save();
        painter.setOpacity(1.0 / 3.0);
        // The hover flag is saved, forced off for this one draw, and put back afterwards. The text
        // is never white on a dimmed row, yet the hover state stays as the mouse events left it.
        const bool alternate = shouldDrawAlternateText;
        shouldDrawAlternateText = false;
        // Both branches use the same inset, 7 from the left and 3 from the right (width minus 10),
        // so a dimmed row lines up with an openable one.
        Node::drawWithFrameInView(painter, QRectF(frame.x() + 7, frame.y(), frame.width() - 10, frame.height()), view);
        shouldDrawAlternateText = alternate;
        painter.restore();
        return;
    }
    if (isMouseOver) {
        const qreal lightGray = 2.0 / 3.0;
        const QColor capsule = isMouseDown ? RKColor::grayColor() : QColor::fromRgbF(lightGray, lightGray, lightGray);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The capsule is inset 2 on every side of the frame, so neighbouring rows' capsules never
        // touch.
        painter.fillPath(RKRoundRect::roundRectangleInRect(frame.adjusted(2, 2, -2, -2)), capsule);
        painter.restore();
    }
    Node::drawWithFrameInView(painter, QRectF(frame.x() + 7, frame.y(), frame.width() - 10, frame.height()), view);
}

float URLQueryNode::drawRightDecorationInFrame(QPainter& painter, const QRectF& frame)
{
    // The picture is white only when the row is hovered and openable, matching the white text that
    // only the capsule gets.
    const RKImage link = isMouseOver && isOpenable() ? linkWhiteImage() : linkGrayImage();
    // The picture sits 17 in from the frame's right edge and 3 down from its top.
    link.drawAtPoint(painter, QPointF(frame.x() + frame.width() - 17, frame.y() + 3), QPainter::CompositionMode_SourceAtop);
    return 20;
}

RKImage URLQueryNode::linkWhiteImage()
{
    return RKImages::imageNamed(QStringLiteral("LinkWhite"));
}

RKImage URLQueryNode::linkGrayImage()
{
    return RKImages::imageNamed(QStringLiteral("Link"));
}

QString GoogleNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Google"); }
QString GoogleNode::formatString() const { return QStringLiteral("http://www.google.com/search?q=%@"); }

QString GoogleImagesNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Google Images"); }
QString GoogleImagesNode::formatString() const { return QStringLiteral("http://images.google.com/images?q=%@"); }

QString GoogleNewsNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Google News"); }
QString GoogleNewsNode::formatString() const { return QStringLiteral("http://news.google.com/news?hl=en&edition=us&q=%@"); }

QString AmazonNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Amazon.com"); }
QString AmazonNode::formatString() const
{
    return QStringLiteral("http://www.amazon.com/exec/obidos/external-search?tag=quorvix&mode=blended&index=music&keyword=%@");
}

QString Everything2Node::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Everything2"); }
QString Everything2Node::formatString() const { return QStringLiteral("http://everything2.com/index.pl?node=%@"); }

QString RollingStoneNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Rolling Stone"); }
QString RollingStoneNode::formatString() const
{
    return QStringLiteral("http://www.rollingstone.com/bin/search/?st=music&query=%@&1.x=0&1.y=0");
}

QString iTunesMusicStoreNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search iTunes Music Store"); }
// The check runs on every call, so scheme() follows it. Without an "itms" application the template
// becomes https, and the row stays openable rather than dimmed.
QString iTunesMusicStoreNode::formatString() const
{
    // Without the store's application the store's own web search does the same search.
    if (!DesktopLinks::hasApplicationForScheme(QStringLiteral("itms")))
        return QStringLiteral("https://music.apple.com/search?term=%@");
    return QStringLiteral("itms://phobos.apple.com/WebObjects/MZSearch.woa/wa/com.apple.jingle.search.DirectAction/search?term=%@&type=artistName");
}
// The scaled picture is made once, on the first call, and then shared by every row of this class;
// the other nodeImage overrides work the same way.
RKImage iTunesMusicStoreNode::nodeImage() const
{
    static const RKImage image = RKImages::imageScaledInto(RKImages::imageNamed(QStringLiteral("itunes")), QSizeF(16, 16));
    return image;
}

QString AcquisitionNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search with Acquisition"); }
QString AcquisitionNode::formatString() const { return QStringLiteral("acquisitionsearch://%@"); }
RKImage AcquisitionNode::nodeImage() const
{
    static const RKImage image = RKImages::imageScaledInto(RKImages::imageNamed(QStringLiteral("Acquisition")), QSizeF(16, 16));
    return image;
}

QString MusicBrainzNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "MusicBrainz"); }
// With an id the address needs no name, so it has no "%@". Without one it is an artist search, and
// both forms are https.
QString MusicBrainzNode::formatString() const
{
    const QString id = parentMusicBrainzId();
    return id.isEmpty() ? QStringLiteral("https://musicbrainz.org/search?type=artist&query=%@") : QStringLiteral("https://musicbrainz.org/artist/") + id;
}
RKImage MusicBrainzNode::nodeImage() const
{
    static const RKImage image = linkIcon(QStringLiteral("MusicBrainz"));
    return image;
}

QString ListenBrainzNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "ListenBrainz"); }
QString ListenBrainzNode::formatString() const
{
    // The artist-page form ends in "/", while the search form carries the name in search_term.
    const QString id = parentMusicBrainzId();
    return id.isEmpty() ? QStringLiteral("https://listenbrainz.org/search/?search_term=%@&search_type=artist")
                        : QStringLiteral("https://listenbrainz.org/artist/") + id + QLatin1Char('/');
}
RKImage ListenBrainzNode::nodeImage() const
{
    static const RKImage image = linkIcon(QStringLiteral("ListenBrainz"));
    return image;
}

QString BandcampNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Bandcamp"); }
QString BandcampNode::formatString() const { return QStringLiteral("https://bandcamp.com/search?q=%@&item_type=b"); }
RKImage BandcampNode::nodeImage() const
{
    static const RKImage image = linkIcon(QStringLiteral("Bandcamp"));
    return image;
}

// The default locale is read at each call. For example, "de_DE" gives "de", and the "C" locale
// gives "C", which is one character and so falls back to "en". Only two ASCII lower-case letters
// are accepted, so the code can be placed in a host name.
QString WikipediaNode::languageCode()
{
    const QString code = QLocale().name().left(2);
    const bool letters = code.size() == 2 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    return letters ? code : QStringLiteral("en");
}
QString WikipediaNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Wikipedia"); }
QString WikipediaNode::formatString() const
{
    // QString::arg fills only "%1", leaving "%@" in place for addressText.
    return QStringLiteral("https://%1.wikipedia.org/w/index.php?search=%@").arg(languageCode());
}
RKImage WikipediaNode::nodeImage() const
{
    static const RKImage image = linkIcon(QStringLiteral("Wikipedia"));
    return image;
}

QString YouTubeNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search YouTube"); }
QString YouTubeNode::formatString() const { return QStringLiteral("https://www.youtube.com/results?search_query=%@"); }
RKImage YouTubeNode::nodeImage() const
{
    static const RKImage image = linkIcon(QStringLiteral("YouTube"));
    return image;
}

QString DiscogsNode::linkText() const { return QCoreApplication::translate("URLQueryNode", "Search Discogs"); }
QString DiscogsNode::formatString() const { return QStringLiteral("https://www.discogs.com/search/?q=%@&type=artist"); }
RKImage DiscogsNode::nodeImage() const
{
    static const RKImage image = linkIcon(QStringLiteral("Discogs"));
    return image;
}
