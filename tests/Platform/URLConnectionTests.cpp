// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/URLConnection.h"

#include "support/LocalHttpServer.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QThread>

#include <thread>

namespace {

// Records each piece, counts completions, and notes whether any callback ran off the main thread.
// onPiece lets a test act from inside a piece callback, for example to cancel.
struct RecordingDelegate : URLConnectionDelegate {
    QList<QByteArray> pieces;
    int finished = 0;
    bool offMainThread = false;
    std::function<void(URLConnection&)> onPiece;

    void connectionDidReceiveData(URLConnection& connection, const QByteArray& data) override
    {
        // `|=` keeps the flag set once any callback has run on another thread.
        offMainThread |= QThread::currentThread() != qApp->thread();
        pieces.append(data);
        if (onPiece)
            onPiece(connection);
    }
    void connectionDidFinishLoading(URLConnection&) override
    {
        offMainThread |= QThread::currentThread() != qApp->thread();
        ++finished;
    }
    QByteArray body() const { return pieces.join(); }
};

// Starts the transfer at once; the tests check that no callback arrives before this returns.
std::shared_ptr<URLConnection> fetch(const QString& url, const std::shared_ptr<RecordingDelegate>& delegate)
{
    return URLConnection::initWithRequestDelegate(requestWithURL(URLWithString(url)), delegate);
}

} // namespace

TEST(URLConnection, DeliversPiecesInOrderThenCompletesOnceOnTheMainThread)
{
    LocalHttpServer server;
    HttpReply reply;
    // Three pieces 150 ms apart; each is expected as its own callback, in order.
    reply.pieces = {"first-", "second-", "third"};
    reply.pieceDelayMs = 150;
    server.route("/body", reply);

    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = fetch(server.baseUrl() + "/body", delegate);
    // Checked right after the start call returns, before the event loop has run.
    EXPECT_TRUE(delegate->pieces.isEmpty()) << "no callback may arrive within the start call";
    ASSERT_TRUE(waitUntil([&] { return delegate->finished > 0; }));
    // Turns the loop a while longer after completion, so a duplicate completion would show in the
    // count below.
    spinEventLoop(100);

    EXPECT_EQ(delegate->pieces, (QList<QByteArray>{"first-", "second-", "third"}));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_FALSE(delegate->offMainThread);
    EXPECT_EQ(connection->statusCode(), 200);
    EXPECT_FALSE(connection->isRunning());
}

TEST(URLConnection, DeliversAnHttpErrorPageAsACompletedTransfer)
{
    LocalHttpServer server; // answers every path with a 404 page
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = fetch(server.baseUrl() + "/missing", delegate);
    ASSERT_TRUE(waitUntil([&] { return delegate->finished > 0; }));
    // A 404 still counts as a completed transfer, with its page delivered as the body.
    EXPECT_EQ(connection->statusCode(), 404);
    EXPECT_TRUE(delegate->body().contains("Not Found"));

    // A new route on the same server; a 500 status with a body is likewise delivered and
    // completed.
    server.route("/broken", HttpReply::body("server trouble", 500));
    auto delegate500 = std::make_shared<RecordingDelegate>();
    auto connection500 = fetch(server.baseUrl() + "/broken", delegate500);
    ASSERT_TRUE(waitUntil([&] { return delegate500->finished > 0; }));
    EXPECT_EQ(delegate500->body(), "server trouble");
}

TEST(URLConnection, NetworkFailuresNeverComplete)
{
    // A refused connection: a port that was free a moment ago.
    quint16 closedPort = 0;
    {
        // The probe server is destroyed at the end of the block, so nothing listens on this port
        // when the fetch starts.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    auto refused = std::make_shared<RecordingDelegate>();
    // The weak_ptr shows, once the test drops its own reference, whether the connection still
    // holds the delegate.
    std::weak_ptr<RecordingDelegate> refusedWeak = refused;
    auto refusedConnection = fetch(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), refused);

    // A server that announces more than it sends and drops the connection mid-body.
    LocalHttpServer server;
    HttpReply cut;
    cut.pieces = {"<r>partial"};
    cut.closeBeforeEnd = true;
    server.route("/cut", cut);
    auto truncated = std::make_shared<RecordingDelegate>();
    auto truncatedConnection = fetch(server.baseUrl() + "/cut", truncated);

    // Both transfers stop running, yet neither may report completion.
    ASSERT_TRUE(waitUntil([&] { return !refusedConnection->isRunning() && !truncatedConnection->isRunning(); }));
    spinEventLoop(100);
    EXPECT_EQ(refused->finished, 0);
    EXPECT_EQ(truncated->finished, 0);
    EXPECT_EQ(truncated->body(), "<r>partial") << "the pieces before the failure still arrived";

    // A failed transfer lets go of its delegate.
    refused.reset();
    // The connection object is still alive here, so an expired delegate shows the failed transfer
    // let go of it.
    EXPECT_TRUE(refusedWeak.expired());
}

TEST(URLConnection, CancelStopsEveryLaterCallback)
{
    LocalHttpServer server;
    HttpReply reply;
    reply.pieces = {"one", "two", "three"};
    reply.pieceDelayMs = 150;
    server.route("/slow", reply);

    auto delegate = std::make_shared<RecordingDelegate>();
    // Cancels from inside the first piece callback.
    delegate->onPiece = [](URLConnection& connection) { connection.cancel(); };
    auto connection = fetch(server.baseUrl() + "/slow", delegate);
    ASSERT_TRUE(waitUntil([&] { return !delegate->pieces.isEmpty(); }));
    // 600 ms covers the two remaining pieces at 150 ms each, so they would have arrived had the
    // cancel not stopped them.
    spinEventLoop(600);
    EXPECT_EQ(delegate->pieces, QList<QByteArray>{"one"});
    EXPECT_EQ(delegate->finished, 0);
    EXPECT_FALSE(connection->isRunning());
}

TEST(URLConnection, HoldsItsDelegateAliveUntilItEnds)
{
    LocalHttpServer server;
    server.route("/ok", HttpReply::body("fine"));
    auto delegate = std::make_shared<RecordingDelegate>();
    std::weak_ptr<RecordingDelegate> weak = delegate;
    RecordingDelegate* raw = delegate.get();
    auto connection = fetch(server.baseUrl() + "/ok", delegate);
    // With the test's reference gone, a live weak_ptr shows that the connection holds the
    // delegate.
    delegate.reset(); // only the running transfer holds it now
    ASSERT_FALSE(weak.expired());
    ASSERT_TRUE(waitUntil([&] { return !connection->isRunning(); }));
    // The connection object still exists, yet the delegate is freed once the transfer ends.
    EXPECT_TRUE(weak.expired()) << "released after completion";
    (void)raw;

    // Dropping a running transfer delivers nothing more, and frees it.
    HttpReply slow;
    slow.pieces = {"a", "b"};
    slow.pieceDelayMs = 200;
    server.route("/slow", slow);
    auto second = std::make_shared<RecordingDelegate>();
    auto dropped = fetch(server.baseUrl() + "/slow", second);
    // Drops the only reference to a running transfer. 500 ms covers both pieces at 200 ms, yet
    // none may arrive.
    dropped.reset();
    spinEventLoop(500);
    EXPECT_TRUE(second->pieces.isEmpty());
    EXPECT_EQ(second->finished, 0);
}

TEST(URLConnection, URLWithStringRejectsTextThatIsNotAnAddress)
{
    // Percent-encoded text is accepted with any scheme. A raw space, empty text, plain words or a
    // missing scheme are refused.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"http://127.0.0.1:8642/similar?artist=Pink%20Floyd&format=tagged", true},
        {"itms://ax.phobos.example/search?term=Pink%20Floyd&type=artistName", true},
        {"http://127.0.0.1/similar?artist=Pink Floyd", false},
        {"", false},
        {"not an address", false},
        {"no-scheme/path", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(URLWithString(QString::fromUtf8(c.text)).isValid(), c.valid) << c.text;
    // A raw non-ASCII character in the path is refused; only encoded text passes.
    EXPECT_FALSE(URLWithString(QStringLiteral("http://example.org/Bj\u00f6rk")).isValid());
}

TEST(URLConnection, SynchronousReadWorksOnAWorkerThreadWithoutTheMainEventLoop)
{
    // The server runs on its own thread; the main thread blocks in join(), so its event loop
    // does not turn while the worker reads.
    QThread serverThread;
    // Built on the main thread and then moved, so it serves from its own thread while the main
    // thread blocks in join().
    auto* server = new LocalHttpServer;
    server->route("/version.txt", HttpReply::body("1.2|http://x/d|http://x/n"));
    // The address is read before the move, while the object still lives on this thread.
    const QString base = server->baseUrl();
    server->moveToThread(&serverThread);
    serverThread.start();

    std::optional<QString> found, missing;
    // The worker has no event loop of its own; both reads must finish synchronously.
    std::thread worker([&] {
        found = stringWithContentsOfURL(QUrl(base + "/version.txt"));
        missing = stringWithContentsOfURL(QUrl(base + "/nothing-here"));
    });
    worker.join();
    // Deletes the server on its own thread, waiting for it to be done before that thread is quit
    // and joined.
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();

    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, "1.2|http://x/d|http://x/n");
    // The 404 of the second read gives no value rather than the error page.
    EXPECT_FALSE(missing.has_value()) << "an error status is not a document";
}

namespace {

// A server that answers every request with an endless body, written as fast as the client
// takes it, or trickled a byte at a time; it counts what it wrote and sees the client go.
struct EndlessServer {
    QTcpServer server;
    qint64 written = 0;
    bool clientGone = false;
    int trickleMs = 0; // 0: as fast as the socket takes it

    // Listens on the loopback address with any free port.
    EndlessServer()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::disconnected, [this] { clientGone = true; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // Answers once per socket, and only after the end of the request headers has been
                // read.
                if (!socket->readAll().contains("\r\n\r\n") || socket->property("answering").toBool())
                    return;
                socket->setProperty("answering", true);
                // The announced length is far beyond anything sent, so the body never ends on its
                // own.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 1000000000000\r\n\r\n");
                if (trickleMs > 0) {
                    // The timer is a child of the socket, so it goes away with the socket; each
                    // tick writes one byte.
                    auto* timer = new QTimer(socket);
                    QObject::connect(timer, &QTimer::timeout, socket, [this, socket] { written += socket->write("x"); });
                    timer->start(trickleMs);
                    return;
                }
                // Writes 256 KiB chunks until 1 MiB is queued, then writes more as bytes leave.
                // The server thus writes only as fast as the client reads, and `written` tracks
                // what the client took in.
                const QByteArray chunk(256 * 1024, 'x');
                auto more = [this, socket, chunk] {
                    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1024 * 1024)
                        written += socket->write(chunk);
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/cover.png").arg(server.serverPort()); }
};

} // namespace

TEST(URLConnection, CancellingStopsTheDownloadItself)
{
    // A client that gives up must stop reading: the bytes the server still manages to write
    // after the cancel are what the socket buffers held, not an endless download.
    EndlessServer server;
    auto delegate = std::make_shared<RecordingDelegate>();
    qint64 received = 0, writtenAtCancel = -1;
    delegate->onPiece = [&](URLConnection& connection) {
        received += delegate->pieces.last().size();
        // Pieces are dropped once counted, to keep memory low over megabytes of body.
        delegate->pieces.clear();
        // Cancels once, after more than 2 MiB, noting how much the server had written at that
        // moment.
        if (received > 2 * 1024 * 1024 && writtenAtCancel < 0) {
            writtenAtCancel = server.written;
            connection.cancel();
        }
    };
    auto connection = fetch(server.url(), delegate);
    ASSERT_TRUE(waitUntil([&] { return writtenAtCancel >= 0; }));
    EXPECT_TRUE(waitUntil([&] { return server.clientGone; })) << "the client closes the connection";
    spinEventLoop(1000);
    const qint64 after = server.written - writtenAtCancel;
    // Anything under 8 MiB is what socket buffers could still hold; more means reading went on
    // after the cancel.
    EXPECT_LT(after, 8 * 1024 * 1024) << "the download went on after the cancel";
    EXPECT_EQ(delegate->finished, 0);
}

TEST(URLConnection, ATransferThatTricklesIsEndedAtItsDeadline)
{
    EndlessServer server;
    server.trickleMs = 50;
    // The deadline is global, so it is saved here and restored at the end.
    const int deadline = URLConnection::totalDeadlineMs();
    // A byte every 50 ms keeps data arriving, so the test expects the 700 ms total deadline to end
    // the transfer.
    URLConnection::setTotalDeadlineMs(700);
    auto delegate = std::make_shared<RecordingDelegate>();
    auto connection = fetch(server.url(), delegate);
    EXPECT_TRUE(waitUntil([&] { return !connection->isRunning(); }, 5000)) << "still running past its deadline";
    EXPECT_TRUE(waitUntil([&] { return server.clientGone; })) << "its connection is closed";
    EXPECT_FALSE(delegate->pieces.isEmpty()) << "bytes were arriving all along";
    EXPECT_EQ(delegate->finished, 0) << "a transfer past its deadline fails";
    // Only EXPECT checks come before this line, so the restore always runs.
    URLConnection::setTotalDeadlineMs(deadline);
}
