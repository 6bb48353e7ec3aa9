// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/AdView.h"

#include "Application/AdViewAccessible.h"
#include "Application/ServiceAddress.h"
#include "Platform/LoggingCategories.h"
#include "RKKit/RKColor.h"
#include "RKKit/RKExtensions/NSStringExtensions.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

QPointer<AdView>& recordedInstance()
{
    static QPointer<AdView> instance;
    return instance;
}

std::function<void(const QString&)>& linkHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}

// The page: the frame centred on black, in one line.
QString pageWithFrame(const QString& frameAddress)
{
    return QStringLiteral("<html><head><style type=") + QStringLiteral("\"text/css\"")
        + QStringLiteral(">BODY { FONT-FAMILY: Lucida Grande, Tahoma, Verdana; FONT-SIZE: 11px; margin : 0px 0px 0px 0px; }</style></head><body bgcolor=")
        + QStringLiteral("\"#000000\"")
        + QStringLiteral("><center><iframe marginwidth=0 marginheight=0 width=468 height=60 scrolling=no frameborder=0 src=")
        + QLatin1Char('"') + frameAddress.toHtmlEscaped() + QLatin1Char('"') + QStringLiteral("></iframe></center></body></html>");
}

// A picture the view may not or could not load: drawn as nothing rather than as a broken one.
QImage emptyPicture()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort) == b.port(defaultPort);
}

QString htmlUnescaped(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

// The light HTML view: a read-only text browser that loads nothing by itself. Every resource
// the document asks for (pictures, style sheets) is answered from what the banner fetched, or
// with nothing: left alone, QTextDocument would read file: addresses from this machine.
class AdFrameView : public QTextBrowser {
public:
    explicit AdFrameView(AdView* banner)
        : QTextBrowser(banner)
        , m_banner(banner)
    {
    }

    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::ImageResource)
            return m_banner->pictureResource(name);
        return QString(); // no style sheets or other documents
    }

private:
    AdView* m_banner;
};

// One fetch of the frame or a picture: collects the body up to its cap, then reports it once,
// on a later turn of the event loop; a failure, a cancel or the deadline reports none.
class AdView::Fetch : public URLConnectionDelegate {
public:
    Fetch(qsizetype maximumBytes, std::function<void(const QByteArray*)> done)
        : m_maximumBytes(maximumBytes)
        , m_done(std::move(done))
    {
    }
    // The transfer lets go of its delegate when it ends in any way: a fetch that never
    // finished is reported as failed then.
    ~Fetch() override { report(false); }

    void connectionDidReceiveData(URLConnection& connection, const QByteArray& data) override
    {
        if (m_data.size() + data.size() > m_maximumBytes) {
            qCWarning(lcBanner).noquote() << connection.url().toDisplayString() << "is larger than" << m_maximumBytes
                                          << "bytes; not shown";
            report(false);
            connection.cancel();
            return;
        }
        m_data.append(data);
    }

    void connectionDidFinishLoading(URLConnection& connection) override
    {
        if (connection.statusCode() != 200)
            qCInfo(lcBanner).noquote() << connection.url().toDisplayString() << "answered" << connection.statusCode();
        report(connection.statusCode() == 200);
    }

private:
    void report(bool success)
    {
        if (!m_done)
            return;
        if (!QCoreApplication::instance()) { // the application is going: nobody is left to hear it
            m_done = nullptr;
            return;
        }
        // Never from inside the transfer's own callbacks: the banner may start or cancel
        // transfers when it hears of this one.
        QMetaObject::invokeMethod(
            qApp, [done = std::move(m_done), data = success ? std::optional<QByteArray>(std::move(m_data)) : std::nullopt] {
                done(data ? &*data : nullptr);
            }, Qt::QueuedConnection);
        m_done = nullptr;
    }

    qsizetype m_maximumBytes;
    std::function<void(const QByteArray*)> m_done;
    QByteArray m_data;
};

AdView::AdView(QWidget* parent)
    : QWidget(parent)
{
    recordedInstance() = this;
    AdViewAccessible::install();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(0);
    setAccessibleName(tr("Banner"));
    m_page = defaultAdSource();
}

AdView::~AdView()
{
    cancelFetches();
}

AdView* AdView::instance()
{
    return recordedInstance();
}

QString AdView::frameAddress(const QString& pathAndQuery)
{
    const QUrl service(serviceURL());
    QString host = service.host();
    if (host.contains(u':'))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    if (service.port() >= 0)
        host += QLatin1Char(':') + QString::number(service.port());
    return QStringLiteral("http://") + host + pathAndQuery;
}

QString AdView::defaultAdSource()
{
    return pageWithFrame(frameAddress(QStringLiteral("/e/cm?t=quorvix&l=st1&search=ipod&mode=electronics&p=13&o=1&bg1=0000000&fc1=ffffff&lc1=7BC618&f=ifr")));
}

QString AdView::adSourceForKeywords(const QString& keywords)
{
    // The whole name is encoded, so "Simon & Garfunkel" asks for all of it.
    QString path = QStringLiteral("/e/cm?t=quorvix&l=st1&search=%@&mode=music&p=13&o=1&bg1=0000000&fc1=ffffff&lc1=7BC618&f=ifr");
    path.replace(QStringLiteral("%@"), StringExtensions::stringByEscapingURLComponent(keywords));
    return pageWithFrame(frameAddress(path));
}

namespace {

bool isWordCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether the text at the position reads the word, in ASCII letters of either case.
bool hasWordAt(QStringView text, qsizetype position, QLatin1StringView word)
{
    if (position < 0 || position + word.size() > text.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = text[position + i].unicode();
        if ((c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) != char16_t(word[i].unicode()))
            return false;
    }
    return true;
}

} // namespace

QUrl AdView::frameURLOfPage(const QString& html)
{
    // The src="…" of the first <iframe> tag that has one; within a tag the last src= counts,
    // as a browser would take it.
    const QStringView text(html);
    for (qsizetype start = 0; (start = text.indexOf(u'<', start)) >= 0; ++start) {
        if (!hasWordAt(text, start + 1, QLatin1StringView("iframe"))
            || (start + 7 < text.size() && isWordCharacter(text[start + 7])))
            continue;
        const qsizetype tagEnd = text.indexOf(u'>', start);
        const qsizetype last = tagEnd < 0 ? text.size() : tagEnd;
        for (qsizetype p = last - 1; p > start + 7; --p) {
            if (!hasWordAt(text, p, QLatin1StringView("src=")) || isWordCharacter(text[p - 1]) || p + 4 >= text.size()
                || text[p + 4] != u'"')
                continue;
            const qsizetype close = text.indexOf(u'"', p + 5);
            if (close < 0)
                continue;
            return QUrl(htmlUnescaped(text.sliced(p + 5, close - p - 5).toString()), QUrl::StrictMode);
        }
        // An iframe that starts inside this tag ends with it, so it has no src= either.
        if (tagEnd < 0)
            return {};
        start = tagEnd;
    }
    return {};
}

int AdView::nestingDepth(const QString& html, QStringView element)
{
    static const QStringList voidElements{
        QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"), QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"), QStringLiteral("img"), QStringLiteral("input"),
        QStringLiteral("link"), QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    int depth = 0;
    int deepest = 0;
    const qsizetype size = html.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (html[i] != u'<' || i + 1 >= size)
            continue;
        const QChar next = html[i + 1];
        const qsizetype close = html.indexOf(u'>', i + 1);
        if (close < 0)
            break;
        const bool closing = next == u'/';
        if (closing || next.isLetter()) {
            qsizetype end = i + (closing ? 2 : 1);
            const qsizetype start = end;
            while (end < close && html[end].isLetterOrNumber())
                ++end;
            const QString name = html.mid(start, end - start).toLower();
            if (!element.isEmpty() && name != element) {
                // not counted
            } else if (closing) {
                depth = std::max(0, depth - 1);
            } else if (!voidElements.contains(name) && html[close - 1] != u'/') {
                deepest = std::max(deepest, ++depth);
            }
        }
        i = close;
    }
    return deepest;
}

QByteArray AdView::acceptLanguage()
{
    QByteArrayList items;
    int weight = 10;
    for (const QString& language : QLocale().uiLanguages()) {
        const QByteArray tag = language.toLatin1();
        if (tag.isEmpty() || items.contains(tag) || weight < 1)
            continue;
        items.append(weight == 10 ? tag : tag + ";q=0." + QByteArray::number(weight));
        --weight;
    }
    return items.join(", ");
}

void AdView::setKeywords(const QString& keywords)
{
    m_keywords = keywords;
    loadPage(adSourceForKeywords(keywords));
}

void AdView::loadPage(const QString& html)
{
    m_page = html;
    ++m_pageLoads;
    Q_EMIT pageChanged(html);
    if (m_webView)
        showPage(html);
}

AdView::Policy AdView::policyForNavigation(const QUrl& url, bool causedByUser)
{
    if (!causedByUser)
        return Policy::Load;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return Policy::OpenInBrowser;
    if (scheme == QLatin1String("corvale"))
        return Policy::OpenAsLookup;
    return Policy::Refuse;
}

void AdView::handOn(const QUrl& url, Policy policy)
{
    switch (policy) {
    case Policy::OpenInBrowser:
        QDesktopServices::openUrl(url);
        break;
    case Policy::OpenAsLookup:
        if (linkHandler())
            linkHandler()(url.toString(QUrl::FullyEncoded));
        break;
    case Policy::Refuse:
        qCWarning(lcBanner).noquote() << "the banner refused to open" << url.toString(QUrl::RemoveUserInfo);
        break;
    case Policy::Load:
        break;
    }
}

void AdView::setLinkHandler(std::function<void(const QString&)> handler)
{
    linkHandler() = std::move(handler);
}

void AdView::startWebView()
{
    if (m_webView)
        return;
    if (m_pageLoads == 0)
        m_page = defaultAdSource(); // with the service's address as it is now
    auto* view = new AdFrameView(this);
    m_webView = view;
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    // Links are followed by the banner's policy, never by the view; they can be reached and
    // followed from the keyboard as well as with the pointer.
    view->setOpenLinks(false);
    view->setOpenExternalLinks(false);
    view->setTextInteractionFlags(Qt::LinksAccessibleByKeyboard | Qt::LinksAccessibleByMouse);
    view->setFocusPolicy(Qt::TabFocus);
    view->setLineWrapMode(QTextEdit::FixedPixelWidth);
    view->setLineWrapColumnOrWidth(frameWidth);
    view->setAccessibleName(accessibleName());
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, RKColor::blackColor());
    palette.setColor(QPalette::Window, RKColor::blackColor());
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x7b, 0xc6, 0x18));
    view->setPalette(palette);
    connect(view, &QTextBrowser::anchorClicked, this, &AdView::onAnchorClicked);
    clearFrame();
    view->show();
    showPage(m_page);
}

void AdView::cancelFetches()
{
    ++m_generation;
    for (const auto& connection : m_connections)
        connection->cancel();
    m_connections.clear();
    m_picturesPending = 0;
}

void AdView::fetch(const QUrl& url, qsizetype maximumBytes, std::function<void(const QByteArray*)> done)
{
    QNetworkRequest request = requestWithURL(url);
    request.setRawHeader("Accept-Language", acceptLanguage());
    // A redirect could lead anywhere; the frame and its pictures come from the service itself.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const quint64 generation = m_generation;
    QPointer<AdView> self(this);
    auto delegate = std::make_shared<Fetch>(maximumBytes, [self, generation, done = std::move(done)](const QByteArray* bytes) {
        if (self && self->m_generation == generation)
            done(bytes);
    });
    auto connection = URLConnection::initWithRequestDelegate(request, delegate);
    m_connections.push_back(connection);
    QTimer::singleShot(fetchDeadlineMs, this, [weak = std::weak_ptr<URLConnection>(connection)] {
        if (auto running = weak.lock(); running && running->isRunning()) {
            qCWarning(lcBanner).noquote() << running->url().toDisplayString() << "took longer than" << fetchDeadlineMs << "ms; given up";
            running->cancel();
        }
    });
}

void AdView::showPage(const QString& html)
{
    cancelFetches();
    const QUrl frame = frameURLOfPage(html);
    const QString scheme = frame.scheme();
    // The page's own load goes ahead when it is one the view can make: the frame over HTTP.
    if (policyForNavigation(frame, false) != Policy::Load || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(lcBanner).noquote() << "the banner's page names no frame it can load:" << frame.toDisplayString();
        clearFrame();
        return;
    }
    m_frameURL = frame;
    fetch(frame, maximumFrameBytes, [this, frame](const QByteArray* bytes) { frameArrived(frame, bytes); });
}

void AdView::frameArrived(const QUrl& frameURL, const QByteArray* bytes)
{
    m_connections.clear();
    if (!bytes) {
        clearFrame();
        return;
    }
    m_frameHtml = QString::fromUtf8(*bytes);
    if (nestingDepth(m_frameHtml) > maximumFrameNesting
        || nestingDepth(m_frameHtml, u"table") > maximumTableNesting) {
        qCWarning(lcBanner).noquote() << QStringLiteral("the frame %1 nests elements deeper than %2 or tables deeper than %3; not shown")
                                             .arg(frameURL.toDisplayString(), QString::number(maximumFrameNesting),
                                                  QString::number(maximumTableNesting));
        clearFrame();
        return;
    }
    // The pictures the frame shows, read from the document the view will make of it.
    // It is the view's child, so every resource it asks for while it is read goes to the view,
    // which loads nothing (a document of its own would read file: addresses).
    QTextDocument scratch(m_webView);
    m_pictures.clear();
    scratch.setHtml(m_frameHtml);
    QStringList wanted;
    for (QTextBlock block = scratch.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QString name = image.name();
            if (name.isEmpty() || m_pictures.contains(name))
                continue; // an empty address would name the frame itself
            const QUrl address = frameURL.resolved(QUrl(name));
            if (!sameOrigin(address, frameURL)) {
                qCWarning(lcBanner).noquote() << "the frame's picture" << address.toDisplayString() << "is not the service's; not loaded";
                continue;
            }
            if (wanted.size() >= maximumPictures)
                continue;
            m_pictures.insert(name, Picture{QImage(), QSizeF(image.width(), image.height())});
            wanted.append(name);
        }
    }
    m_picturesPending = int(wanted.size());
    if (wanted.isEmpty()) {
        present();
        return;
    }
    for (const QString& name : wanted) {
        fetch(frameURL.resolved(QUrl(name)), maximumPictureBytes, [this, name](const QByteArray* bytes) { pictureArrived(name, bytes); });
    }
}

void AdView::pictureArrived(const QString& name, const QByteArray* bytes)
{
    if (bytes) {
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(maximumPictureSide * maximumPictureSide * 4 / (1024 * 1024) + 1);
        const QSize size = reader.size(); // from the header, before any pixel is decoded
        if (size.isValid() && size.width() <= maximumPictureSide && size.height() <= maximumPictureSide)
            m_pictures[name].image = reader.read();
        else
            qCWarning(lcBanner).noquote() << "the frame's picture" << name << "is not a picture of at most" << maximumPictureSide << "pixels";
    }
    if (--m_picturesPending <= 0) {
        m_connections.clear();
        present();
    }
}

QImage AdView::pictureForDevice(const Picture& picture) const
{
    if (picture.image.isNull())
        return emptyPicture();
    // Scaled here to the screen's pixels, smoothly: the view would draw it scaled without.
    const qreal ratio = devicePixelRatioF();
    QSizeF shown = picture.size;
    if (shown.width() <= 0 || shown.height() <= 0)
        shown = picture.image.size();
    // A frame may ask for any size; the pixels made for it stay within the picture limit.
    shown = shown.boundedTo(QSizeF(maximumPictureSide, maximumPictureSide) / ratio);
    QImage scaled = picture.image.scaled((shown * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

QVariant AdView::pictureResource(const QUrl& name) const
{
    const auto found = m_pictures.constFind(name.toString());
    if (found == m_pictures.cend())
        return emptyPicture();
    return pictureForDevice(*found);
}

void AdView::present()
{
    if (!m_webView)
        return;
    // A new document each time: a document keeps the pictures it has loaded.
    auto* document = new QTextDocument(m_webView);
    document->setDocumentMargin(0);
    QFont font = m_webView->font();
    font.setPixelSize(11);
    document->setDefaultFont(font);
    document->setResourceProvider([this](const QUrl& name) { return pictureResource(name); });
    document->setHtml(m_frameHtml);
    m_webView->setDocument(document); // which deletes the view's previous document, its child
    layOut();
    readLinks();
    update();
    Q_EMIT webViewLoaded();
}

void AdView::clearFrame()
{
    m_frameHtml.clear();
    m_pictures.clear();
    if (m_webView) {
        m_webView->clear();
        m_webView->hide();
    }
    readLinks();
    update();
}

void AdView::layOut()
{
    if (!m_webView)
        return;
    if (m_webView->document()->isEmpty()) {
        m_webView->hide();
        return;
    }
    // The frame, centred both ways on the black strip (cut at the edges when it is larger).
    const int width = std::min(frameWidth, this->width());
    const int height = std::min(int(std::ceil(m_webView->document()->size().height())), this->height());
    m_webView->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    m_webView->verticalScrollBar()->setValue(0);
    m_webView->show();
}

void AdView::readLinks()
{
    std::vector<Link> links;
    if (m_webView && !m_frameHtml.isEmpty()) {
        for (QTextBlock block = m_webView->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const QTextCharFormat format = fragment.charFormat();
                if (!format.isAnchor() || format.anchorHref().isEmpty())
                    continue;
                const QUrl url = m_frameURL.resolved(QUrl(format.anchorHref()));
                // Text that must not wrap holds no-break spaces; a name is read with plain ones.
                const QString text = fragment.text().replace(QChar::Nbsp, u' ');
                const int start = fragment.position();
                const int end = start + fragment.length();
                if (!links.empty() && links.back().url == url && links.back().end == start) {
                    links.back().end = end;
                    links.back().name += text;
                } else {
                    links.push_back(Link{text, url, start, end});
                }
            }
        }
    }
    m_links = std::move(links);
    for (const auto& object : m_linkObjects)
        delete object.data();
    m_linkObjects.clear();
    for (int i = 0; i < int(m_links.size()); ++i)
        m_linkObjects.emplace_back(new AdLink(this, i));
    AdViewAccessible::linksChanged(this);
}

void AdView::activateLink(int index)
{
    if (index < 0 || index >= int(m_links.size()))
        return;
    const QUrl url = m_links[size_t(index)].url;
    handOn(url, policyForNavigation(url, true));
}

QRect AdView::linkRect(int index) const
{
    if (!m_webView || index < 0 || index >= int(m_links.size()))
        return {};
    QTextCursor cursor(m_webView->document());
    cursor.setPosition(m_links[size_t(index)].start);
    QRect rect = m_webView->cursorRect(cursor);
    cursor.setPosition(m_links[size_t(index)].end);
    rect = rect.united(m_webView->cursorRect(cursor));
    return QRect(m_webView->viewport()->mapTo(this, rect.topLeft()), rect.size());
}

QString AdView::frameText() const
{
    if (!m_webView || m_frameHtml.isEmpty())
        return {};
    // Without the marks where tables begin and end.
    QString text = m_webView->document()->toPlainText();
    text.remove(QChar(0xfdd0)).remove(QChar(0xfdd1));
    return text.replace(QChar::Nbsp, u' ').trimmed();
}

void AdView::onAnchorClicked(const QUrl& url)
{
    const QUrl resolved = m_frameURL.resolved(url);
    handOn(resolved, policyForNavigation(resolved, true));
}

void AdView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), RKColor::blackColor());
}

void AdView::resizeEvent(QResizeEvent*)
{
    layOut();
}

bool AdView::event(QEvent* event)
{
    // On a screen of another pixel ratio the pictures are scaled anew.
    if (event->type() == QEvent::ScreenChangeInternal && m_webView && !m_frameHtml.isEmpty() && m_picturesPending == 0)
        QTimer::singleShot(0, this, [this] {
            if (m_webView && !m_frameHtml.isEmpty() && m_picturesPending == 0)
                present();
        });
    return QWidget::event(event);
}

void AdView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept(); // the banner has no context menu
}
