// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/HttpRequestParser.h"

#include <arpa/inet.h>

#include <algorithm>

namespace {

// Content-Length digits; more than this many would overflow and is far beyond any limit.
constexpr qsizetype maxLengthDigits = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Control characters: what no field value or target may hold (HTAB aside, allowed in values).
bool isControl(char c) { return uchar(c) < 0x20 || uchar(c) == 0x7f; }

bool isDigits(QByteArrayView text, qsizetype maxDigits)
{
    return !text.isEmpty() && text.size() <= maxDigits && std::all_of(text.begin(), text.end(), isDigit);
}

// Space and HTAB, the only blanks around a field value.
QByteArrayView withoutBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// RFC 3986 reg-name: unreserved, sub-delims and whole percent escapes. Empty is allowed there
// (a Host value may be empty); the allow-list decides whether an empty name is answered.
bool isRegisteredName(QByteArrayView name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (isAlpha(c) || isDigit(c) || QByteArrayView("-._~!$&'()*+,;=").contains(c))
            continue;
        if (c == '%' && i + 2 < name.size() && isHexDigit(name[i + 1]) && isHexDigit(name[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

} // namespace

bool HttpRequestParser::isToken(QByteArrayView text)
{
    // RFC 9110 tchar: letters, digits and these marks.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return isAlpha(c) || isDigit(c) || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
    });
}

std::optional<QByteArray> HttpRequestParser::hostNameOf(QByteArrayView value)
{
    QByteArrayView host = value;
    QByteArrayView port;
    bool hasPort = false;
    if (value.startsWith('[')) {
        const qsizetype close = value.indexOf(']');
        if (close < 0)
            return std::nullopt;
        host = value.sliced(1, close - 1);
        const QByteArrayView rest = value.sliced(close + 1);
        if (!rest.isEmpty()) {
            if (rest.front() != ':')
                return std::nullopt;
            hasPort = true;
            port = rest.sliced(1);
        }
        // Only an IPv6 address; zone identifiers and future address forms name nothing here.
        in6_addr address{};
        const QByteArray text = host.toByteArray();
        if (host.isEmpty() || ::inet_pton(AF_INET6, text.constData(), &address) != 1)
            return std::nullopt;
    } else {
        const qsizetype colon = value.indexOf(':');
        if (colon >= 0) {
            host = value.first(colon);
            hasPort = true;
            port = value.sliced(colon + 1); // a second colon fails the digits check below
        }
        if (!isRegisteredName(host)) // IPv4 addresses are registered names by this grammar
            return std::nullopt;
    }
    // "host:" is allowed by the grammar (an empty port means the default one).
    if (hasPort && !port.isEmpty() && (!isDigits(port, 5) || port.toByteArray().toInt() > 65535))
        return std::nullopt;
    return host.toByteArray().toLower();
}

void HttpRequestParser::append(QByteArrayView bytes)
{
    if (!failed())
        m_buffer.append(bytes);
}

void HttpRequestParser::reset()
{
    m_buffer.clear();
    m_failedStatus = 0;
    startRequest();
}

void HttpRequestParser::startRequest()
{
    m_scanned = 0;
    m_searched = 0;
    m_headDone = false;
    m_bodyBytes = 0;
    m_contentLength.reset();
    m_connectionTokens.clear();
    m_request = HttpServerRequest();
}

HttpRequestParser::Result HttpRequestParser::fail(int status)
{
    m_failedStatus = status;
    m_buffer.clear();
    Result result;
    result.kind = Result::Kind::Error;
    result.status = status;
    return result;
}

HttpRequestParser::Result HttpRequestParser::next()
{
    if (failed())
        return fail(m_failedStatus);
    // Only the lines not yet read are looked at: a head that trickles in is scanned once.
    while (!m_headDone) {
        const qsizetype newline = m_buffer.indexOf('\n', qMax(m_scanned, m_searched));
        if (newline < 0) {
            if (m_buffer.size() > maxHeadBytes)
                return fail(431);
            m_searched = m_buffer.size();
            return {};
        }
        if (newline + 1 > maxHeadBytes)
            return fail(431);
        QByteArrayView line = QByteArrayView(m_buffer).sliced(m_scanned, newline - m_scanned);
        if (line.endsWith('\r'))
            line.chop(1);
        m_scanned = newline + 1;
        if (line.contains('\r'))
            return fail(400); // a bare CR inside a line
        int status = 0;
        if (m_request.method.isEmpty()) {
            if (line.isEmpty())
                continue; // empty lines before a request line are ignored
            status = takeRequestLine(line);
        } else if (line.isEmpty()) {
            status = finishHead();
        } else {
            status = takeHeaderLine(line);
        }
        if (status != 0)
            return fail(status);
    }
    const qsizetype total = m_scanned + m_bodyBytes;
    if (m_buffer.size() < total)
        return {};
    Result result;
    result.kind = Result::Kind::Request;
    result.request = std::move(m_request);
    m_buffer.remove(0, total);
    startRequest();
    return result;
}

int HttpRequestParser::takeRequestLine(QByteArrayView line)
{
    const QList<QByteArrayView> parts = [&] {
        QList<QByteArrayView> split;
        for (qsizetype at = 0;;) {
            const qsizetype space = line.indexOf(' ', at);
            split.append(line.sliced(at, (space < 0 ? line.size() : space) - at));
            if (space < 0)
                return split;
            at = space + 1;
        }
    }();
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/')
        || std::any_of(parts[1].begin(), parts[1].end(), isControl))
        return 400;
    const QByteArrayView version = parts[2];
    // HTTP-version = "HTTP/" DIGIT "." DIGIT; a well-formed one this server does not speak is 505.
    if (version.size() != 8 || !version.startsWith("HTTP/") || !isDigit(version[5]) || version[6] != '.' || !isDigit(version[7]))
        return 400;
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return 505;
    m_request.method = parts[0].toByteArray();
    m_request.target = parts[1].toByteArray();
    const qsizetype question = m_request.target.indexOf('?');
    m_request.path = question < 0 ? m_request.target : m_request.target.left(question);
    m_request.query = question < 0 ? QByteArray() : m_request.target.mid(question + 1);
    m_request.version = version.toByteArray();
    return 0;
}

int HttpRequestParser::takeHeaderLine(QByteArrayView line)
{
    const qsizetype colon = line.indexOf(':');
    // A name that is not a token covers a missing name, blanks before the colon and a folded
    // continuation line (which starts with a blank).
    if (colon <= 0 || !isToken(line.first(colon)))
        return 400;
    const QByteArrayView value = withoutBlanks(line.sliced(colon + 1));
    if (std::any_of(value.begin(), value.end(), [](char c) { return isControl(c) && c != '\t'; }))
        return 400;
    const QByteArray name = line.first(colon).toByteArray().toLower();
    if (name == "host") {
        if (m_request.hostSent)
            return 400;
        const std::optional<QByteArray> hostName = hostNameOf(value);
        if (!hostName)
            return 400;
        m_request.hostSent = true;
        m_request.host = value.toByteArray();
        m_request.hostName = *hostName;
    } else if (name == "connection") {
        m_connectionTokens += value.toByteArray().toLower() + ',';
    } else if (name == "content-length") {
        // Two different lengths leave the end of the request unknown.
        if (!isDigits(value, maxLengthDigits) || (m_contentLength && *m_contentLength != value))
            return 400;
        m_contentLength = value.toByteArray();
    } else if (name == "transfer-encoding") {
        return 501;
    } else if (name == "accept-language") {
        if (!m_request.acceptLanguage.isEmpty())
            m_request.acceptLanguage += ',';
        m_request.acceptLanguage += value.toByteArray();
    }
    m_request.headers.append({name, value.toByteArray()});
    return 0;
}

int HttpRequestParser::finishHead()
{
    // RFC 9112 section 3.2: an HTTP/1.1 request without Host is answered 400.
    if (!m_request.hostSent && m_request.version == "HTTP/1.1")
        return 400;
    const qint64 bodyBytes = m_contentLength ? m_contentLength->toLongLong() : 0;
    if (bodyBytes > maxBodyBytes)
        return 413;
    m_bodyBytes = qsizetype(bodyBytes);
    m_request.keepAlive = m_request.version == "HTTP/1.0" ? m_connectionTokens.contains("keep-alive")
                                                          : !m_connectionTokens.contains("close");
    m_headDone = true;
    return 0;
}
