// SPDX-License-Identifier: GPL-3.0-or-later
// The application shell on the real main window: links and typed names becoming lookups, the
// menu commands, and the banner's pages and navigation policy.
#include "Application/AdView.h"
#include "Application/MainController.h"
#include "RKKit/RKApplication.h"
#include "RKKit/RKSplitView.h"
#include "RKKit/RKExtensions/NSDateExtensions.h"
#include "RKKit/RKExtensions/NSUserDefaultsExtensions.h"
#include "Browser/BrowserTestSupport.h"

#include "ApplicationTestSupport.h"
#include "support/OpenedLinks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QXmlStreamReader>

namespace {

// Cleansing strips leading and trailing slashes and turns '+' into a space. It then decodes
// escapes, as UTF-8 where the bytes form valid UTF-8 and byte by byte as Latin-1 elsewhere. %F6
// alone gives ö, while overlong and surrogate encodings give one character per byte. Malformed
// escapes stay as written, and spaces from %20 at the ends are kept.
TEST(MainController, CleansedLinksAreTrimmedOfSlashesAndFullyDecoded)
{
    const struct {
        const char* after;
        const char* name;
    } cases[] = {
        {"Pink%20Floyd", "Pink Floyd"},
        {"//Pink+Floyd/", "Pink Floyd"},
        {"///Pink Floyd//", "Pink Floyd"},
        {"Sigur%20R%C3%B3s", "Sigur Rós"},
        {"%20Beck%20", " Beck "},
        {"Simon%20%26%20Garfunkel", "Simon & Garfunkel"},
        {"Bj%c3%b6rk", "Björk"},
        {"Me%2BYou", "Me+You"},        // '+' is a space; an encoded '+' stays a plus
        {"100%25%20Pure", "100% Pure"},
        {"Bad%G1Escape", "Bad%G1Escape"}, // not an escape: as written
        {"Trailing%2", "Trailing%2"},
        {"%FF%FE", "\u00ff\u00fe"},           // bytes that spell no UTF-8: their Latin-1 characters
        {"Bj%F6rk%20Live", "Bj\u00f6rk Live"}, // a Latin-1 escape among UTF-8 ones
        {"%C3%B6%F6%E2%82", "\u00f6\u00f6\u00e2\u0082"}, // UTF-8, a lone byte, a cut sequence
        {"%C0%AF", "\u00c0\u00af"},          // an overlong "/" is no UTF-8
        {"%ED%A0%80", "\u00ed\u00a0\u0080"}, // nor is an encoded surrogate
        {"", ""},
        {"///", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainController::cleansedURL(QString::fromUtf8(c.after)), QString::fromUtf8(c.name)) << c.after;
}

// Each test gets a fake server and a shown main window. lookups counts root entries beyond the
// fixed ones, so 0 means none were added.
struct Shell : ::testing::Test {
    // Declared before the window, so it exists before any lookup starts and is destroyed after the
    // window.
    SimilarArtistServer server;
    ShownWindow shown;
    // Bound after shown is constructed, because members initialise in declaration order.
    MainController& controller = *shown.window.controller();
    int lookups() { return int(shown.root().nodes().size()) - MainNode::numberOfFixedEntries; }
};

TEST_F(Shell, LinksBecomeSelectedLookups)
{
    // Only the lower-case scheme is recognised; it is stripped and the rest cleansed. The name
    // becomes a lookup, is selected, and column 0 takes focus. An upper-case scheme is not
    // recognised, so the whole text becomes the name.
    controller.handleURLEvent("corvale:Pink%20Floyd");
    EXPECT_EQ(shown.selectedPrimary(0), "Pink Floyd");
    EXPECT_EQ(shown.focusedColumn(), 0);
    controller.handleURLEvent("corvale://pink+floyd/");
    EXPECT_EQ(lookups(), 1) << "the same name in other letters selects the entry";
    controller.handleURLEvent("CORVALE:Beck");
    EXPECT_EQ(shown.selectedPrimary(0), "CORVALE:Beck") << "another scheme spelling is a plain name";
    controller.handleURLEvent("corvale:Sigur%20R%C3%B3s");
    EXPECT_EQ(shown.selectedPrimary(0), "Sigur Rós");
    // Selecting starts the lookup, so the server is eventually asked for the decoded name.
    EXPECT_TRUE(waitUntil([&] { return server.askedArtists().contains("Sigur Rós"); }));
    // Decodes to spaces, a decomposed name and a no-break space. Trimmed and composed, it matches
    // the existing entry.
    controller.handleURLEvent("corvale:%20%20sigur+ro%CC%81s%C2%A0");
    EXPECT_EQ(shown.selectedPrimary(0), "Sigur Rós") << "trimmed and composed, the link finds the entry";
    controller.handleURLEvent("corvale:Bj%F6rk%20Live");
    EXPECT_EQ(shown.selectedPrimary(0), "Björk Live") << "no escape is left in a name";
    const int named = lookups();
    // Three encoded spaces decode to a blank name, which is refused.
    controller.handleURLEvent("corvale:%20%20%20");
    EXPECT_EQ(lookups(), named) << "a blank link adds nothing";

    // Names that are too long or hold control characters are refused, and nothing is added.
    const int before = lookups();
    // 501 characters is over the limit, while an encoded line feed and a literal tab are control
    // characters. A text without the scheme is still a name and faces the same checks.
    controller.handleURLEvent("corvale:" + QString(501, u'a'));
    controller.handleURLEvent("corvale:Bad%0ALine");
    controller.handleURLEvent(QString("Tab\tName"));
    EXPECT_EQ(lookups(), before);
    // 500 characters is still accepted, so that is the longest name allowed.
    controller.handleURLEvent(QString(500, u'b'));
    EXPECT_EQ(lookups(), before + 1) << "500 characters are still a name";
}

// Return on an empty field adds nothing. An accepted name is selected and the field cleared, and
// the keypad Enter works the same. Trimming covers the em space, and letter case is kept as typed
// when no entry matches.
TEST_F(Shell, TheArtistFieldAddsWhatIsTypedAndEmptiesItself)
{
    QLineEdit& field = *shown.window.artistField();
    EXPECT_TRUE(field.hasFocus()) << "the field has the focus at start";
    EXPECT_FALSE(field.placeholderText().isEmpty());
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(lookups(), 0) << "nothing typed, nothing added";
    QTest::keyClicks(&field, "Massive Attack");
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(shown.selectedPrimary(0), "Massive Attack");
    EXPECT_TRUE(field.text().isEmpty());
    field.setFocus();
    field.setText("  portishead\u2003");
    QTest::keyClick(&field, Qt::Key_Enter);
    EXPECT_EQ(shown.selectedPrimary(0), "portishead") << "spaces around the name are dropped";
    EXPECT_TRUE(field.text().isEmpty());

    // A refused name stays in the field, with the reason, for the user to mend.
    const int before = lookups();
    // A blank name, 501 characters and a bell character are each refused. The text is kept and a
    // tooltip is set, and it stays until a name is accepted.
    for (const QString& refused : {QString("   "), QString(501, u'x'), QString("Line\u0007Break")}) {
        field.setFocus();
        field.setText(refused);
        QTest::keyClick(&field, Qt::Key_Return);
        EXPECT_EQ(field.text(), refused);
        EXPECT_FALSE(field.toolTip().isEmpty()) << "the field says why";
    }
    EXPECT_EQ(lookups(), before);
    field.setText("Moloko");
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_TRUE(field.toolTip().isEmpty()) << "the reason goes with the next accepted name";
}

// Clicking a search link under the selected artist opens it but leaves focus in column 1, so
// Return there turns that artist into a lookup.
TEST_F(Shell, AfterALinkIsClickedTheKeyboardStaysWithTheSelectedArtist)
{
    OpenedLinks links({"http", "itms", "acquisitionsearch"});
    server.answers["Air"] = {{"Phoenix", 9}, {"Daft Punk", 5}};
    controller.handleURLEvent("corvale:Air");
    ASSERT_TRUE(waitUntil([&] { return shown.rowOf(1, "Phoenix") >= 0; }));
    shown.click(1, shown.rowOf(1, "Phoenix"));
    ASSERT_EQ(shown.selectedPrimary(1), "Phoenix");
    ASSERT_GE(shown.rowOf(2, "Search Google"), 0);
    shown.click(2, shown.rowOf(2, "Search Google"));
    ASSERT_EQ(links.opened.size(), 1);
    EXPECT_EQ(shown.focusedColumn(), 1) << "the keyboard stays with the artist";
    QTest::keyClick(&shown.column(1), Qt::Key_Return);
    EXPECT_EQ(shown.selectedPrimary(0), "Phoenix") << "Return makes the artist a lookup";
}

// Command n selects root row n, showing the window if hidden and focusing column 0. Control+2
// reaches the second command. The feedback address is a mailto whose subject carries the version,
// with spaces percent-encoded.
TEST_F(Shell, CommandsShowTheWindowAndSelectAFixedEntry)
{
    controller.command2();
    EXPECT_EQ(shown.selectedPrimary(0), "Brondel's Picks");
    EXPECT_EQ(shown.focusedColumn(), 0);
    // From a hidden window (activation itself is the window manager's business).
    shown.window.hide();
    controller.command3();
    EXPECT_TRUE(shown.window.isVisible());
    EXPECT_EQ(shown.selectedPrimary(0), "Your Recommendations");
    EXPECT_EQ(shown.window.focusWidget(), &shown.column(0));
    controller.command1();
    EXPECT_EQ(shown.column(0).selectedRow(), 1);
    // The menu's shortcut reaches the same command.
    QTest::keyClick(&shown.window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(shown.selectedPrimary(0), "Brondel's Picks");
    EXPECT_TRUE(MainController::feedbackURLString().startsWith("mailto:"));
    EXPECT_TRUE(MainController::feedbackURLString().endsWith("?subject=corvale%20" + QCoreApplication::applicationVersion() + "%20Feedback"));
}

// With the service address set in the defaults, the banner page embeds a frame whose source starts
// at that address. The keywords are percent-encoded, and parameters are joined with &amp; as HTML
// needs. Without keywords a default search is used. The setting is cleared at the end.
TEST(AdView, PagesAskTheServiceForTheWholeName)
{
    UserDefaults::standardUserDefaults().setObjectForKey("http://127.0.0.1:8642/", "ServiceURL");
    const QString page = AdView::adSourceForKeywords("Simon & Garfunkel");
    EXPECT_TRUE(page.startsWith("<html><head><style type=\"text/css\">BODY {"));
    EXPECT_TRUE(page.contains("<body bgcolor=\"#000000\"><center><iframe marginwidth=0 marginheight=0 width=468 height=60 scrolling=no frameborder=0 src=\""));
    EXPECT_TRUE(page.contains("src=\"http://127.0.0.1:8642/e/cm?t=quorvix&amp;l=st1&amp;search=Simon%20%26%20Garfunkel&amp;mode=music&amp;"))
        << page.toStdString();
    EXPECT_TRUE(AdView::defaultAdSource().contains("search=ipod&amp;mode=electronics"));
    EXPECT_TRUE(AdView::adSourceForKeywords("Björk").contains("search=Bj%C3%B6rk&amp;"));

    AdView banner;
    // Constructing the banner registers it as the instance.
    EXPECT_EQ(AdView::instance(), &banner);
    banner.setKeywords("Air");
    banner.setKeywords("Air");
    // Setting the same keywords twice still loads twice, so no load is skipped for an unchanged
    // value.
    EXPECT_EQ(banner.pageLoads(), 2) << "every call loads the page";
    EXPECT_TRUE(banner.pageSource().contains("search=Air&amp;"));
    UserDefaults::standardUserDefaults().setObjectForKey(QVariant(), "ServiceURL");
}

// Loads the user did not start stay in the banner, whatever the address. User clicks go to the
// browser for http and https, matched regardless of case, and become lookups for the app's own
// scheme. Any other scheme is refused.
TEST(AdView, OnlyThePagesOwnLoadsStayInTheBanner)
{
    using P = AdView::Policy;
    const struct {
        const char* url;
        bool byUser;
        P policy;
    } cases[] = {
        {"http://127.0.0.1:8642/e/cm?x", false, P::Load},
        {"https://example.org/", false, P::Load},
        {"http://example.org/album", true, P::OpenInBrowser},
        {"HTTPS://example.org/album", true, P::OpenInBrowser},
        {"corvale:Portishead", true, P::OpenAsLookup},
        {"file:///etc/passwd", true, P::Refuse},
        {"javascript:alert(1)", true, P::Refuse},
        {"acquisitionsearch://x", true, P::Refuse},
        {"mailto:someone@example.org", true, P::Refuse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdView::policyForNavigation(QUrl(c.url), c.byUser), c.policy) << c.url;

    QStringList handed;
    // The handler is cleared afterwards, so no later test hands links to this lambda. The refused
    // link is not handed on.
    AdView::setLinkHandler([&handed](const QString& link) { handed << link; });
    AdView::handOn(QUrl("corvale:Sigur%20R%C3%B3s"), P::OpenAsLookup);
    AdView::handOn(QUrl("file:///etc/passwd"), P::Refuse);
    AdView::setLinkHandler(nullptr);
    EXPECT_EQ(handed, QStringList{"corvale:Sigur%20R%C3%B3s"});
}

} // namespace

namespace {

// Takes the browser's height with the banner, then hides the banner before and after showing. The
// browser gains at least 40 pixels and the top pane shrinks to the field plus at most 8. Showing
// the banner again restores the exact height.
TEST(MainWindow, WithoutTheBannerTheBrowserTakesItsRoom)
{
    int withBanner = 0;
    {
        MainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        withBanner = window.browserView()->height();
        EXPECT_GT(window.banner()->height(), 40);
    }
    // Removed before the window shows, as at start-up, and afterwards.
    MainWindow window;
    window.setBannerShown(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.banner()->isVisible());
    EXPECT_GE(window.browserView()->height(), withBanner + 40);
    EXPECT_LE(window.splitView()->topPaneHeight(), window.artistField()->height() + 8) << "the top pane holds the field alone";
    window.setBannerShown(true);
    // Layout changes arrive through posted events, so they are processed before heights are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.banner()->isVisible());
    EXPECT_EQ(window.browserView()->height(), withBanner);
    window.setBannerShown(false);
    QCoreApplication::processEvents();
    EXPECT_GE(window.browserView()->height(), withBanner + 40);
}

// saveFrame stores the frame, and a new window opens at that size and place. The stored rectangle
// is emptied at the end so later windows get the default size.
TEST(MainWindow, SizeAndPlaceAreKeptAcrossWindows)
{
    {
        MainWindow window;
        window.resize(812, 604);
        window.move(40, 30);
        window.saveFrame();
    }
    MainWindow next;
    EXPECT_EQ(next.size(), QSize(812, 604));
    EXPECT_EQ(next.pos(), QPoint(40, 30));
    EXPECT_FALSE(next.windowIcon().isNull()) << "the window carries the application icon";
    UserDefaultsExtensions::setRectForKey(UserDefaults::standardUserDefaults(), QRectF(), "MainWindowFrame");
}

} // namespace

namespace {

// The German and French translations, loaded as the program loads them for the user's locale.
TEST(Translations, TheNothingFoundRowFitsTheDefaultWindowInEveryLanguage)
{
    // For each locale a default-sized window is shown. The similar-artists column must be at least
    // as wide as the no-result row needs. The row drawn at that width must also match its left
    // part drawn at 800 pixels, so no text was elided.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France)}) {
        SCOPED_TRACE(locale.name().toStdString());
        RKApplication::installTranslations(locale);
        MainWindow window; // no frame stored: the default size
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        MetaTableView& column = *window.browserView()->tableAtIndex(1);
        const float needed = NothingFoundNode::fittingWidth();
        EXPECT_GE(column.viewport()->width(), needed) << "the row would be cut";
        // Drawn in that column, neither line loses its end to "…".
        const auto row = Node::node<NothingFoundNode>();
        QImage clipped(QSize(column.viewport()->width(), 33), QImage::Format_ARGB32_Premultiplied);
        QImage wide(QSize(800, 33), QImage::Format_ARGB32_Premultiplied);
        for (QImage* image : {&clipped, &wide}) {
            image->fill(Qt::white);
            QPainter painter(image);
            row->drawWithFrameInView(painter, QRectF(0, 0, image->width(), 33), nullptr);
        }
        EXPECT_EQ(clipped, wide.copy(0, 0, clipped.width(), 33)) << "drawn differently than with room to spare";
    }
    // Going back to the C locale leaves later tests in untranslated English.
    RKApplication::installTranslations(QLocale::c());
}

// Samples texts in German from several contexts, including Qt's own, plurals chosen by number, the
// menu titles, the field's placeholder and the column's accessible name, then a few in French.
TEST(Translations, TheWindowMenusAndPanelsSpeakTheLocalesLanguage)
{
    RKApplication::installTranslations(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(QCoreApplication::translate("RKVersionChecker", "Ignore"), "Ignorieren");
    EXPECT_EQ(QCoreApplication::translate("RKVersionChecker", "Remind Later"), "Später erinnern");
    EXPECT_EQ(QCoreApplication::translate("URLQueryNode", "Search Google"), "Bei Google suchen");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen") << "Qt's own texts too";
    EXPECT_EQ(DateExtensions::stringFromTimeInterval(2 * 3600), "2 Stunden") << "plurals by Qt's forms";
    EXPECT_EQ(DateExtensions::stringFromTimeInterval(3600), "1 Stunde");
    {
        MainWindow window;
        QStringList menus;
        for (QAction* menu : window.menuBar()->actions())
            menus << menu->text();
        EXPECT_EQ(menus, QStringList({"&Datei", "&Ansicht", "&Gehe zu", "&Fenster", "&Hilfe"}));
        EXPECT_EQ(window.artistField()->placeholderText(), "Künstlername – Eingabetaste sucht ähnliche Künstler");
        EXPECT_EQ(window.browserView()->tableAtIndex(1)->accessibleName(), "Ähnliche Künstler");
    }
    RKApplication::installTranslations(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(QCoreApplication::translate("RKVersionChecker", "This is the most recent version."), "Vous avez la version la plus récente.");
    EXPECT_EQ(QCoreApplication::translate("MainNode", "Your Recommendations"), "Vos recommandations");

    EXPECT_EQ(DateExtensions::stringFromTimeInterval(5 * 60), "5 minutes");
    RKApplication::installTranslations(QLocale::c());
    EXPECT_EQ(DateExtensions::stringFromTimeInterval(5 * 60), "5 minutes");
    EXPECT_EQ(DateExtensions::stringFromTimeInterval(2 * 3600), "2 hours");
    EXPECT_EQ(QCoreApplication::translate("RKVersionChecker", "Ignore"), "Ignore") << "English without a translation";
}

// Reads each German and French catalog as XML and counts its translation elements. Any marked
// unfinished or empty after trimming fails. Each catalog must reach its minimum count and parse
// without error.
TEST(Translations, EveryTextIsTranslated)
{
    // The app's texts, and the service's banner frame texts.
    const struct {
        const char* file;
        int atLeast;
    } catalogs[] = {
        {"/resources/translations/corvale_%1.ts", 40},
        {"/Service/translations/corvale-service_%1.ts", 3},
    };
    for (const auto& catalog : catalogs) {
        for (const char* language : {"de", "fr"}) {
            QFile file(QStringLiteral(CORVALE_SOURCE_DIR) + QString::fromLatin1(catalog.file).arg(language));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            QXmlStreamReader ts(&file);
            int messages = 0;
            while (!ts.atEnd()) {
                // Only start tags named translation are counted; every other token is skipped.
                if (ts.readNext() != QXmlStreamReader::StartElement || ts.name() != QLatin1String("translation"))
                    continue;
                ++messages;
                const bool unfinished = ts.attributes().value("type") == QLatin1String("unfinished");
                // Plural texts hold one form per number class of the language.
                EXPECT_FALSE(unfinished || ts.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().isEmpty())
                    << file.fileName().toStdString() << " message " << messages;
            }
            EXPECT_FALSE(ts.hasError()) << ts.errorString().toStdString();
            EXPECT_GE(messages, catalog.atLeast) << file.fileName().toStdString();
        }
    }
}

} // namespace
