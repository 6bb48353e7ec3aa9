// SPDX-License-Identifier: GPL-3.0-or-later
// The kit's window pieces on real widgets: the version checker against a real feed with its
// panels answered as a user answers them, the split view's limits, the metal box's frame and
// the application object's guard around every event and its style's drawn icons.
#include "Platform/UserDefaults.h"
#include "RKKit/RKApplication.h"
#include "RKKit/RKImages.h"
#include "RKKit/RKMetalBox.h"
#include "RKKit/RKSplitView.h"
#include "RKKit/RKStyle.h"
#include "RKKit/RKVersionChecker.h"

#include "support/LocalHttpServer.h"
#include "support/OpenedLinks.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// ---- Version checker -------------------------------------------------------------------------

TEST(RKVersionChecker, VersionsCompareNumberByNumber)
{
    // Components compare as numbers: "1.10" beats "1.9". Missing or empty trailing parts count as
    // zero, so "1.2." and "1.2.0" equal "1.2". Leading ASCII whitespace is skipped ("\t3" > "2").
    // Reading stops at the first non-digit, so "1.2a.5" equals "1.2" and "abc" equals "0". A
    // leading 'v' or no-break space reads as zero ("v2" < "1"). An overflowing number still
    // compares greater than 1.
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.2", "1.1", 1},  {"1.10", "1.9", 1},  {"1.2.3", "1.2", 1}, {"1.2", "1.2.0", 0},
        {"1.3", "1.3", 0},  {"0.9", "1.0", -1},  {"abc", "0", 0},     {"", "0.0", 0},
        {" 2.0 beta", "1.9", 1}, {"1.3\n", "1.3", 0}, {"99999999999999999999", "1", 1},
        {"1.2.", "1.2", 0}, {"1..2", "1", 0},    {"\t3", "2", 1},    {"1.2a.5", "1.2", 0},
        {"1.02", "1.2", 0}, {"v2", "1", -1},     {"\u00a02", "1", -1},
    };
    for (const auto& c : cases) {
        const int order = RKVersionChecker::compareVersions(c.a, c.b);
        // Only the sign is checked, because compareVersions may return any magnitude.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
    }
}

TEST(RKVersionChecker, FeedsNeedThreeFieldsTakenAsTheyStand)
{
    // Fields split on '|' and are kept verbatim, including the leading space and trailing newline.
    // Anything after the third field is dropped. Fewer than three fields gives nullopt.
    const auto feed = RKVersionChecker::parseFeed("1.3|http://x/get| http://x/about\n|extra");
    ASSERT_TRUE(feed.has_value());
    EXPECT_EQ(feed->remoteVersion, "1.3");
    EXPECT_EQ(feed->downloadURL, "http://x/get");
    EXPECT_EQ(feed->descriptionURL, " http://x/about\n");
    EXPECT_FALSE(RKVersionChecker::parseFeed("1.3|http://x/get").has_value());
    EXPECT_FALSE(RKVersionChecker::parseFeed("").has_value());

    using D = RKVersionChecker::Decision;
    const struct {
        const char* remote;
        const char* ignored;
        bool asked;
        D decision;
    } cases[] = {
        {"1.3", "", false, D::UpdatePanel},   {"1.3", "1.3", false, D::Nothing},   {"1.3", "1.3", true, D::UpdatePanel},
        {"1.4", "1.3", false, D::UpdatePanel}, {"1.2", "", false, D::Nothing},     {"1.2", "", true, D::NoUpdatePanel},
        {"1.1", "", true, D::NoUpdatePanel},   {"none", "", true, D::NoUpdatePanel}, {"1.10", "", false, D::UpdatePanel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RKVersionChecker::decide({c.remote, "a", "b"}, "1.2", c.ignored, c.asked), c.decision)
            << c.remote << " ignored " << c.ignored << " asked " << c.asked;
    }
}

// Presses the button with the given text on the next message box that opens; records its texts.
struct PanelAnswer : QObject {
    QString button;
    QString text, informative;
    QStringList buttons;
    int shown = 0;
    explicit PanelAnswer(QString press)
        : button(std::move(press))
    {
        // The box is polled every 20 ms because a modal message box runs its own event loop. The
        // timer keeps firing inside that loop, and since it is a child of this object, it stops
        // when the object is deleted.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // shown counts each poll that finds a box. A box with no matching button stays open
            // and is counted again on every tick.
            ++shown;
            text = box->text();
            informative = box->informativeText();
            buttons.clear();
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                buttons << b->text();
                if (b->text() == button)
                    chosen = b;
            }
            if (chosen)
                chosen->click();
        });
        timer->start(20);
    }
};

// Each request is answered with the current feed member, so a test can change the feed between
// checks. The application version is set to 1.2, and the stored ignored version under
// "RKVersionChecker" is cleared on both construction and destruction so tests do not leak state
// into each other.
struct VersionFeed : ::testing::Test {
    LocalHttpServer server;
    RKVersionChecker& checker = RKVersionChecker::sharedChecker();
    QString feed = "1.3|http://example.org/corvale-1.3.deb|http://example.org/news";
    VersionFeed()
    {
        QCoreApplication::setApplicationVersion("1.2");
        UserDefaults::standardUserDefaults().setObjectForKey(QVariant(), "RKVersionChecker");
        server.setHandler([this](const HttpRequest&) { return HttpReply::body(feed.toUtf8()); });
        // The shared checker is a singleton, so the destructor must point it away from this server
        // again.
        checker.setVersionURL(server.baseUrl() + "/version.txt");
    }
    ~VersionFeed() override
    {
        checker.setVersionURL(QString());
        UserDefaults::standardUserDefaults().setObjectForKey(QVariant(), "RKVersionChecker");
    }
    // Runs one check to its end; answers the panel, if one opens, with the button given.
    RKVersionChecker::Decision check(bool asked, const QString& press, PanelAnswer** answered = nullptr)
    {
        // The answerer is created and the spy attached before the check starts, so neither the
        // panel nor the checkFinished signal can be missed.
        auto* answer = new PanelAnswer(press);
        QSignalSpy finished(&checker, &RKVersionChecker::checkFinished);
        checker.checkVersionUserInitiated(asked);
        EXPECT_TRUE(finished.wait(10000));
        // If no signal arrives within 10 s, the answer is reported as Nothing.
        const auto decision = finished.isEmpty() ? RKVersionChecker::Decision::Nothing
                                                 : finished.first().first().value<RKVersionChecker::Decision>();
        // When the caller asks for the answerer, it takes ownership and must delete it.
        if (answered)
            *answered = answer;
        else
            delete answer;
        return decision;
    }
    // This is empty when no version has been ignored or the stored value was cleared.
    QString ignored() { return UserDefaults::standardUserDefaults().objectForKey("RKVersionChecker").toString(); }
};

TEST_F(VersionFeed, IgnoreSilencesAutomaticChecksUntilANewerVersion)
{
    using D = RKVersionChecker::Decision;
    PanelAnswer* panel = nullptr;
    // The remote 1.3 is newer than the local 1.2, so an automatic check shows the panel, and
    // pressing "Ignore" stores "1.3".
    EXPECT_EQ(check(false, "Ignore", &panel), D::UpdatePanel);
    EXPECT_EQ(panel->shown, 1);
    EXPECT_EQ(panel->text, "Version 1.3 is available to download.");
    EXPECT_EQ(panel->informative, "You are using version 1.2 of corvale. A newer release, version 1.3, is available.  It is highly recommended that you download the new version.");
    // Sorting makes the check independent of the platform's button order.
    panel->buttons.sort(); // their order on screen is the desktop's
    EXPECT_EQ(panel->buttons, QStringList({"Download...", "Ignore", "Remind Later"}));
    delete panel;
    EXPECT_EQ(ignored(), "1.3");

    // The same remote version is now the ignored one, so the automatic check stays silent. A
    // user-asked check still shows the panel, and "Remind Later" clears the stored value.
    EXPECT_EQ(check(false, "Ignore"), D::Nothing) << "the same version stays quiet";
    EXPECT_EQ(check(true, "Remind Later"), D::UpdatePanel) << "asked, it is offered again";
    EXPECT_EQ(ignored(), "") << "Remind Later forgets the ignored version";

    check(false, "Ignore");
    // After ignoring 1.3 again, the feed moves to 1.4, which is newer than the ignored version and
    // so is offered.
    feed = "1.4|a|b";
    EXPECT_EQ(check(false, "Remind Later"), D::UpdatePanel) << "a newer version than the ignored one";
}

TEST_F(VersionFeed, NoUpdatePanelOnlyWhenAskedAndNothingOnABrokenFeed)
{
    using D = RKVersionChecker::Decision;
    // A remote equal to the local version is not newer: an automatic check shows nothing, and an
    // asked one shows the up-to-date panel.
    feed = "1.2|a|b";
    EXPECT_EQ(check(false, "OK"), D::Nothing);
    PanelAnswer* panel = nullptr;
    EXPECT_EQ(check(true, "OK", &panel), D::NoUpdatePanel);
    EXPECT_EQ(panel->text, "This is the most recent version.");
    EXPECT_EQ(panel->informative, "Excellent! You are using the most recent release of corvale, version 1.2. There is currently no need to upgrade.");
    delete panel;

    // Two fields, or no server: one log line, no panel, even when asked.
    QStringList log;
    // A captureless lambda is needed to convert to a QtMessageHandler, so it reaches the local
    // list through this static pointer. The pointer is only valid until the handler is restored
    // below.
    static QStringList* lines = &log;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines->append(m); });
    // A two-field feed fails to parse and is logged exactly like an unreachable server. Port 1 on
    // loopback is the unreachable case, so both failures add one "Connection error." line each.
    feed = "1.9|a";
    PanelAnswer* none = nullptr;
    EXPECT_EQ(check(true, "OK", &none), D::Nothing);
    checker.setVersionURL("http://127.0.0.1:1/version.txt");
    check(true, "OK");
    qInstallMessageHandler(previous);
    EXPECT_EQ(none->shown, 0);
    delete none;
    EXPECT_EQ(log.count("RKVersionChecker: Connection error."), 2) << log.join('\n').toStdString();
}

TEST_F(VersionFeed, DownloadOpensTheFeedsAddressAndOverlappingChecksNeverMixFeeds)
{
    OpenedLinks links;
    // "Download..." opens the feed's download address and, unlike "Ignore", stores nothing.
    check(false, "Download...");
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(links.opened.first().toString(), "http://example.org/corvale-1.3.deb");
    EXPECT_EQ(ignored(), "");

    // Two checks at once, the feed changing between them: each panel shows one whole feed.
    int served = 0;
    // The first request gets the 1.5 feed and the second the 1.6 feed. Both checks start before
    // either finishes, so a mixed-up panel would open one path twice instead of "/1.5" and "/1.6".
    server.setHandler([&served](const HttpRequest&) {
        return HttpReply::body(++served == 1 ? "1.5|http://example.org/1.5|x" : "1.6|http://example.org/1.6|y");
    });
    links.opened.clear();
    QSignalSpy finished(&checker, &RKVersionChecker::checkFinished);
    // One answerer serves both panels, because it keeps polling after its first click.
    PanelAnswer answer("Download...");
    checker.checkVersionUserInitiated(true);
    checker.checkVersionUserInitiated(true);
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 2; }, 10000));
    ASSERT_EQ(links.opened.size(), 2);
    QStringList pairs;
    for (const QUrl& url : links.opened)
        pairs << url.path();
    pairs.sort();
    EXPECT_EQ(pairs, QStringList({"/1.5", "/1.6"}));
}

// ---- Split view and metal box ----------------------------------------------------------------

TEST(RKSplitView, TheTopPaneIsRememberedAndHeldWithinItsLimits)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The stored height is cleared so the first layout uses the first-launch default of 125.
    defaults.setObjectForKey(QVariant(), "DrawerSplitHeight");
    QWidget window;
    RKSplitView split(&window);
    split.resize(300, 400);
    split.setPanes(new QWidget, new QWidget);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(split.topPaneHeight(), 125) << "first launch";

    const struct {
        int height;
        float proposed;
        float settled;
    } drags[] = {{400, 10, 22}, {400, 350, 300}, {400, 200, 200}, {110, 15, 22}, {110, 50, 10}};
    for (const auto& d : drags) {
        split.resize(300, d.height);
        EXPECT_EQ(split.constrainSplitPositionOfSubviewAt(d.proposed, 0), d.settled) << d.height << " " << d.proposed;
        // Every call stores its settled value, including clamped ones.
        EXPECT_EQ(defaults.floatForKey("DrawerSplitHeight"), d.settled) << "every step is stored";
    }
    // Only divider 0 is constrained; for any other index the proposal comes back unchanged.
    EXPECT_EQ(split.constrainSplitPositionOfSubviewAt(5, 1), 5) << "other dividers are left alone";

    // A drag of the real handle settles within the limits.
    split.resize(300, 400);
    QApplication::processEvents();
    // Handle 0 of a QSplitter is never shown, so handle 1 is the divider between the two panes.
    QSplitterHandle* handle = split.handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The offset moves the grip to 5 pixels below the splitter's top edge. That proposes about 5,
    // which is clamped up to 22.
    QTest::mouseMove(handle, grip + QPoint(0, -handle->mapTo(&split, grip).y() + 5));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(0, -handle->mapTo(&split, grip).y() + 5));
    EXPECT_EQ(split.topPaneHeight(), 22);
    EXPECT_EQ(defaults.floatForKey("DrawerSplitHeight"), 22);

    // A taller window: the bottom pane takes the change, the top pane and the stored value stay.
    const int bottom = split.sizes().at(1);
    split.resize(300, 440);
    QApplication::processEvents();
    EXPECT_EQ(split.topPaneHeight(), 22);
    EXPECT_EQ(split.sizes().at(1), bottom + 40);
    EXPECT_EQ(defaults.floatForKey("DrawerSplitHeight"), 22);

    // The next launch restores the stored height.
    RKSplitView next;
    next.resize(300, 400);
    next.setPanes(new QWidget, new QWidget);
    EXPECT_EQ(next.topPaneHeight(), 22);
    defaults.setObjectForKey(QVariant(), "DrawerSplitHeight");
}

TEST(RKMetalBox, AnEngravedFrameTwoPointsWideAndNothingInside)
{
    RKMetalBox box;
    box.resize(10, 10);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    box.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Fully transparent pixels map to -1, so an unpainted pixel is never confused with a painted
    // black one.
    const auto gray = [&](int x, int y) { return qAlpha(image.pixel(x, y)) ? qGray(image.pixel(x, y)) : -1; };
    EXPECT_EQ(gray(5, 0), 147) << "top edge";
    EXPECT_EQ(gray(5, 9), 240) << "bottom edge";
    EXPECT_EQ(gray(0, 5), 224) << "left edge";
    EXPECT_EQ(gray(9, 5), 224) << "right edge";
    for (const QPoint corner : {QPoint(0, 0), QPoint(9, 0), QPoint(0, 9), QPoint(9, 9)})
        EXPECT_EQ(gray(corner.x(), corner.y()), -1) << "corners left out";
    // The second ring, at 1 to 8, is uniform all the way round. The 6×6 centre from 2 to 7 must
    // stay transparent.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(gray(i, 1), 102);
        EXPECT_EQ(gray(i, 8), 102);
        EXPECT_EQ(gray(1, i), 102);
        EXPECT_EQ(gray(8, i), 102);
    }
    for (int x = 2; x < 8; ++x)
        for (int y = 2; y < 8; ++y)
            EXPECT_EQ(gray(x, y), -1) << "inside untouched";

    // With display switched off, rendering paints nothing, not even the outer frame.
    box.setShouldDisplay(false);
    image.fill(Qt::transparent);
    box.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(gray(5, 0), -1);
}

// ---- The application object ------------------------------------------------------------------

struct Throwing : QObject {
    int handled = 0;
    // A User event throws, and a User+1 event is counted, showing whether delivery carried on
    // after the throw.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("the handler failed");
        if (event->type() == QEvent::User + 1)
            ++handled;
        return QObject::event(event);
    }
};

TEST(RKApplication, AnExceptionInOneEventIsLoggedAndTheLoopGoesOn)
{
    // This needs the test program's application object to be an RKApplication.
    ASSERT_NE(qobject_cast<RKApplication*>(qApp), nullptr);
    QStringList log;
    static QStringList* lines = &log;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines->append(m); });
    Throwing target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    // Exactly one line is expected, and it holds only the exception's what() text.
    EXPECT_EQ(log, QStringList{"the handler failed"});
    EXPECT_EQ(target.handled, 1) << "the next event is still delivered";
}

// The style draws the icons the window shows from its first frame instead of asking the icon
// theme; they must be there, sharp at 2×, with no theme installed at all.
TEST(RKStyle, TheWindowsStandardIconsAreDrawnSharpWithoutAnIconTheme)
{
    ASSERT_NE(qobject_cast<RKStyle*>(QApplication::style()), nullptr);
    const QString theme = QIcon::themeName();
    // A theme name that cannot exist makes sure no icon theme can supply these icons.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    for (const auto which : {QStyle::SP_LineEditClearButton, QStyle::SP_ToolBarHorizontalExtensionButton,
                             QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon = QApplication::style()->standardIcon(which);
        ASSERT_FALSE(icon.isNull()) << which;
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage pixels = icon.pixmap(QSize(16, 16), ratio).toImage();
            EXPECT_EQ(pixels.size(), QSize(16, 16) * ratio) << which;
            int opaque = 0;
            for (int y = 0; y < pixels.height(); ++y)
                for (int x = 0; x < pixels.width(); ++x)
                    opaque += qAlpha(pixels.pixel(x, y)) > 200;
            // More than 4·ratio² pixels must have alpha above 200 (over 4 at 1×, over 16 at 2×),
            // so a blank or nearly empty pixmap fails.
            EXPECT_GT(opaque, 4 * ratio * ratio) << which << " at " << ratio;
        }
    }
    // A text field with text offers its clear button.
    QLineEdit field;
    field.setClearButtonEnabled(true);
    // The clear button only appears once the field holds text. Any visible child widget is taken
    // as that button.
    field.setText(QStringLiteral("Björk"));
    field.show();
    QApplication::processEvents();
    const auto buttons = field.findChildren<QWidget*>();
    EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](QWidget* w) { return w->isVisible(); }));
    // The original theme is restored so later tests see the usual icons.
    QIcon::setThemeName(theme);
}

// An icon made of a kit picture is redrawn at each ratio and faded when disabled.
TEST(RKImages, IconsAreDrawnAtEveryRatioAndFadedWhenDisabled)
{
    const QIcon icon = RKImages::icon(RKImages::imageNamed(QStringLiteral("Acquisition")));
    // A null image yields a null icon rather than an empty one.
    EXPECT_TRUE(RKImages::icon(RKImage()).isNull());
    const QImage one = icon.pixmap(QSize(32, 32), 1.0).toImage();
    const QImage two = icon.pixmap(QSize(32, 32), 2.0).toImage();
    const QImage faded = icon.pixmap(QSize(32, 32), 2.0, QIcon::Disabled).toImage();
    EXPECT_EQ(one.size(), QSize(32, 32));
    EXPECT_EQ(two.size(), QSize(64, 64));
    auto maxAlpha = [](const QImage& image) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, qAlpha(image.pixel(x, y)));
        return best;
    };
    EXPECT_EQ(maxAlpha(two), 255);
    // The normal rendering peaks at full opacity, while the disabled one peaks near 102 of 255,
    // about 40 percent.
    EXPECT_NEAR(maxAlpha(faded), 102, 3);
}

} // namespace
