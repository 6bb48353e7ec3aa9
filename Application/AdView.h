// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The banner strip that follows the selected artist: a 468 × 60 frame from the similar-artist
// service, centred on black, showing the artist's picks or similar artists. There is one,
// recorded when the main window makes it; until then instance() is none and keywords go
// nowhere. The banner never navigates by itself: what the user clicks opens in the web browser
// (http and https), or as a lookup (corvale: links); anything else is refused.
//
// The page is our own one line of HTML around the frame's address. The banner's light HTML
// view (a QTextBrowser, made by startWebView() once the window has painted) loads it: it
// fetches the frame through the app's HTTP layer, then the frame's pictures from the same
// service, each within a size cap and a deadline, and shows the frame once all have arrived.
// Nothing runs (the view has no script), nothing else is loaded, and nothing blocks the
// window. Without the view (tests, or "ShowBanner" set to false) the strip stays black and
// remembers the page it would show.

#include "Platform/URLConnection.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTextBrowser>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>


class AdLink;

class AdView : public QWidget {
    Q_OBJECT
public:
    // Limits on what a frame may bring: a frame larger than this, in bytes, in depth of nested
    // elements or of nested tables, is not shown; a picture larger in bytes or on either side is
    // dropped. Our frames are a table of a few cells in under 2 KiB. The view lays a table out
    // again for every table around it, so the time grows exponentially with their depth: 20
    // nested tables hold the window for a minute.
    static constexpr qsizetype maximumFrameBytes = 64 * 1024;
    static constexpr int maximumFrameNesting = 64;
    static constexpr int maximumTableNesting = 4;
    static constexpr qsizetype maximumPictureBytes = 2 * 1024 * 1024;
    static constexpr int maximumPictureSide = 2048;
    static constexpr int maximumPictures = 8;
    // A fetch of the frame or of a picture that has not ended by then is given up, however
    // slowly its bytes trickle in (the transfer time-out only notices silence).
    static constexpr int fetchDeadlineMs = URLConnection::transferTimeoutMs;
    // The frame's size on the strip, in device-independent pixels.
    static constexpr int frameWidth = 468;
    static constexpr int frameHeight = 60;

    explicit AdView(QWidget* parent = nullptr);
    ~AdView() override;

    static AdView* instance();

    static QString defaultAdSource();
    static QString adSourceForKeywords(const QString& keywords);
    // The frame's address: the service's host and port, then the path and query given.
    static QString frameAddress(const QString& pathAndQuery);
    // The address of the page's frame (its iframe's src); an empty URL when it names none.
    static QUrl frameURLOfPage(const QString& html);
    // The depth of nested elements of an HTML text (void and self-closed elements count once),
    // or with an element name, of nested elements of that name only.
    static int nestingDepth(const QString& html, QStringView element = {});
    // The Accept-Language header for the user's languages, most wanted first.
    static QByteArray acceptLanguage();

    // Loads the keyword page, on every call.
    void setKeywords(const QString& keywords);
    QString keywords() const { return m_keywords; }
    // The page the banner shows (or would show without a view).
    const QString& pageSource() const { return m_page; }
    int pageLoads() const { return m_pageLoads; }

    enum class Policy { Load, OpenInBrowser, OpenAsLookup, Refuse };
    // What happens to a navigation: the page's own loads ("other") go ahead; a link the user
    // follows opens in the browser (http, https) or as a lookup (corvale:); the rest is refused.
    static Policy policyForNavigation(const QUrl& url, bool causedByUser);
    // Carries out a navigation the banner does not load itself.
    static void handOn(const QUrl& url, Policy policy);

    // Makes the view now and loads the current page in it.
    void startWebView();
    QTextBrowser* webView() const { return m_webView; }

    // The links of the frame on show, in document order, and what a click on one does.
    struct Link {
        QString name;
        QUrl url;    // as the frame gives it, made absolute against the frame's address
        int start;   // its characters in the view's document
        int end;
    };
    const std::vector<Link>& links() const { return m_links; }
    // Follows link i as a click would (through the navigation policy).
    void activateLink(int index);
    // Where link i is drawn, in the banner's coordinates.
    QRect linkRect(int index) const;
    // The text of the frame on show.
    QString frameText() const;

    // A corvale: link the banner was asked to open; the controller turns it into a lookup.
    static void setLinkHandler(std::function<void(const QString&)> handler);

Q_SIGNALS:
    // The page to show changed (the view loads it).
    void pageChanged(const QString& html);
    // The view has shown a page's frame with its pictures.
    void webViewLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Fetch;
    struct Picture {
        QImage image;   // as decoded
        QSizeF size;    // as the frame asks to show it
    };

    void loadPage(const QString& html);
    void showPage(const QString& html);
    void cancelFetches();
    void fetch(const QUrl& url, qsizetype maximumBytes, std::function<void(const QByteArray*)> done);
    void frameArrived(const QUrl& frameURL, const QByteArray* bytes);
    void pictureArrived(const QString& name, const QByteArray* bytes);
    void present();
    void layOut();
    void readLinks();
    void clearFrame();
    void onAnchorClicked(const QUrl& url);
    QImage pictureForDevice(const Picture& picture) const;

    friend class AdFrameView;
    QVariant pictureResource(const QUrl& name) const;

    QString m_keywords;
    QString m_page;
    int m_pageLoads = 0;
    QPointer<QTextBrowser> m_webView;
    // Bumped by every page shown: what arrives for an older one is dropped.
    quint64 m_generation = 0;
    // The frame being loaded or shown, its text until its pictures have arrived, and those.
    QUrl m_frameURL;
    QString m_frameHtml;
    QHash<QString, Picture> m_pictures;
    int m_picturesPending = 0;
    std::vector<std::shared_ptr<URLConnection>> m_connections;
    std::vector<Link> m_links;
    std::vector<QPointer<AdLink>> m_linkObjects;
};

// One link of the banner's frame as an object of its own, so assistive technology can name it,
// place it and activate it (see AdViewAccessible.h).
class AdLink : public QObject {
    Q_OBJECT
public:
    AdLink(AdView* banner, int index)
        : QObject(banner)
        , m_index(index)
    {
    }
    AdView* banner() const { return static_cast<AdView*>(parent()); }
    int index() const { return m_index; }

private:
    int m_index;
};
