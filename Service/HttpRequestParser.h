// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <optional>

// One request as it came off the wire; path and query are still percent-encoded.
struct HttpServerRequest {
    QByteArray method;
    QByteArray target;
    QByteArray path;
    QByteArray query;
    QByteArray version;   // "HTTP/1.0" or "HTTP/1.1"
    QByteArray host;      // the Host value as sent ("localhost:8642", "[::1]"); empty when none was sent
    QByteArray hostName;  // its host alone, lower-cased, without port or brackets ("localhost", "::1")
    bool hostSent = false;
    QByteArray acceptLanguage; // the Accept-Language headers, several joined by commas
    bool keepAlive = true; // what the client asked for: HTTP/1.1 unless "close", HTTP/1.0 only with "keep-alive"
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased, values without surrounding blanks
};

// Reads HTTP/1.x requests from the bytes of one connection, as they arrive: append() what
// came in, then call next() until it stops giving requests. A request's body (at most
// maxBodyBytes, by Content-Length) is read past, not kept: no handler of the service reads one.
//
// What it holds to (RFC 9112 and 9110), each breach answered with the status next() gives:
//  - request line "METHOD SP /origin-form SP HTTP/d.d": a token method, a target that starts
//    with "/" and holds no control character; another form of line is 400, a well-formed
//    version other than 1.0 and 1.1 is 505;
//  - header lines "token: value" with no blank before the colon and no folded continuation;
//    a control character other than HTAB in a value is 400;
//  - HTTP/1.1 needs exactly one Host, whose value is host[:port] (a registered name, an IPv4
//    address or an IPv6 address in brackets; port digits up to 65535): 400 otherwise.
//    HTTP/1.0 predates Host and may omit it; when it sends one, the same rules apply;
//  - Content-Length digits only, repeated only with the same value (400); Transfer-Encoding
//    is not supported (501); a head over maxHeadBytes is 431, a body over maxBodyBytes 413.
// Lines may end in CRLF or a bare LF; empty lines before a request line are skipped. Once an
// error is given the parser stays failed: the connection is to be closed after answering it.
class HttpRequestParser {
public:
    static constexpr qsizetype maxHeadBytes = 32 * 1024; // the service's requests fit in a few hundred bytes; browsers send under 8 KiB
    static constexpr qsizetype maxBodyBytes = 64 * 1024; // bodies are read past and dropped, so this only bounds how long that takes

    struct Result {
        enum class Kind { NeedMore, Request, Error };
        Kind kind = Kind::NeedMore;
        HttpServerRequest request; // for Request
        int status = 0;            // for Error: the status to answer with
    };

    void append(QByteArrayView bytes);
    // Takes the next complete request off the bytes appended so far, or says why it cannot.
    Result next();
    // Forgets everything buffered and any error: the state of a new connection.
    void reset();

    // Bytes appended and not yet taken by a request.
    qsizetype bufferedBytes() const { return m_buffer.size(); }
    bool failed() const { return m_failedStatus != 0; }

    // The syntax checks, also usable alone.
    static bool isToken(QByteArrayView text);
    // The host of a Host value, lower-cased and without port or brackets; nothing when the
    // value is not host[:port].
    static std::optional<QByteArray> hostNameOf(QByteArrayView value);

private:
    Result fail(int status);
    // Reads one line of the head; 0 when it is fine, else the status to fail with.
    int takeRequestLine(QByteArrayView line);
    int takeHeaderLine(QByteArrayView line);
    int finishHead();
    void startRequest();

    QByteArray m_buffer;
    qsizetype m_scanned = 0;  // lines before this offset have been read into m_request
    qsizetype m_searched = 0; // no line ends before this offset past m_scanned
    bool m_headDone = false;
    qsizetype m_bodyBytes = 0;
    std::optional<QByteArray> m_contentLength;
    QByteArray m_connectionTokens;
    HttpServerRequest m_request;
    int m_failedStatus = 0;
};
