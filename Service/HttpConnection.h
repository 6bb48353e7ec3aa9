// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Service/HttpRequestParser.h"
#include "Service/HttpServer.h"

#include <QByteArray>
#include <QObject>

class QSocketNotifier;
class QTimer;

// One client connection of HttpServer on a non-blocking socket: reads requests while it may,
// hands them to the handler one at a time and writes the answers in order. The server owns
// it; it deletes itself (deleteLater) once its socket is closed.
class HttpConnection : public QObject {
public:
    // The linger after the last answer: how long the client may take to close.
    static constexpr int lingerMs = 2000;
    // A connection is closed after this many requests ("Connection: close" on the last
    // answer), so no client keeps one connection, and the slot it holds, for ever.
    static constexpr int maxRequestsPerConnection = 1000;

    HttpConnection(int descriptor, HttpServer* server, const HttpHandler& handler);
    ~HttpConnection() override;

    qsizetype bufferedBytes() const { return m_parser.bufferedBytes() + unsentBytes(); }

    // Between requests with every answer sent: it may be closed to make room for another
    // client without cutting a request or an answer short.
    bool isIdleKeepAlive() const;
    // When it last became idle, on the monotonic clock (ms).
    qint64 idleSinceMs() const { return m_idleSinceMs; }
    // Closes the socket now; the object goes on the next turn of the event loop.
    void close() { drop(); }

    void deliver(quint64 serial, const HttpServerResponse& response);

private:
    // What the connection is doing, and so what its one timer means:
    //   Idle     waiting for the first byte of the next request (idle time-out)
    //   Request  a request is arriving; it must be complete by the deadline set on entry
    //   Busy     the handler has a request; no time-out here (the handler bounds its own work)
    //   Stalled  answers wait for a client that does not read; dropped if none leaves in time
    //   Closing  the last answer is going out; then the socket is shut down and closed
    enum class Phase { Idle, Request, Busy, Stalled, Closing };

    void enter(Phase phase);
    qsizetype unsentBytes() const { return m_out.size() - m_outSent; }
    bool wantsInput() const;
    void updateNotifiers();
    void onReadable();
    void onWritable();
    void onTimeout();
    void process();
    bool handleOne();
    void write(const HttpServerResponse& response, bool keepAlive);
    void flush();
    void fail(int status);
    void finish();
    void closeDescriptor();
    void drop();

    int m_fd;
    HttpServer* m_server;
    HttpHandler m_handler;
    QSocketNotifier* m_readable;
    QSocketNotifier* m_writable;
    QTimer* m_timer;
    Phase m_phase = Phase::Busy; // replaced in the constructor
    HttpRequestParser m_parser;
    QByteArray m_out;
    qsizetype m_outSent = 0;
    quint64 m_serial = 0; // requests handed to the handler so far
    qint64 m_idleSinceMs = 0;
    bool m_keepAlive = true;
    bool m_head = false;
    bool m_processing = false;
    bool m_peerDone = false;
    bool m_progress = false;
};
