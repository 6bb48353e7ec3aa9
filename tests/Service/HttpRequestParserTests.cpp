// SPDX-License-Identifier: GPL-3.0-or-later
// The request parser alone, fed bytes whole and one at a time (as a trickling client sends
// them): both must give the same request or the same error status.
#include "Service/HttpRequestParser.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Kind = HttpRequestParser::Result::Kind;

// The first result other than NeedMore, or NeedMore when the bytes run out first.
HttpRequestParser::Result parseWhole(const QByteArray& bytes)
{
    // A fresh parser for each call, so no buffered bytes or failed state carry over from one case
    // to the next.
    HttpRequestParser parser;
    parser.append(bytes);
    return parser.next();
}

// Feeds one byte per append and calls next() after each, returning at the first Request or Error.
// A verdict the parser reaches before the input ends (a 431 on an oversized head, a 505 on the
// request line) therefore comes back from the byte that decided it, with the rest unread.
HttpRequestParser::Result parseByteByByte(const QByteArray& bytes)
{
    HttpRequestParser parser;
    for (const char byte : bytes) {
        parser.append(QByteArrayView(&byte, 1));
        HttpRequestParser::Result result = parser.next();
        if (result.kind != Kind::NeedMore)
            return result;
    }
    // Reached only when every byte was fed and each next() still said NeedMore; no case in the
    // table expects that, so the test's kind check fails for it.
    return {};
}

// One table row: the raw bytes sent and the verdict expected from both ways of feeding them.
struct ParseCase {
    const char* label;
    QByteArray bytes;
    int status; // 0: a request is read
};

// Found by gtest to print a parameter in failure output, so a failing case shows its label instead
// of a dump of the bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }

class HttpRequestParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HttpRequestParsing, GivesTheRequestOrTheStatus)
{
    const ParseCase& c = GetParam();
    // Both parses run for every case before the loop starts, and `how` tags each failure, so the
    // two feeds are checked against one expectation and against each other.
    for (const auto& [how, result] : {std::pair{"whole", parseWhole(c.bytes)}, std::pair{"byte by byte", parseByteByByte(c.bytes)}}) {
        if (c.status == 0) {
            // The status is streamed so a wrong Error verdict shows which status came instead.
            EXPECT_EQ(result.kind, Kind::Request) << how << ": status " << result.status;
        } else {
            EXPECT_EQ(result.kind, Kind::Error) << how;
            EXPECT_EQ(result.status, c.status) << how;
        }
    }
}

// An HTTP/1.1 request line, so every case built on it needs exactly one valid Host to be read.
const QByteArray getLine = "GET /similar?artist=Muse HTTP/1.1\r\n";

// The generator names each test after its label, so labels must stay valid gtest names.
// EndlessHead never sends its blank line yet expects 431, so the head limit must trip while bytes
// are still arriving. EndlessEmptyLines shows that leading empty lines, skipped in
// EmptyLinesBefore, still count toward that limit. BodyTooLarge sends no body, so 413 is judged
// from Content-Length alone.
INSTANTIATE_TEST_SUITE_P(Requests, HttpRequestParsing, ::testing::Values(
    ParseCase{"Plain", getLine + "Host: 127.0.0.1:8642\r\n\r\n", 0},
    ParseCase{"BareLineFeeds", "GET / HTTP/1.1\nHost: localhost\n\n", 0},
    ParseCase{"EmptyLinesBefore", "\r\n\r\n" + getLine + "Host: localhost\r\n\r\n", 0},
    ParseCase{"Http10WithoutHost", "GET / HTTP/1.0\r\n\r\n", 0},
    ParseCase{"HostIpv6", getLine + "Host: [::1]:8642\r\n\r\n", 0},
    ParseCase{"HostIpv6WithoutPort", getLine + "Host: [::1]\r\n\r\n", 0},
    ParseCase{"HostEmptyPort", getLine + "Host: localhost:\r\n\r\n", 0},
    ParseCase{"HostEmpty", getLine + "Host:\r\n\r\n", 0}, // allowed by the grammar; the allow-list refuses it
    ParseCase{"TabAndHighBytesInValue", getLine + "Host: localhost\r\nX-Note: a\tb \xc3\xa9\r\n\r\n", 0},
    ParseCase{"BodyReadPast", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nabcd", 0},
    // HTTP/1.1 needs a Host: RFC 9112 section 3.2.
    ParseCase{"NoHost", getLine + "\r\n", 400},
    ParseCase{"TwoHosts", getLine + "Host: localhost\r\nHost: attacker.example\r\n\r\n", 400},
    ParseCase{"HostTwoPorts", getLine + "Host: localhost:8642:evil\r\n\r\n", 400},
    ParseCase{"HostPortNotDigits", getLine + "Host: localhost:http\r\n\r\n", 400},
    ParseCase{"HostPortTooLarge", getLine + "Host: localhost:65536\r\n\r\n", 400},
    ParseCase{"HostIpv6WithoutBrackets", getLine + "Host: ::1\r\n\r\n", 400},
    ParseCase{"HostIpv6Unclosed", getLine + "Host: [::1\r\n\r\n", 400},
    ParseCase{"HostIpv6NotAnAddress", getLine + "Host: [localhost]\r\n\r\n", 400},
    ParseCase{"HostIpv6TrailingJunk", getLine + "Host: [::1]x\r\n\r\n", 400},
    ParseCase{"HostWithUserInfo", getLine + "Host: user@localhost\r\n\r\n", 400},
    ParseCase{"HostWithSpace", getLine + "Host: local host\r\n\r\n", 400},
    ParseCase{"HostWithPath", getLine + "Host: localhost/evil\r\n\r\n", 400},
    ParseCase{"Http10BadHost", "GET / HTTP/1.0\r\nHost: a:b:c\r\n\r\n", 400},
    ParseCase{"NulInValue", getLine + "Host: localhost\r\nX-Note: a" + QByteArray(1, '\0') + "b\r\n\r\n", 400},
    ParseCase{"NulInHost", getLine + "Host: local" + QByteArray(1, '\0') + "host\r\n\r\n", 400},
    ParseCase{"ControlInValue", getLine + "Host: localhost\r\nX-Note: a\x01z\r\n\r\n", 400},
    ParseCase{"DeleteInValue", getLine + "Host: localhost\r\nX-Note: a\x7fz\r\n\r\n", 400},
    ParseCase{"BareCarriageReturn", "GET / HTTP/1.1\rHost: x\r\n\r\n", 400},
    ParseCase{"ControlInTarget", "GET /a\x01z HTTP/1.1\r\nHost: x\r\n\r\n", 400},
    ParseCase{"MethodNotAToken", "G(T / HTTP/1.1\r\nHost: x\r\n\r\n", 400},
    ParseCase{"TargetNotOriginForm", "GET similar HTTP/1.1\r\nHost: x\r\n\r\n", 400},
    ParseCase{"TwoSpaces", "GET  / HTTP/1.1\r\nHost: x\r\n\r\n", 400},
    ParseCase{"NotHttp", "GET / SPDY/9\r\nHost: x\r\n\r\n", 400},
    ParseCase{"VersionTwoDigits", "GET / HTTP/1.10\r\nHost: x\r\n\r\n", 400},
    ParseCase{"VersionCut", "GET / HTTP/1.\r\nHost: x\r\n\r\n", 400},
    ParseCase{"LowerCaseHttp", "GET / http/1.1\r\nHost: x\r\n\r\n", 400},
    ParseCase{"Http19", "GET / HTTP/1.9\r\nHost: x\r\n\r\n", 505},
    ParseCase{"Http20", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", 505},
    ParseCase{"Http09", "GET / HTTP/0.9\r\nHost: x\r\n\r\n", 505},
    ParseCase{"NoColon", getLine + "Host: x\r\nno colon here\r\n\r\n", 400},
    ParseCase{"SpaceBeforeColon", getLine + "Host : x\r\n\r\n", 400},
    ParseCase{"FoldedLine", getLine + "Host: x\r\nX-Note: a\r\n b\r\n\r\n", 400},
    ParseCase{"ConflictingLengths", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nContent-Length: 20\r\n\r\n", 400},
    ParseCase{"SignedLength", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: +4\r\n\r\nabcd", 400},
    ParseCase{"EndlessLength", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1234567890123456789012\r\n\r\n", 400},
    ParseCase{"Chunked", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
    ParseCase{"BodyTooLarge", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n", 413},
    ParseCase{"HeadTooLarge", getLine + "Host: x\r\nX-Big: " + QByteArray(40 * 1024, 'x') + "\r\n\r\n", 431},
    ParseCase{"EndlessHead", getLine + "Host: x\r\nX-Big: " + QByteArray(40 * 1024, 'x'), 431},
    ParseCase{"EndlessEmptyLines", QByteArray(40 * 1024, '\n'), 431}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HttpRequestParser, ReadsEveryPartOfARequest)
{
    // Expected results of this one request: Host is kept as sent while hostName is lower-cased and
    // loses its port, header names are lower-cased, and the value "  a b \t" is trimmed at both
    // ends to "a b".
    const HttpRequestParser::Result result = parseWhole(
        "GET /similar?artist=Bj%C3%B6rk&format=tagged HTTP/1.1\r\nHost: LocalHost:8642\r\nX-Note:  a b \t\r\n\r\n");
    ASSERT_EQ(result.kind, Kind::Request);
    const HttpServerRequest& request = result.request;
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/similar?artist=Bj%C3%B6rk&format=tagged");
    EXPECT_EQ(request.path, "/similar");
    EXPECT_EQ(request.query, "artist=Bj%C3%B6rk&format=tagged");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.host, "LocalHost:8642");
    EXPECT_EQ(request.hostName, "localhost");
    // Host is header 0 and x-note header 1: headers stay in the order they arrived.
    ASSERT_EQ(request.headers.size(), 2);
    EXPECT_EQ(request.headers[1], (QPair<QByteArray, QByteArray>("x-note", "a b")));

    // For a bracketed IPv6 Host, hostName loses both the brackets and the port.
    const auto v6 = parseWhole("GET / HTTP/1.1\r\nHost: [::1]:8642\r\n\r\n");
    EXPECT_EQ(v6.request.hostName, "::1");
}

// HTTP/1.1 keeps the connection unless Connection says close (matched regardless of case, as
// "Close" shows); HTTP/1.0 closes unless Connection says keep-alive.
TEST(HttpRequestParser, KeepAliveFollowsTheVersionAndTheConnectionHeader)
{
    const struct {
        QByteArray head;
        bool keepAlive;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nHost: x\r\nConnection: Close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        const auto result = parseWhole(c.head);
        // ASSERT stops at the first head not read as a request, since its keepAlive would mean
        // nothing.
        ASSERT_EQ(result.kind, Kind::Request) << c.head.constData();
        EXPECT_EQ(result.request.keepAlive, c.keepAlive) << c.head.constData();
    }
}

TEST(HttpRequestParser, PipelinedRequestsComeOutInOrderWithBodiesSkipped)
{
    HttpRequestParser parser;
    // Two appends before any next(): the parser buffers across appends, and the five body bytes
    // "GET /x" are passed over by their Content-Length, not read as a request.
    parser.append("POST /one HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nGET /x");
    parser.append("GET /two HTTP/1.1\r\nHost: x\r\n\r\nGET /three HTTP/1.0\r\n\r\nGET /fo");
    EXPECT_EQ(parser.next().request.path, "/one") << "the body \"GET /x\" is not a request";
    EXPECT_EQ(parser.next().request.path, "/two");
    EXPECT_EQ(parser.next().request.path, "/three");
    // The tail "GET /fo" is a request cut short, so it waits; its 7 bytes are what stays buffered.
    EXPECT_EQ(parser.next().kind, Kind::NeedMore);
    EXPECT_EQ(parser.bufferedBytes(), 7);
    // The rest of "/four" joins the held bytes into one request.
    parser.append("ur HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(parser.next().request.path, "/four");
    // Once a request and its body are taken, their bytes leave the buffer.
    EXPECT_EQ(parser.bufferedBytes(), 0);

    // A body that has not all arrived holds its request back.
    parser.append("POST /five HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nab");
    // Content-Length is 3 but only "ab" has come, so even a complete head gives NeedMore.
    EXPECT_EQ(parser.next().kind, Kind::NeedMore);
    parser.append("c");
    EXPECT_EQ(parser.next().request.path, "/five");
}

TEST(HttpRequestParser, StaysFailedUntilReset)
{
    HttpRequestParser parser;
    parser.append("GET / HTTP/1.9\r\n");
    // Only the request line has arrived, so the version alone decides the 505 before any header is
    // read.
    EXPECT_EQ(parser.next().status, 505);
    parser.append("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    // Once failed, the parser keeps returning the same error, and bytes appended after it are
    // dropped, as bufferedBytes() shows.
    EXPECT_EQ(parser.next().status, 505) << "nothing after an error is read";
    EXPECT_EQ(parser.bufferedBytes(), 0);
    // reset() is the one way shown here to clear the failure and read again.
    parser.reset();
    parser.append("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(parser.next().kind, Kind::Request);
}

} // namespace
