// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/HttpConnection.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 421: return "Misdirected Request";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
    }
}

constexpr qsizetype readChunk = 16 * 1024; // one recv() on the stack; a request of the service fits many times

} // namespace

HttpConnection::HttpConnection(int descriptor, HttpServer* server, const HttpHandler& handler)
    : QObject(server)
    , m_fd(descriptor)
    , m_server(server)
    , m_handler(handler)
    , m_readable(new QSocketNotifier(descriptor, QSocketNotifier::Read, this))
    , m_writable(new QSocketNotifier(descriptor, QSocketNotifier::Write, this))
    , m_timer(new QTimer(this))
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_writable->setEnabled(false);
    m_timer->setSingleShot(true);
    connect(m_readable, &QSocketNotifier::activated, this, &HttpConnection::onReadable);
    connect(m_writable, &QSocketNotifier::activated, this, &HttpConnection::onWritable);
    connect(m_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    enter(Phase::Request); // the first request, too, has to arrive in time
}

HttpConnection::~HttpConnection() { closeDescriptor(); }

bool HttpConnection::isIdleKeepAlive() const
{
    return m_fd >= 0 && m_phase == Phase::Idle && m_parser.bufferedBytes() == 0 && unsentBytes() == 0;
}

void HttpConnection::deliver(quint64 serial, const HttpServerResponse& response)
{
    if (m_phase != Phase::Busy || serial != m_serial)
        return;
    write(response, m_keepAlive);
    if (!m_keepAlive) {
        finish();
        return;
    }
    enter(m_parser.bufferedBytes() == 0 ? Phase::Idle : Phase::Request);
    if (!m_processing)
        process();
}

// Arms the timer when the phase changes, never when it stays: this is what keeps later
// bytes of a request from extending its deadline.
void HttpConnection::enter(Phase phase)
{
    if (m_fd < 0 || (phase == m_phase && m_timer->isActive()))
        return;
    m_phase = phase;
    switch (phase) {
    case Phase::Idle:
        m_idleSinceMs = QDeadlineTimer::current().deadline();
        m_timer->start(HttpServer::idleTimeoutMs);
        break;
    case Phase::Request: m_timer->start(m_server->requestTimeoutMs()); break;
    case Phase::Busy: m_timer->stop(); break;
    case Phase::Stalled: m_timer->start(HttpServer::idleTimeoutMs); break;
    case Phase::Closing: m_timer->start(lingerMs); break;
    }
    updateNotifiers();
}

// Reading stops while a request is being answered, while answers pile up unsent, and once
// one request's worth of bytes is buffered: what a client sends beyond that waits in the
// kernel, whose buffers are bounded, and not in this process.
bool HttpConnection::wantsInput() const
{
    if (m_fd < 0 || m_peerDone)
        return false;
    if (m_phase == Phase::Closing)
        return true; // read and discard until the client closes, so closing sends no reset
    return (m_phase == Phase::Idle || m_phase == Phase::Request)
        && m_parser.bufferedBytes() < HttpRequestParser::maxHeadBytes + HttpRequestParser::maxBodyBytes + 4;
}

void HttpConnection::updateNotifiers()
{
    if (m_fd < 0)
        return;
    m_readable->setEnabled(wantsInput());
    m_writable->setEnabled(unsentBytes() > 0);
}

void HttpConnection::onReadable()
{
    char chunk[readChunk];
    while (wantsInput()) {
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            if (m_phase != Phase::Closing)
                m_parser.append(QByteArrayView(chunk, got));
            continue;
        }
        if (got == 0) {
            m_peerDone = true; // the client has shut down its side; it may still read
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            drop();
            return;
        }
        break;
    }
    if (m_phase == Phase::Closing) {
        if (m_peerDone)
            drop();
        return;
    }
    if (m_phase == Phase::Idle && m_parser.bufferedBytes() > 0)
        enter(Phase::Request);
    process();
}

void HttpConnection::onWritable()
{
    flush();
    if (m_fd < 0)
        return;
    if (m_phase == Phase::Stalled) {
        if (unsentBytes() <= HttpServer::maxUnsentBytes) {
            enter(m_parser.bufferedBytes() == 0 ? Phase::Idle : Phase::Request);
            process();
        } else if (m_progress) {
            m_timer->start(HttpServer::idleTimeoutMs); // the client reads, slowly
        }
    } else if (m_phase == Phase::Closing && unsentBytes() == 0) {
        ::shutdown(m_fd, SHUT_WR);
    }
    updateNotifiers();
}

void HttpConnection::onTimeout()
{
    switch (m_phase) {
    case Phase::Request:
        fail(408);
        break;
    case Phase::Idle:
    case Phase::Stalled:
    case Phase::Closing:
        drop();
        break;
    case Phase::Busy:
        break;
    }
}

void HttpConnection::process()
{
    m_processing = true;
    while (m_fd >= 0 && (m_phase == Phase::Idle || m_phase == Phase::Request)) {
        if (unsentBytes() > HttpServer::maxUnsentBytes) {
            enter(Phase::Stalled);
            break;
        }
        if (!handleOne())
            break;
    }
    m_processing = false;
    if (m_fd < 0)
        return;
    // A client that has shut down its side gets the answers to its complete requests;
    // once there is none left to answer, the connection closes.
    if (m_peerDone && (m_phase == Phase::Idle || m_phase == Phase::Request))
        finish();
    updateNotifiers();
}

// Takes one complete request from the parser and dispatches it; false when more bytes are needed.
bool HttpConnection::handleOne()
{
    HttpRequestParser::Result result = m_parser.next();
    switch (result.kind) {
    case HttpRequestParser::Result::Kind::NeedMore:
        return false;
    case HttpRequestParser::Result::Kind::Error:
        fail(result.status);
        return false;
    case HttpRequestParser::Result::Kind::Request:
        break;
    }
    const HttpServerRequest& request = result.request;
    if (request.hostSent && !m_server->isAllowedHost(request.hostName)) {
        fail(421);
        return false;
    }
    ++m_serial;
    m_keepAlive = request.keepAlive && m_serial < quint64(maxRequestsPerConnection);
    m_head = request.method == "HEAD";
    enter(Phase::Busy);
    m_handler(request, HttpResponder(this, m_serial));
    return true;
}

// The head and body go out in one buffer, built by appending: one allocation, and one send
// when the kernel takes it all.
void HttpConnection::write(const HttpServerResponse& response, bool keepAlive)
{
    QByteArray out;
    out.reserve(256 + response.contentType.size() + response.body.size());
    out.append("HTTP/1.1 ").append(QByteArray::number(response.status)).append(' ').append(reasonPhrase(response.status));
    out.append("\r\nContent-Type: ").append(response.contentType);
    out.append("\r\nContent-Length: ").append(QByteArray::number(response.body.size())).append("\r\n");
    for (const auto& [name, value] : response.headers)
        out.append(name).append(": ").append(value).append("\r\n");
    out.append(keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n");
    if (!m_head)
        out.append(response.body);
    if (unsentBytes() == 0) {
        m_out = std::move(out);
        m_outSent = 0;
    } else {
        if (m_outSent > 0 && m_outSent * 2 >= m_out.size()) {
            m_out.remove(0, m_outSent);
            m_outSent = 0;
        }
        m_out.append(out);
    }
    flush();
}

// Sends what the kernel takes now; the write notifier brings the rest.
void HttpConnection::flush()
{
    m_progress = false;
    while (m_fd >= 0 && unsentBytes() > 0) {
        const ssize_t sent = ::send(m_fd, m_out.constData() + m_outSent, std::size_t(unsentBytes()), MSG_NOSIGNAL);
        if (sent > 0) {
            m_outSent += sent;
            m_progress = true;
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            drop();
            return;
        }
    }
    if (unsentBytes() == 0) {
        m_out.clear();
        m_outSent = 0;
    }
    updateNotifiers();
}

void HttpConnection::fail(int status)
{
    m_head = false;
    write(HttpServerResponse::text(status, reasonPhrase(status) + '\n'), false);
    finish();
}

// No more requests are read; the answers already written still go out.
void HttpConnection::finish()
{
    if (m_fd < 0)
        return;
    m_parser.reset();
    enter(Phase::Closing);
    if (unsentBytes() == 0)
        ::shutdown(m_fd, SHUT_WR);
    if (m_peerDone && unsentBytes() == 0)
        drop();
}

void HttpConnection::closeDescriptor()
{
    if (m_fd < 0)
        return;
    m_readable->setEnabled(false);
    m_writable->setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
}

void HttpConnection::drop()
{
    closeDescriptor();
    m_timer->stop();
    m_parser.reset();
    m_out.clear();
    m_outSent = 0;
    deleteLater();
}
