// SPDX-License-Identifier: GPL-3.0-or-later
// Corvale's entry point: the command line, then one running instance per session, then the
// main window. A link given to a second launch goes to the first, and the second ends.

#include "Application/AdView.h"
#include "Application/LibraryMarks.h"
#include "Application/MainController.h"
#include "Application/MainWindow.h"
#include "Application/PlayController.h"
#include "Application/iTunesNode.h"
#include "Library/LibraryIndex.h"
#include "Platform/NotificationCenter.h"
#include "Platform/SingleInstance.h"
#include "Platform/TerminationSignals.h"
#include "Platform/UserDefaults.h"
#include "RKKit/RKApplication.h"
#include "RKKit/RKExtensions/Events.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

constexpr int usageError = 2;

// Runs the work on the turn of the event loop after the widget first paints: what can wait
// (the version check, the banner's frame) never delays the window's first picture.
void afterFirstPaint(QWidget* widget, std::function<void()> work)
{
    struct FirstPaint : QObject {
        std::function<void()> work;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                watched->removeEventFilter(this);
                QTimer::singleShot(0, watched, work);
                deleteLater();
            }
            return false;
        }
    };
    auto* filter = new FirstPaint;
    filter->work = std::move(work);
    widget->installEventFilter(filter);
}

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

// For the start-up benchmark (bench/startup.sh): with CORVALE_REPORT_FIRST_PAINT set, the
// program prints the wall-clock time of its first painted frame ("first-paint <ms since the
// epoch>") and quits; with CORVALE_REPORT_BANNER set, the same once the banner has loaded.
void reportAndQuit(const char* what)
{
    std::printf("%s %lld\n", what, static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
    QCoreApplication::quit();
}

// Whether a window can open: a platform was named (-platform, QT_QPA_PLATFORM), or an X or
// Wayland display is there to connect to.
bool hasDisplay(bool platformOption)
{
    return platformOption || qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("corvale"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CORVALE_VERSION));

    // Answered on the terminal before anything needs a display.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Corvale finds artists similar to the ones you name."));
    parser.addPositionalArgument(QStringLiteral("links"), QStringLiteral("corvale: links or artist names to look up"), QStringLiteral("[LINK…]"));
    const QCommandLineOption playArtist(QStringLiteral("play-artist"),
                                        QStringLiteral("Hand the artist's tracks from your music library to your music player."),
                                        QStringLiteral("artist"));
    const QCommandLineOption playSimilar(QStringLiteral("play-similar"),
                                         QStringLiteral("Hand a mix of the artist's similar artists from your music library to your music player."),
                                         QStringLiteral("artist"));
    const QCommandLineOption playSomethingNew(QStringLiteral("play-something-new"),
                                              QStringLiteral("The same for the top recommendation."));
    parser.addOptions({playArtist, playSimilar, playSomethingNew});
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Qt's own options (-platform offscreen, -style Fusion, …) are taken as by any Qt program:
    // QApplication reads them; here they are only known, so they are not mistaken for links.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
                             "qwindowtitle", "style", "stylesheet", "session", "display", "geometry", "title", "name", "qmljsdebugger"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    if (!parser.parse(argumentsOf(argc, argv))) {
        std::fprintf(stderr, "corvale: %s (try --help)\n", qPrintable(parser.errorText()));
        return usageError;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("corvale"))), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("corvale %s\n", CORVALE_VERSION);
        return 0;
    }
    const QStringList links = parser.positionalArguments();
    // At most one action: "play-artist" or "play-similar" with its artist (none: the top recommendation).
    QString action, actionParameter;
    if (parser.isSet(playArtist)) {
        action = QStringLiteral("play-artist");
        actionParameter = parser.value(playArtist);
    } else if (parser.isSet(playSimilar) || parser.isSet(playSomethingNew)) {
        action = QStringLiteral("play-similar");
        actionParameter = parser.isSet(playSimilar) ? parser.value(playSimilar) : QString();
    }

    // Without a display the window cannot open, but a running instance can still take the
    // links: hand them over before anything needs a display.
    if (!hasDisplay(parser.isSet(QStringLiteral("platform")))) {
        QCoreApplication core(argc, argv);
        SingleInstance instance(QStringLiteral("org.corvale.Corvale"));
        if (!action.isEmpty() ? instance.forwardActionToRunningInstance(action, actionParameter) : instance.forwardToRunningInstance(links))
            return 0;
        std::fprintf(stderr, "corvale: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
        return 1;
    }

    RKApplication::beginLoadingFontConfiguration();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.registerDefaults({{QStringLiteral("ShowBanner"), true}});
    const bool showBanner = defaults.objectForKey(QStringLiteral("ShowBanner")).toBool();
    RKApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Corvale"));
    RKApplication::installTranslations(QLocale());
    QApplication::setDesktopFileName(QStringLiteral("org.corvale.Corvale"));

    SingleInstance instance(QStringLiteral("org.corvale.Corvale"));
    // An action goes to a running instance as such; without one, this launch becomes the
    // instance and runs the action itself once the window is up.
    if (!action.isEmpty() && instance.forwardActionToRunningInstance(action, actionParameter))
        return 0;
    if (instance.start(links) == SingleInstance::Role::Forwarded)
        return 0;

    // Quitting tells every part to save its state, then writes the defaults file.
    postApplicationWillTerminateOnQuit();
    quitOnTerminationSignals();

    NotificationCenter::defaultCenter().postNotification(ApplicationWillFinishLaunchingNotification, &app);
    MainWindow window;
    MainController* controller = window.controller();
    Events::listenForNotificationSelector(&window, ApplicationWillTerminateNotification, &MainWindow::saveFrame);
    QObject::connect(&instance, &SingleInstance::activateRequested, controller, &MainController::restoreMainWindow);
    QObject::connect(&instance, &SingleInstance::openRequested, controller, [controller](const QStringList& opened) {
        controller->restoreMainWindow();
        for (const QString& link : opened)
            controller->handleURLEvent(link);
    });
    QObject::connect(&instance, &SingleInstance::actionRequested, controller, [controller](const QString& name, const QString& parameter) {
        controller->playController()->runAction(name, parameter);
    });
    AdView::setLinkHandler([controller](const QString& link) { controller->handleURLEvent(link); });
    // Without the banner its strip goes, and the browser below takes its room.
    window.setBannerShown(showBanner);
    // A widget painted in the window's first frame: the banner, or the window itself without it.
    QWidget* lastPainted = showBanner ? static_cast<QWidget*>(window.banner()) : &window;
    if (qEnvironmentVariableIsSet("CORVALE_REPORT_FIRST_PAINT"))
        afterFirstPaint(lastPainted, [] { reportAndQuit("first-paint"); }); // the frame has reached the screen
    if (qEnvironmentVariableIsSet("CORVALE_REPORT_BANNER"))
        QObject::connect(window.banner(), &AdView::webViewLoaded, qApp, [] { reportAndQuit("banner"); });
    // The user's music: what was stored shows at once, the folders are re-read behind it.
    LibraryIndex library(LibraryIndex::standardDatabasePath());
    LibraryIndex::setShared(&library);
    window.setLibraryIndex(&library);
    library.load();
    library.setFolders(LibraryMarks::musicFolders());
    // What the user plays in any player becomes what they know.
    iTunesNode::setPlayHeardHandler([&library](const HeardPlay& heard) {
        library.recordPlay(PlayRecord{heard.artist, heard.title, heard.album, heard.secondsHeard, heard.playedAt});
    });
    window.show();
    afterFirstPaint(lastPainted, [controller, banner = window.banner(), showBanner] {
        controller->awakeFromNib();
        if (showBanner)
            banner->startWebView();
    });
    // Links of this launch once the window is up.
    QTimer::singleShot(0, controller, [controller, links, action, actionParameter] {
        for (const QString& link : links)
            controller->handleURLEvent(link);
        if (!action.isEmpty())
            controller->playController()->runAction(action, actionParameter);
        NotificationCenter::defaultCenter().postNotification(ApplicationDidFinishLaunchingNotification, qApp);
    });
    return app.exec();
}
