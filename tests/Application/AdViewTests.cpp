// SPDX-License-Identifier: GPL-3.0-or-later
// The banner's light HTML view: frames from the real service (pictures, links, languages, what
// assistive technology finds) and hostile frames from a test server, each of which must leave
// the window working.
#include "Application/AdView.h"
#include "Platform/UserDefaults.h"
#include "Service/CorvaleService.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"
#include "support/OpenedLinks.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace {

void setServiceURL(const QString& url)
{
    UserDefaults::standardUserDefaults().setObjectForKey(url.isEmpty() ? QVariant() : QVariant(url), QStringLiteral("ServiceURL"));
}

// Loads the page of the keywords (or, with none, starts the view on the default page) and
// waits until the banner shows its frame; false when it does not within the time.
bool showFrame(AdView& banner, const QString& keywords = QString())
{
    QSignalSpy loaded(&banner, &AdView::webViewLoaded);
    if (!banner.webView())
        banner.startWebView();
    if (!keywords.isEmpty())
        banner.setKeywords(keywords);
    return waitUntil([&] { return !loaded.isEmpty(); }, 8000);
}

const AdView::Link* linkNamed(const AdView& banner, const QString& name)
{
    for (const AdView::Link& link : banner.links()) {
        if (link.name == name)
            return &link;
    }
    return nullptr;
}

// The page names its frame in an iframe's src; only that attribute of an iframe counts.
TEST(AdViewPage, TheFrameIsTheSrcOfTheFirstIframeThatHasOne)
{
    const struct {
        const char* html;
        const char* frame; // empty: none
    } cases[] = {
        {R"(<iframe src="http://127.0.0.1:1/e/cm?a=1&amp;b=2"></iframe>)", "http://127.0.0.1:1/e/cm?a=1&b=2"},
        {R"(<IFRAME width="468" SRC="http://h/x"></IFRAME>)", "http://h/x"},
        {R"(<iframe data-src="http://h/no" src="http://h/yes">)", "http://h/yes"},
        {R"(<iframe src="http://h/first" src="http://h/last">)", "http://h/last"},
        {R"(<iframes src="http://h/no"><iframe src="http://h/yes">)", "http://h/yes"},
        {R"(<iframe title="a"><p src="http://h/no"><iframe src="http://h/yes">)", "http://h/yes"},
        {R"(<iframe src="http://h/a>b">)", ""}, // a raw ">" is no valid address
        {R"(<div src="http://h/no"></div>)", ""},
        {R"(<iframe src="http://h/unclosed)", ""},
        {R"(<iframe src='http://h/single'>)", ""},
        {R"(<iframe)", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdView::frameURLOfPage(QString::fromUtf8(c.html)).toString(), QString::fromUtf8(c.frame)) << c.html;
}

struct BannerOnService : ::testing::Test {
    QTemporaryDir scratch;
    std::unique_ptr<CorvaleService> service;
    AdView banner;
    QStringList handed;

    void SetUp() override
    {
        ServiceConfig config;
        config.port = 0;
        config.cachePath = scratch.filePath(QStringLiteral("cache.sqlite"));
        config.providers = {QStringLiteral("catalog")};
        service = std::make_unique<CorvaleService>(config);
        QString error;
        ASSERT_TRUE(service->listen(&error)) << error.toStdString();
        setServiceURL(QStringLiteral("http://127.0.0.1:%1").arg(service->port()));
        AdView::setLinkHandler([this](const QString& link) { handed << link; });
        banner.resize(600, 80);
        banner.show();
    }
    void TearDown() override
    {
        AdView::setLinkHandler(nullptr);
        setServiceURL(QString());
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(BannerOnService, ShowsTheWelcomeThenPicksWithTheirCoverThenSimilarArtistsAsLinks)
{
    ASSERT_TRUE(showFrame(banner));
    EXPECT_TRUE(banner.frameText().contains("name an artist you like")) << banner.frameText().toStdString();
    EXPECT_TRUE(banner.links().empty());

    ASSERT_TRUE(showFrame(banner, "Simon & Garfunkel"));
    EXPECT_TRUE(banner.frameText().contains("Bridge over Troubled Water"));
    ASSERT_EQ(banner.links().size(), 1u);
    EXPECT_EQ(banner.links()[0].name, "Simon & Garfunkel");
    EXPECT_EQ(banner.links()[0].url, QUrl("corvale:Simon%20%26%20Garfunkel"));
    // The cover came from the service, scaled for the screen to the size the frame asks for.
    const QImage cover = banner.webView()->document()->resource(QTextDocument::ImageResource,
                                                                QUrl("/covers/bridge-over-troubled-water.png")).value<QImage>();
    EXPECT_EQ(cover.size(), QSize(52, 52) * banner.devicePixelRatio());
    // Centred on black: the strip's corners stay black, the cover is not.
    const QImage shot = banner.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(Qt::black));
    const QRect frame = banner.webView()->geometry();
    EXPECT_LE(std::abs(frame.center().x() - banner.width() / 2), 1);
    EXPECT_LE(std::abs(frame.center().y() - banner.height() / 2), 1);
    int lit = 0;
    for (int x = frame.left(); x <= frame.right(); ++x)
        lit += shot.pixelColor(x, banner.height() / 2) != QColor(Qt::black) ? 1 : 0;
    EXPECT_GE(lit, 52) << "the cover is drawn across the middle of the strip";

    // A click on a similar artist hands the link to the controller; the banner stays.
    ASSERT_TRUE(showFrame(banner, "Massive Attack"));
    ASSERT_EQ(banner.links().size(), 3u);
    const QString shown = banner.frameText();
    EXPECT_TRUE(shown.startsWith("Similar to Massive Attack: ")) << shown.toStdString();
    const QRect first = banner.linkRect(0);
    ASSERT_TRUE(banner.rect().contains(first.center()));
    QTest::mouseClick(banner.webView()->viewport(), Qt::LeftButton, {},
                      banner.webView()->viewport()->mapFrom(&banner, first.center()));
    EXPECT_EQ(handed, QStringList{banner.links()[0].url.toString(QUrl::FullyEncoded)});
    EXPECT_EQ(banner.frameText(), shown);
}

TEST_F(BannerOnService, AsksForTheUsersLanguage)
{
    const struct {
        QLocale locale;
        const char* similarTo;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Ähnlich wie Massive Attack: "},
        {QLocale(QLocale::French, QLocale::France), "Dans la lignée de Massive Attack : "},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Similar to Massive Attack: "},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_TRUE(AdView::acceptLanguage().startsWith(c.locale.uiLanguages().first().toLatin1())) << AdView::acceptLanguage().constData();
        ASSERT_TRUE(showFrame(banner, "Massive Attack"));
        EXPECT_TRUE(banner.frameText().startsWith(QString::fromUtf8(c.similarTo))) << banner.frameText().toStdString();
        EXPECT_EQ(banner.links().size(), 3u);
    }
}

TEST_F(BannerOnService, AssistiveTechnologyReadsTheStripAndFollowsItsLinks)
{
    ASSERT_TRUE(showFrame(banner, "Massive Attack"));
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&banner);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->text(QAccessible::Name), "Banner");

    QString text;
    QList<QAccessibleInterface*> links;
    for (int i = 0; i < strip->childCount(); ++i) {
        QAccessibleInterface* child = strip->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(strip->indexOfChild(child), i);
        EXPECT_EQ(child->parent(), strip);
        if (child->role() == QAccessible::Link)
            links.append(child);
        else if (QAccessibleTextInterface* textInterface = child->textInterface())
            text = textInterface->text(0, textInterface->characterCount()).replace(QChar::Nbsp, u' ');
    }
    EXPECT_TRUE(text.contains("Similar to Massive Attack: ")) << text.toStdString();
    ASSERT_EQ(links.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const AdView::Link& link = banner.links()[size_t(i)];
        EXPECT_EQ(links[i]->text(QAccessible::Name), link.name);
        EXPECT_TRUE(text.contains(link.name));
        EXPECT_TRUE(links[i]->state().focusable);
        EXPECT_TRUE(banner.rect().contains(banner.mapFromGlobal(links[i]->rect().center())));
        ASSERT_NE(links[i]->actionInterface(), nullptr);
        EXPECT_EQ(links[i]->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    }
    links[2]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(handed, QStringList{banner.links()[2].url.toString(QUrl::FullyEncoded)});

    // The links of the next frame replace these.
    ASSERT_TRUE(showFrame(banner, "Simon & Garfunkel"));
    EXPECT_EQ(strip->childCount(), 2) << "the text and the one link";
    EXPECT_EQ(strip->child(1)->text(QAccessible::Name).toStdString(), "Simon & Garfunkel");

    // From the keyboard: the view takes the focus with Tab, Tab walks to a link, Return follows it.
    EXPECT_TRUE(banner.webView()->focusPolicy() & Qt::TabFocus);
    ASSERT_TRUE(showFrame(banner, "Massive Attack"));
    handed.clear();
    QTest::keyClick(banner.webView(), Qt::Key_Tab);
    QTest::keyClick(banner.webView(), Qt::Key_Tab);
    QTest::keyClick(banner.webView(), Qt::Key_Return);
    EXPECT_EQ(handed, QStringList{banner.links()[1].url.toString(QUrl::FullyEncoded)});
}

// A frame served by a test server, standing in for a service that misbehaves.
struct HostileFrame : ::testing::Test {
    LocalHttpServer server;
    AdView banner;
    LogCapture log;
    QStringList handed;

    void SetUp() override
    {
        setServiceURL(server.baseUrl());
        server.setHandler([this](const HttpRequest& request) {
            if (request.path == QLatin1String("/e/cm"))
                return frame;
            return HttpReply::body("Not Found", 404);
        });
        AdView::setLinkHandler([this](const QString& link) { handed << link; });
        banner.resize(600, 80);
        banner.show();
        banner.startWebView();
    }
    void TearDown() override
    {
        AdView::setLinkHandler(nullptr);
        setServiceURL(QString());
    }
    void serve(const QByteArray& html) { frame = HttpReply::body(html, 200, "text/html; charset=utf-8"); }
    HttpReply frame;
    // Whether a page the server answers with a good frame still shows afterwards: the window
    // was never stuck.
    bool recovers()
    {
        serve("<p>recovered</p>");
        return showFrame(banner, "after") && banner.frameText() == "recovered";
    }
};

TEST_F(HostileFrame, NeitherScriptsNorForeignPicturesNorFilesAreLoaded)
{
    QByteArray picture;
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    server.route("/own.png", HttpReply::body(picture, 200, "image/png"));
    serve("<html><head><script>document.write('scripted')</script>"
          "<link rel=\"stylesheet\" href=\"file:///dev/zero\"></head>"
          "<body background=\"file:///dev/zero\"><img src=\"http://192.0.2.1/remote.png\" width=\"10\" height=\"10\">"
          "<img src=\"file:///dev/zero\" width=\"10\" height=\"10\"><img src=\"file:///etc/passwd\">"
          "<img src=\"/own.png\" width=\"8\" height=\"8\"><img src=\"/own.png?vast\" width=\"100000\" height=\"100000\">"
          "<script>alert(1)</script>plain text</body></html>");
    ASSERT_TRUE(showFrame(banner, "x"));
    EXPECT_EQ(banner.frameText().trimmed().remove(QChar::ObjectReplacementCharacter), "plain text");
    EXPECT_FALSE(banner.frameText().contains("scripted"));
    QStringList asked;
    for (const QByteArray& target : server.requestTargets())
        asked << QString::fromLatin1(target).section(u'?', 0, 0);
    // The default page, shown at the start, may be given up before its request went out.
    if (asked.size() == 4 && asked.first() == "/e/cm")
        asked.removeFirst();
    EXPECT_EQ(asked, (QStringList{"/e/cm", "/own.png", "/own.png"})) << "this page, and only the service's own pictures";
    EXPECT_EQ(log.count("is not the service's"), 3) << qPrintable(log.lines().join(u'\n'));
    const QImage own = banner.webView()->document()->resource(QTextDocument::ImageResource, QUrl("/own.png")).value<QImage>();
    EXPECT_EQ(own.pixelColor(0, 0), QColor(Qt::red));
    const QImage vast = banner.webView()->document()->resource(QTextDocument::ImageResource, QUrl("/own.png?vast")).value<QImage>();
    EXPECT_EQ(vast.size(), QSize(AdView::maximumPictureSide, AdView::maximumPictureSide))
        << "a picture shown vast is made as large as the limit, not as asked";
    EXPECT_TRUE(recovers());
}

TEST_F(HostileFrame, LinksOtherThanWebAndLookupLinksAreRefused)
{
    OpenedLinks opened({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"), QStringLiteral("mailto")});
    serve("<a href=\"https://example.org/album\">web</a> <a href=\"/elsewhere\">relative</a> "
          "<a href=\"corvale:Air\">lookup</a> <a href=\"file:///etc/passwd\">file</a> "
          "<a href=\"javascript:alert(1)\">script</a> <a href=\"mailto:x@example.org\">mail</a>");
    ASSERT_TRUE(showFrame(banner, "x"));
    ASSERT_EQ(banner.links().size(), 6u);
    for (int i = 0; i < 6; ++i)
        banner.activateLink(i);
    EXPECT_EQ(opened.opened, (QList<QUrl>{QUrl("https://example.org/album"), QUrl(server.baseUrl() + "/elsewhere")}));
    EXPECT_EQ(handed, QStringList{"corvale:Air"});
    EXPECT_EQ(log.count("the banner refused to open"), 3);
    EXPECT_EQ(banner.frameText(), "web relative lookup file script mail") << "the banner stays where it is";
    ASSERT_NE(linkNamed(banner, "file"), nullptr);
    EXPECT_EQ(linkNamed(banner, "file")->url, QUrl("file:///etc/passwd"));
}

TEST_F(HostileFrame, HugeDeepOrBrokenFramesNeverStopTheWindow)
{
    // Never closed, as a hostile frame need not: 10,000 elements in 30 KiB.
    const QByteArray nested = QByteArray("<i>").repeated(10000) + "deep";
    // Tables are laid out again for every table around them: 20 deep would hold the window for
    // a minute. As deep as a frame may nest them, and one deeper.
    const auto nestedTables = [](int depth) {
        return QByteArray("<table><tr><td>").repeated(depth) + "tables" + QByteArray("</td></tr></table>").repeated(depth);
    };
    // As wide as a frame may be: one table of thousands of cells.
    const QByteArray wide = "<table><tr>" + QByteArray("<td>cell</td>").repeated(int(AdView::maximumFrameBytes / 14)) + "</tr></table>";
    const struct {
        const char* name;
        QByteArray html;
        const char* shown;  // a text the frame shows, or none when it is not shown
        const char* logged; // what the log says of it
    } cases[] = {
        {"huge", QByteArray("<p>") + QByteArray("x").repeated(AdView::maximumFrameBytes) + "</p>", nullptr, "bytes; not shown"},
        {"10,000 nested elements", nested, nullptr, "nests elements deeper than"},
        {"tables nested as deep as allowed", nestedTables(AdView::maximumTableNesting), "tables", nullptr},
        {"20 nested tables", nestedTables(20), nullptr, "or tables deeper than"},
        {"a table of thousands of cells", wide, "cell", nullptr},
        {"broken", "<table><tr><td><b>unclosed <i>text</td></p></div><<>><img src=\"", "unclosed", nullptr},
        {"not HTML at all", QByteArray("\x00\xff\xfe binary", 10), "binary", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serve(c.html);
        const qsizetype logged = c.logged ? log.count(c.logged) : 0;
        if (c.shown) {
            ASSERT_TRUE(showFrame(banner, c.name));
            EXPECT_TRUE(banner.frameText().contains(QString::fromLatin1(c.shown))) << banner.frameText().toStdString();
        } else {
            banner.setKeywords(c.name);
            EXPECT_TRUE(waitUntil([&] { return log.count(c.logged) > logged; }, 8000)) << qPrintable(log.lines().join(u'\n'));
            EXPECT_TRUE(banner.frameText().isEmpty());
            EXPECT_TRUE(banner.links().empty());
        }
        EXPECT_TRUE(recovers());
    }
}

TEST_F(HostileFrame, ASlowFrameKeepsTheWindowResponsiveAndGivesWayToTheNextPage)
{
    HttpReply silent;
    silent.neverAnswer = true;
    frame = silent;
    banner.setKeywords("slow");
    // The window goes on handling events while the frame does not come.
    bool ticked = false;
    QTimer::singleShot(50, [&] { ticked = true; });
    EXPECT_TRUE(waitUntil([&] { return ticked && server.requestCount() >= 1; }, 5000));
    EXPECT_TRUE(banner.frameText().isEmpty());
    // A picture trickling in slowly is dropped with the page it belonged to.
    HttpReply trickle = HttpReply::body(QByteArray(64, 'x'), 200, "image/png");
    trickle.pieces = QList<QByteArray>(20, QByteArray(4, 'x'));
    trickle.pieceDelayMs = 500;
    server.route("/slow.png", trickle);
    serve("<img src=\"/slow.png\" width=\"52\" height=\"52\">waiting");
    banner.setKeywords("picture");
    EXPECT_TRUE(waitUntil([&] { return server.requestCount() >= 3; }, 5000));
    EXPECT_TRUE(recovers()) << "the next page replaces the one still loading";
}

} // namespace
