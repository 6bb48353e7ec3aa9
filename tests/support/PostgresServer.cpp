// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QUuid>

#include <unistd.h>

namespace {

// The role initdb creates, used by every connection and database URL below.
const QString superuser = QStringLiteral("corvale");
// Message of the last failed attempt in shared(), returned by lastError().
QString lastFailure;

// Looks in PATH first, then in the version folders in reverse name order, returning the first that
// holds the program, or an empty string.
QString binary(const QString& name)
{
    if (const QString found = QStandardPaths::findExecutable(name); !found.isEmpty())
        return found;
    // Debian keeps the server's programs out of PATH, per major version.
    const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString& version : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(version, name);
        if (QFile::exists(path))
            return path;
    }
    return {};
}

bool asRoot() { return ::geteuid() == 0; }

// Runs a server program, as the "postgres" user when we are root.
bool run(const QString& program, const QStringList& arguments, QString* output, int timeoutMs = 60000)
{
    const QString path = binary(program);
    if (path.isEmpty()) {
        *output = program + QStringLiteral(" not found (Debian: apt-get install postgresql)");
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The server programs refuse to run as root, so they run as the postgres user.
    if (asRoot())
        process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), path} + arguments);
    else
        process.start(path, arguments);
    // The output is read even after a timeout so error messages carry it; success needs finishing
    // in time, a normal exit and exit code 0.
    const bool finished = process.waitForFinished(timeoutMs);
    *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Port 0 lets the system pick a free port; the probe stops listening when it is destroyed, leaving
// the port for the server.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString dataFolder(const QString& folder) { return QDir(folder).filePath(QStringLiteral("data")); }

// Returns 0 when the port file is missing or unreadable, which shared() takes as no server
// running.
quint16 portIn(const QString& folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("port")));
    return file.open(QIODevice::ReadOnly) ? quint16(file.readAll().trimmed().toUInt()) : 0;
}

// The -k option puts the Unix socket in the folder's socket subfolder and -w waits until the
// server accepts connections; e.g. port 54321 with folder /tmp/x gives "-p 54321 -k /tmp/x/socket
// …".
bool startServer(const QString& folder, quint16 port, QString* error)
{
    // A test server: nothing is worth a flush to disk.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off"
                                           " -c full_page_writes=off -c max_connections=200")
                                .arg(port)
                                .arg(QDir(folder).filePath(QStringLiteral("socket")));
    return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(folder), QStringLiteral("-l"), QDir(folder).filePath(QStringLiteral("server.log")),
                                          QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("start")}, error);
}

// The folder of the server the test runner started, named in the file CORVALE_TEST_POSTGRES names.
QString runningFolder()
{
    // Empty when the variable is unset, which makes shared() start its own server.
    const QString pointer = qEnvironmentVariable("CORVALE_TEST_POSTGRES");
    if (pointer.isEmpty())
        return {};
    QFile file(pointer);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().trimmed()) : QString();
}

} // namespace

// Writes the new folder's path into the file CORVALE_TEST_POSTGRES names, so later test processes
// find this server through shared() instead of starting their own.
bool PostgresServer::startForRunner(QString* error)
{
    const QString pointer = qEnvironmentVariable("CORVALE_TEST_POSTGRES");
    stopForRunner(); // one a crashed run left behind
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/corvale-postgres-XXXXXX"));
    // The folder must outlive this function; stopForRunner removes it.
    scratch.setAutoRemove(false);
    QFile file(pointer);
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot make a folder for the server or write ") + pointer;
        return false;
    }
    file.write(scratch.path().toUtf8());
    file.close();
    return startIn(scratch.path(), error);
}

// Stops the server, deletes its folder and removes the pointer file, after which shared() in a new
// process starts its own server.
void PostgresServer::stopForRunner()
{
    const QString folder = runningFolder();
    if (folder.isEmpty())
        return;
    stopIn(folder);
    QDir(folder).removeRecursively();
    QFile::remove(qEnvironmentVariable("CORVALE_TEST_POSTGRES"));
}

bool PostgresServer::startIn(const QString& folder, QString* error)
{
    // The socket folder must exist before pg_ctl starts, because -k names it.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("socket")));
    if (asRoot()) {
        // As root, the postgres user must own the tree, and others get read and execute on the top
        // folder.
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:postgres"), folder});
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }
    QString output;
    // Trust authentication lets connections through without a password, and --no-sync skips
    // flushing the new cluster.
    if (!run(QStringLiteral("initdb"), {QStringLiteral("-D"), dataFolder(folder), QStringLiteral("-U"), superuser, QStringLiteral("-A"),
                                        QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                                        QStringLiteral("--no-sync")}, &output)) {
        *error = QStringLiteral("initdb failed: ") + output;
        return false;
    }
    const quint16 port = freePort();
    if (!startServer(folder, port, &output)) {
        *error = QStringLiteral("pg_ctl start failed: ") + output;
        return false;
    }
    // The port file is written only once the server has started; portIn reads it back.
    QFile file(QDir(folder).filePath(QStringLiteral("port")));
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    file.write(QByteArray::number(port));
    return true;
}

bool PostgresServer::stopIn(const QString& folder)
{
    QString output;
    // Immediate mode stops without a clean shutdown, which is enough for a throwaway cluster.
    return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(folder), QStringLiteral("-m"), QStringLiteral("immediate"),
                                          QStringLiteral("-w"), QStringLiteral("stop")}, &output);
}

// Tries only once per process, so after a failure every later call returns null and lastError()
// gives the reason. A server named through CORVALE_TEST_POSTGRES is used but not owned, so it is
// never stopped here.
PostgresServer* PostgresServer::shared()
{
    static std::unique_ptr<PostgresServer> server;
    static bool tried = false;
    if (server || tried)
        return server.get();
    tried = true;
    auto made = std::unique_ptr<PostgresServer>(new PostgresServer);
    if (const QString given = runningFolder(); !given.isEmpty()) {
        made->m_folder = given;
        made->m_port = portIn(given);
        if (made->m_port == 0) {
            lastFailure = QStringLiteral("no server running in ") + given;
            return nullptr;
        }
        server = std::move(made);
        return server.get();
    }
    made = startOwn(&lastFailure);
    if (!made)
        return nullptr;
    server = std::move(made);
    // Stopped at the end of the program, after every test, failed or not.
    std::atexit([] { server.reset(); });
    return server.get();
}

std::unique_ptr<PostgresServer> PostgresServer::startOwn(QString* error)
{
    auto made = std::unique_ptr<PostgresServer>(new PostgresServer);
    made->m_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvale-postgres-XXXXXX"));
    made->m_folder = made->m_scratch->path();
    if (!startIn(made->m_folder, error)) {
        // Stops whatever did start, e.g. when the server came up but the port file could not be
        // written.
        stopIn(made->m_folder);
        return nullptr;
    }
    made->m_port = portIn(made->m_folder);
    made->m_owned = true;
    // Should this program die before it stops the server, the server stops once it is gone,
    // and its folder goes.
    const QString watchdog = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2 '%3' -D '%4' -m immediate stop >/dev/null 2>&1;"
                                            " rm -rf '%5'")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(asRoot() ? QStringLiteral("runuser -u postgres --") : QString(), binary(QStringLiteral("pg_ctl")),
                                      dataFolder(made->m_folder), made->m_folder);
    // The detached shell outlives this process: it polls this pid every second with kill -0, then
    // stops the server (as postgres when root) and removes the folder.
    QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), watchdog});
    return made;
}

QString PostgresServer::lastError() { return lastFailure; }

// The destructor body runs before members are destroyed, so the server stops before m_scratch
// deletes its folder.
PostgresServer::~PostgresServer()
{
    if (m_owned)
        stopIn(m_folder);
}

QString PostgresServer::createDatabase(QString* error)
{
    // "test_" plus the first 16 hex digits of a fresh UUID, giving each call its own database.
    const QString name = QStringLiteral("test_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    const QString connection = QStringLiteral("postgres-server-admin");
    QString failure;
    {
        // The inner scope destroys this handle before removeDatabase, which warns about
        // connections still in use; the connection goes to the "postgres" maintenance database.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(m_port);
        db.setUserName(superuser);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            failure = db.lastError().text();
        else if (QSqlQuery query(db); !query.exec(QStringLiteral("CREATE DATABASE ") + name))
            failure = query.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // On failure the message goes to error only when it is given, and an empty string is returned.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return {};
    }
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(superuser).arg(m_port).arg(name);
}

// Fast mode, unlike stopIn's immediate mode; start() brings the server back in the same folder on
// the same port, so URLs made earlier stay valid.
bool PostgresServer::stop()
{
    QString output;
    return run(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dataFolder(m_folder), QStringLiteral("-m"), QStringLiteral("fast"),
                                          QStringLiteral("-w"), QStringLiteral("stop")}, &output);
}

bool PostgresServer::start()
{
    QString error;
    // Reuses the stored port without checking whether another process has taken it meanwhile.
    return startServer(m_folder, m_port, &error);
}
