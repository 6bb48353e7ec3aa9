// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A real PostgreSQL server for tests, from the system's own binaries (initdb, pg_ctl): its data
// in a temporary folder, its socket in a folder of its own and TCP on a free port of
// 127.0.0.1, trusting local connections. Run as root, the server runs as the "postgres"
// user (initdb refuses root) on a folder that user owns.
//
// One server serves a whole test program: shared() starts it at the first use and it is
// stopped when the program ends, also when tests failed; a watchdog stops it should the
// program die. When CORVALE_TEST_POSTGRES names the folder of a server already running (the
// test runner starts one for all test processes, see tests/Service/CMakeLists.txt), that one
// is used.
class PostgresServer {
public:
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // The server of this program, started if needed; null when it cannot be (the reason in error()).
    static PostgresServer* shared();
    static QString lastError();
    // A server of the caller's own, stopped when it goes (for a test that stops and starts it).
    static std::unique_ptr<PostgresServer> startOwn(QString* error);

    // For the test runner: starts a server in a new temporary folder and names the folder in
    // the file CORVALE_TEST_POSTGRES names; stops it, removes the folder and the file.
    static bool startForRunner(QString* error);
    static void stopForRunner();

    // Starts a server in the folder (made if missing) and leaves it running; false on failure.
    static bool startIn(const QString& folder, QString* error);
    static bool stopIn(const QString& folder);

    quint16 port() const { return m_port; }
    // A new, empty database; answers its address (postgresql://corvale@127.0.0.1:PORT/NAME).
    QString createDatabase(QString* error = nullptr);

    // Stops the server as a restart does (connections are dropped, what was committed stays), and starts it again.
    bool stop();
    bool start();

private:
    PostgresServer() = default;
    QString m_folder;
    quint16 m_port = 0;
    bool m_owned = false; // started by this program, stopped at its end
    std::unique_ptr<QTemporaryDir> m_scratch;
};
