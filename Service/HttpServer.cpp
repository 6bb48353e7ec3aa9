// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/HttpServer.h"

#include "Service/HttpConnection.h"

#include <QTcpServer>

#include <unistd.h>

namespace {

// Hands the accepted descriptor over instead of wrapping it in a QTcpSocket.
class DescriptorServer : public QTcpServer {
public:
    std::function<void(qintptr)> onDescriptor;

protected:
    void incomingConnection(qintptr descriptor) override { onDescriptor(descriptor); }
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QByteArray> percentDecoded(const QByteArray& encoded)
{
    QByteArray decoded;
    decoded.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            decoded += encoded[i];
            continue;
        }
        const int high = i + 2 < encoded.size() ? hexDigit(encoded[i + 1]) : -1;
        const int low = i + 2 < encoded.size() ? hexDigit(encoded[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += char(high * 16 + low);
        i += 2;
    }
    return decoded;
}

HttpServerResponse HttpServerResponse::text(int status, const QByteArray& body)
{
    HttpServerResponse response;
    response.status = status;
    response.body = body;
    return response;
}

HttpResponder::HttpResponder(HttpConnection* connection, quint64 serial)
    : m_connection(connection)
    , m_serial(serial)
{
}

void HttpResponder::respond(const HttpServerResponse& response) const
{
    if (m_connection)
        m_connection->deliver(m_serial, response);
}

HttpServer::HttpServer(HttpHandler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    auto* server = new DescriptorServer;
    server->setParent(this);
    server->onDescriptor = [this](qintptr descriptor) { accept(descriptor); };
    m_server = server;
}

HttpServer::~HttpServer()
{
    // Connections go first, while the server they ask for settings still exists.
    for (HttpConnection* connection : std::exchange(m_connections, {}))
        delete connection;
}

bool HttpServer::listen(const QHostAddress& address, quint16 port) { return m_server->listen(address, port); }

quint16 HttpServer::serverPort() const { return m_server->serverPort(); }

QString HttpServer::errorString() const { return m_server->errorString(); }

void HttpServer::setAllowedHosts(const QStringList& hosts)
{
    m_allowedHosts.clear();
    for (const QString& host : hosts)
        m_allowedHosts.append(host.toLower());
}

bool HttpServer::isAllowedHost(const QByteArray& hostName) const
{
    if (m_allowedHosts.isEmpty())
        return true;
    return m_allowedHosts.contains(QString::fromLatin1(hostName).toLower());
}

qsizetype HttpServer::bufferedBytes() const
{
    qsizetype total = 0;
    for (const HttpConnection* connection : m_connections)
        total += connection->bufferedBytes();
    return total;
}

void HttpServer::accept(qintptr descriptor)
{
    if (m_connections.size() >= m_maxConnections) {
        // Make room by closing the keep-alive connection idle longest, as a client must
        // expect between requests; without one, every slot is in use and the newcomer waits
        // its turn by reconnecting.
        HttpConnection* idlest = nullptr;
        for (HttpConnection* connection : std::as_const(m_connections)) {
            if (connection->isIdleKeepAlive() && (!idlest || connection->idleSinceMs() < idlest->idleSinceMs()))
                idlest = connection;
        }
        if (!idlest) {
            ::close(int(descriptor));
            return;
        }
        m_connections.removeOne(idlest);
        idlest->close();
    }
    auto* connection = new HttpConnection(int(descriptor), this, m_handler);
    m_connections.append(connection);
    connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.removeOne(connection); });
}
