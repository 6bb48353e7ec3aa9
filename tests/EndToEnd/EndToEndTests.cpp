// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, as a user runs it: on its own X server (Xvfb) and session bus, with a fresh
// settings folder pointing at a similar-artist server of this test. An artist is typed into the
// window, a corvale: link is opened by a second launch, and the session ends with SIGTERM;
// what the user did must be in the settings file afterwards.
#include "Application/ApplicationTestSupport.h"

#include "support/PrivateSessionBus.h"
#include "support/TaggedAudioFiles.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QUrl>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <functional>

namespace {

// An X server of this test alone; the display number is the one Xvfb picks and prints.
struct VirtualDisplay {
    QProcess server;
    QString display;
    VirtualDisplay()
    {
        server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        if (!server.waitForStarted(5000))
            return;
        QElapsedTimer timer;
        timer.start();
        while (!server.canReadLine() && timer.elapsed() < 10000)
            server.waitForReadyRead(200);
        const QByteArray number = server.readLine().trimmed();
        if (!number.isEmpty())
            display = ":" + QString::fromLatin1(number);
    }
    ~VirtualDisplay()
    {
        server.terminate();
        server.waitForFinished(3000);
    }
};

// A home of the test's own: a configuration folder with the settings given and a private
// runtime folder. filePath() names a file in it.
struct ScratchHome {
    QTemporaryDir dir;
    ScratchHome()
    {
        QDir(dir.path()).mkpath("config/corvale");
        QDir(dir.path()).mkpath("runtime");
        QDir(dir.path()).mkpath("data");
        QDir(dir.path()).mkpath("cache");
        QDir(dir.path()).mkpath("Music");
        // The music folder the library reads: this home's, never the user's.
        QFile dirs(filePath("config/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_MUSIC_DIR=\"" + QFile::encodeName(filePath("Music")) + "\"\n");
        QFile::setPermissions(filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QString filePath(const QString& name) const { return dir.filePath(name); }
    // The program's environment in this home: its settings, runtime, data (the library's
    // index), cache (the playlists) and music folders.
    void enter(QProcessEnvironment& env) const
    {
        env.insert("XDG_CONFIG_HOME", filePath("config"));
        env.insert("XDG_RUNTIME_DIR", filePath("runtime"));
        env.insert("XDG_DATA_HOME", filePath("data"));
        env.insert("XDG_CACHE_HOME", filePath("cache"));
    }
    // Writes the settings file; answers its path, or nothing when it could not be written.
    QString settings(const QJsonObject& values) const
    {
        QFile file(filePath("config/corvale/defaults.json"));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(values).toJson()) < 0)
            return {};
        return file.fileName();
    }
};

// Runs a short command to its end; answers its standard output.
QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env, int* exitCode = nullptr, int timeoutMs = 10000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(timeoutMs);
    if (exitCode)
        *exitCode = process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (process.state() != QProcess::NotRunning)
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(EndToEnd, TypeALookupOpenALinkFromASecondLaunchAndKeepBothAfterSigterm)
{
    VirtualDisplay x;
    ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
    SimilarArtistServer service;
    service.answers["Portishead"] = {{"Massive Attack", 90}, {"Tricky", 60}};
    service.answers["Pink Floyd"] = {{"Genesis", 80}, {"Yes", 40}};

    ScratchHome home;
    const QString settings = home.settings(QJsonObject{{"ServiceURL", service.baseUrl()}, {"ShowBanner", false}});
    ASSERT_FALSE(settings.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    home.enter(env);
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    if (env.contains("ASAN_OPTIONS")) {
        // In the sanitizer build: libxkbcommon-x11 (Debian's, not ours) strndup()s an atom name
        // that is not NUL-terminated within its buffer, which strict string checks stop at; and
        // the X and font libraries keep allocations to the end. This test is about behaviour;
        // the other test programs keep every check.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0:detect_leaks=0");
    }

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(CORVALE_PROGRAM, {});
    ASSERT_TRUE(app.waitForStarted(5000));
    QDBusConnection connection = bus.connection();
    ASSERT_TRUE(waitUntil([&] { return connection.interface()->isServiceRegistered("org.corvale.Corvale").value(); }, 20000))
        << "the program did not take its name on the session bus";

    // Type an artist into the window's field, which has the focus at start.
    const QString window = run("xdotool", {"search", "--sync", "--name", "^Corvale$"}, env).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty()) << "no Corvale window on the display";
    run("xdotool", {"windowfocus", "--sync", window}, env);
    run("xdotool", {"type", "--delay", "15", "Portishead"}, env);
    run("xdotool", {"key", "Return"}, env);
    EXPECT_TRUE(waitUntil([&] { return service.askedArtists().contains("Portishead"); }, 10000)) << service.askedArtists().join(", ").toStdString();

    // A second launch with a link: it hands the link over and ends at once.
    QElapsedTimer second;
    second.start();
    int exitCode = -1;
    run(CORVALE_PROGRAM, {"corvale:Pink%20Floyd"}, env, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_LT(second.elapsed(), 5000);
    EXPECT_TRUE(waitUntil([&] { return service.askedArtists().contains("Pink Floyd"); }, 10000)) << service.askedArtists().join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return service.askedArtists().size() >= 2; }, 1000));

    // A launch from a shell without a display hands its link over all the same, and one with
    // Qt's own options takes them as any Qt program does.
    QProcessEnvironment shell = env;
    shell.remove("DISPLAY");
    shell.remove("QT_QPA_PLATFORM");
    run(CORVALE_PROGRAM, {"corvale:Beck"}, shell, &exitCode);
    EXPECT_EQ(exitCode, 0) << "without a display";
    EXPECT_TRUE(waitUntil([&] { return service.askedArtists().contains("Beck"); }, 10000)) << service.askedArtists().join(", ").toStdString();
    run(CORVALE_PROGRAM, {"-platform", "offscreen", "-style", "Fusion", "corvale:Moloko"}, shell, &exitCode);
    EXPECT_EQ(exitCode, 0) << "with Qt's options";
    EXPECT_TRUE(waitUntil([&] { return service.askedArtists().contains("Moloko"); }, 10000)) << service.askedArtists().join(", ").toStdString();

    // The session ends: both lookups and the ranking are stored.
    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    const QVariantList lookups = stored.value("CorrelationLookupNodes").toVariant().toList();
    EXPECT_TRUE(lookups.contains("Portishead")) << QJsonDocument(stored).toJson().toStdString();
    EXPECT_TRUE(lookups.contains("Pink Floyd")) << QJsonDocument(stored).toJson().toStdString();
    EXPECT_TRUE(lookups.contains("Beck") && lookups.contains("Moloko")) << QJsonDocument(stored).toJson().toStdString();
    const QVariantList ranking = stored.value("HistoricalCorrelations").toVariant().toList();
    QStringList ranked;
    for (const QVariant& entry : ranking)
        ranked << entry.toMap().value("Name").toString();
    EXPECT_TRUE(ranked.contains("Massive Attack") && ranked.contains("Genesis")) << ranked.join(", ").toStdString();
}

TEST(EndToEnd, WithoutASessionBusASecondLaunchHandsItsLinkToTheFirst)
{
    // Two launches without a session bus must not both run (the one that quit last would
    // overwrite the other's saved lookups): the first listens in the runtime folder.
    SimilarArtistServer service;
    service.answers["Air"] = {{"Phoenix", 90}};
    ScratchHome home;
    const QString settings = home.settings(QJsonObject{{"ServiceURL", service.baseUrl()}, {"ShowBanner", false}, {"CorrelationLookupNodes", QJsonArray{"Low"}}});
    ASSERT_FALSE(settings.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    home.enter(env);
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus-here"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(CORVALE_PROGRAM, {});
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(home.filePath("runtime/org.corvale.Corvale.socket")); }, 20000))
        << "the first launch does not listen in the runtime folder";

    int exitCode = -1;
    run(CORVALE_PROGRAM, {"corvale:Air"}, env, &exitCode);
    EXPECT_EQ(exitCode, 0) << "the second launch ends once its link is handed over";
    EXPECT_TRUE(waitUntil([&] { return service.askedArtists().contains("Air"); }, 10000)) << service.askedArtists().join(", ").toStdString();
    QProcessEnvironment noDisplay = env;
    noDisplay.remove("QT_QPA_PLATFORM");
    run(CORVALE_PROGRAM, {"corvale:Mogwai"}, noDisplay, &exitCode);
    EXPECT_EQ(exitCode, 0) << "without a display nor a bus";
    EXPECT_TRUE(waitUntil([&] { return service.askedArtists().contains("Mogwai"); }, 10000)) << service.askedArtists().join(", ").toStdString();

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVariantList lookups = QJsonDocument::fromJson(file.readAll()).object().value("CorrelationLookupNodes").toVariant().toList();
    EXPECT_EQ(lookups, (QVariantList{"Low", "Air", "Mogwai"}));
    EXPECT_FALSE(QFile::exists(home.filePath("runtime/org.corvale.Corvale.socket"))) << "the socket goes with the instance";
}

// mpv, the way people run it with mpv-mpris, on this test's bus: idle, playing nothing.
struct Mpv {
    QProcess process;
    explicit Mpv(const QProcessEnvironment& env)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("mpv", {"--idle=yes", "--no-video", "--ao=null", "--no-config", "--really-quiet",
                              "--script=/usr/lib/mpv-mpris/mpris.so"});
    }
    ~Mpv()
    {
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
    }
};

// The address of the file mpv holds as its current track, empty when none.
QString mpvCurrentUrl(QDBusConnection& bus)
{
    QDBusMessage get = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.mpv", "/org/mpris/MediaPlayer2",
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.mpris.MediaPlayer2.Player") << QString("Metadata");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QVariant value = qvariant_cast<QDBusVariant>(reply.arguments().first()).variant();
    const QVariantMap metadata = qdbus_cast<QVariantMap>(qvariant_cast<QDBusArgument>(value));
    return metadata.value("xesam:url").toString();
}

// Real tagged files of thirty seconds, so mpv is still on the first track when asked.
bool writeTrack(const QString& path, const QString& artist, const QString& album, const QString& title)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", path, "synth", "30", "sine", "440", "vol", "0.05"}) == 0
        && TaggedAudioFiles::tag(path, {artist, artist, album, title, 1, 1});
}

TEST(EndToEnd, PlaySimilarPutsAnOwnedSimilarArtistsTrackInMpvByMenuKeyAndBusAction)
{
    VirtualDisplay x;
    ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << bus.errorText().toStdString();
    SimilarArtistServer service;
    service.answers["Portishead"] = {{"Air", 90}, {"Phoenix", 70}, {"Moby", 50}};
    service.answers["Air"] = {{"Moby", 80}, {"Portishead", 60}};
    service.answers["Moby"] = {{"Air", 80}, {"Portishead", 60}};
    service.answers["Phoenix"] = {{"Air", 80}, {"Moby", 60}};

    ScratchHome home;
    ASSERT_FALSE(home.settings(QJsonObject{{"ServiceURL", service.baseUrl()}, {"ShowBanner", false}}).isEmpty());
    QStringList owned; // the similar artists' tracks
    ASSERT_TRUE(writeTrack(home.filePath("Music/Air/Moon Safari/01.flac"), "Air", "Moon Safari", "La Femme d'Argent"));
    ASSERT_TRUE(writeTrack(home.filePath("Music/Air/Moon Safari/02.flac"), "Air", "Moon Safari", "Sexy Boy"));
    ASSERT_TRUE(writeTrack(home.filePath("Music/Moby/Play/01.flac"), "Moby", "Play", "Honey"));
    ASSERT_TRUE(writeTrack(home.filePath("Music/Portishead/Dummy/01.flac"), "Portishead", "Dummy", "Mysterons"));
    owned << home.filePath("Music/Air/Moon Safari/01.flac") << home.filePath("Music/Air/Moon Safari/02.flac")
          << home.filePath("Music/Moby/Play/01.flac");
    // What mpv is given between the tries, so each try is seen to change its track.
    const QString other = home.filePath("elsewhere/other.flac");
    ASSERT_TRUE(writeTrack(other, "Nobody", "Nothing", "Other"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    home.enter(env);
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    if (env.contains("ASAN_OPTIONS"))
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":strict_string_checks=0:detect_leaks=0");

    QDBusConnection connection = bus.connection();
    Mpv mpv(env);
    ASSERT_TRUE(waitUntil([&] { return connection.interface()->isServiceRegistered("org.mpris.MediaPlayer2.mpv").value(); }, 10000))
        << "mpv with mpv-mpris did not come on the bus";
    EXPECT_TRUE(mpvCurrentUrl(connection).isEmpty()) << "mpv plays nothing";

    QProcess app;
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(CORVALE_PROGRAM, {"corvale:Portishead"});
    ASSERT_TRUE(app.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return connection.interface()->isServiceRegistered("org.corvale.Corvale").value(); }, 20000));
    ASSERT_TRUE(waitUntil([&] { return service.askedArtists().contains("Portishead"); }, 10000));
    const QString window = run("xdotool", {"search", "--sync", "--name", "^Corvale$"}, env).section('\n', 0, 0);
    ASSERT_FALSE(window.isEmpty());
    spinEventLoop(1500); // the answer and the library's first scan are in

    // Gives mpv something else, then runs one way of playing; answers how long mpv took to
    // hold an owned similar artist's track, or -1 when it did not within 5 s.
    const auto tryOnce = [&](const std::function<void()>& play) -> qint64 {
        QDBusMessage open = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.mpv", "/org/mpris/MediaPlayer2",
                                                           "org.mpris.MediaPlayer2.Player", "OpenUri");
        open << QUrl::fromLocalFile(other).toString();
        connection.call(open, QDBus::Block, 2000);
        if (!waitUntil([&] { return mpvCurrentUrl(connection) == QUrl::fromLocalFile(other).toString(); }, 5000))
            return -2;
        QElapsedTimer timer;
        timer.start();
        play();
        const bool inMpv = waitUntil([&] { return owned.contains(QUrl(mpvCurrentUrl(connection)).toLocalFile()); }, 5000);
        return inMpv ? timer.elapsed() : -1;
    };

    run("xdotool", {"windowactivate", "--sync", window}, env);
    run("xdotool", {"windowfocus", "--sync", window}, env);
    const qint64 byKey = tryOnce([&] { run("xdotool", {"key", "--window", window, "ctrl+shift+p"}, env); });
    EXPECT_GE(byKey, 0) << "Ctrl+Shift+P";
    EXPECT_LT(byKey, 2000) << "Ctrl+Shift+P";
    // The Go menu opened by its key; its last item is "Play Similar from My Library".
    const qint64 byMenu = tryOnce([&] { run("xdotool", {"key", "--window", window, "--delay", "150", "alt+g", "Up", "Return"}, env); });
    EXPECT_GE(byMenu, 0) << "the Go menu";
    EXPECT_LT(byMenu, 2000) << "the Go menu";
    const qint64 byBus = tryOnce([&] {
        QDBusMessage action = QDBusMessage::createMethodCall("org.corvale.Corvale", "/org/corvale/Corvale", "org.freedesktop.Application",
                                                             "ActivateAction");
        action << QString("play-similar") << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(QString("Portishead")))})
               << QVariantMap();
        const QDBusMessage reply = connection.call(action, QDBus::Block, 2000);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    });
    EXPECT_GE(byBus, 0) << "ActivateAction play-similar";
    EXPECT_LT(byBus, 2000) << "ActivateAction play-similar";
    // The desktop file's "Play Something New": the top recommendation is looked up and its
    // similar artists are mixed, its own tracks left out.
    owned << home.filePath("Music/Portishead/Dummy/01.flac");
    int exitCode = -1;
    const qint64 somethingNew = tryOnce([&] { run(CORVALE_PROGRAM, {"--play-something-new"}, env, &exitCode); });
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(somethingNew, 0) << "--play-something-new";
    const QString top = service.askedArtists().last();
    EXPECT_NE(top, "Portishead") << "a new lookup, of the top recommendation";
    EXPECT_FALSE(QUrl(mpvCurrentUrl(connection)).toLocalFile().contains("/" + top + "/"))
        << mpvCurrentUrl(connection).toStdString() << " for " << top.toStdString();
    std::printf("[ figures ] into mpv: key %lld ms, menu %lld ms, bus action %lld ms, play-something-new %lld ms\n", byKey, byMenu,
                byBus, somethingNew);

    // What mpv plays becomes what the user knows: a twelve-second track heard for six seconds
    // is recorded in the index's plays, though mpv-mpris says "Stopped" while it plays.
    const QString heard = home.filePath("elsewhere/heard.flac");
    QDir().mkpath(QFileInfo(heard).absolutePath());
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", heard, "synth", "12", "sine", "330", "vol", "0.05"}), 0);
    ASSERT_TRUE(TaggedAudioFiles::tag(heard, {"Phoenix", "Phoenix", "Wolfgang", "Lisztomania", 1, 1}));
    QDBusMessage open = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2.mpv", "/org/mpris/MediaPlayer2",
                                                       "org.mpris.MediaPlayer2.Player", "OpenUri");
    open << QUrl::fromLocalFile(heard).toString();
    connection.call(open, QDBus::Block, 2000);
    const auto playsOfPhoenix = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-plays");
        db.setDatabaseName(home.filePath("data/corvale/library.sqlite"));
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        int plays = -1;
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT count(*) FROM plays WHERE artist = 'Phoenix' AND title = 'Lisztomania'") && q.next())
                plays = q.value(0).toInt();
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("e2e-plays");
        return plays;
    };
    EXPECT_TRUE(waitUntil([&] { return playsOfPhoenix() == 1; }, 20000)) << "plays of Phoenix: " << playsOfPhoenix();

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
}

} // namespace
