// SPDX-License-Identifier: GPL-3.0-or-later
// The service's endpoints over real sockets, with the offline catalog as the only provider.
#include "ServiceTestSupport.h"

#include "Service/CatalogProvider.h"
#include "Service/ProviderRegistry.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <memory>

#include <QImage>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// Fixture for every endpoint test below: Google Test builds a new one for each test, so each test
// talks to its own service running only the catalog provider.
class CatalogService : public ::testing::Test {
protected:
    // The service is started before the test body runs, so every test can send requests at once;
    // the string picks the provider the service uses.
    void SetUp() override { fixture.start(QStringLiteral("catalog")); }
    // Each test reaches the running service through this: similar() and base() for requests,
    // manager for httpGet, service for the port, config for the limits it was started with.
    ServiceFixture fixture;
};

// Keeps the records' order, so indexOf and contains below can find an artist by name and its
// position.
QStringList names(const QList<TaggedRecord>& records)
{
    QStringList list;
    for (const TaggedRecord& record : records)
        list.append(record.name);
    return list;
}

} // namespace

// Checks the similar-artists answer against the catalog entry it comes from: status, content type,
// record count, first record, one popularity value, order, and that the asked name is not
// repeated.
TEST_F(CatalogService, AnswersACatalogArtistInTheTaggedFormatTheAppReads)
{
    const HttpResult result = fixture.similar(QStringLiteral("Radiohead"));
    ASSERT_EQ(result.status, 200);
    // Compared byte for byte, so any change in spelling or spacing of the header fails.
    EXPECT_EQ(result.contentType, "text/xml; charset=utf-8");
    EXPECT_TRUE(isWellFormedAnswer(result.body, QStringLiteral("Radiohead"))) << result.body.constData();

    // The parsed list leaves out the first record, which names the asked artist; an answer with
    // one record parses to an empty list, as the unknown-artist test below shows.
    const QList<TaggedRecord> records = parseTaggedAnswer(result.body);
    // A second catalog built in the test from the same data gives the numbers the answer must
    // match.
    const CatalogProvider catalog;
    const CatalogProvider::Entry* entry = catalog.find(QStringLiteral("Radiohead"));
    ASSERT_NE(entry, nullptr);
    // Equal counts mean the service passes on every similar artist in the entry and adds none.
    ASSERT_EQ(records.size(), entry->similar.size());
    // The first similar record has the highest rating, 95, since the loop below requires ratings
    // that never increase down the list.
    EXPECT_EQ(records.first(), (TaggedRecord{QStringLiteral("Thom Yorke"), 95, 50}));
    EXPECT_EQ(records[names(records).indexOf(QStringLiteral("Muse"))], (TaggedRecord{QStringLiteral("Muse"), 82, 86}))
        << "a similar artist with its own catalog entry carries its popularity";
    // Starts at 1 so each record is compared with the one before it; equal ratings pass.
    for (qsizetype i = 1; i < records.size(); ++i)
        EXPECT_GE(records[i - 1].rating, records[i].rating) << "most similar first";
    EXPECT_FALSE(names(records).contains(QStringLiteral("Radiohead"))) << "the asked artist is only the first record";
}

// Three spellings must give exactly the records of the reference spelling, so lookup ignores case,
// runs of spaces and a leading "The".
TEST_F(CatalogService, FindsNamesRegardlessOfCaseSpacingAndLeadingArticle)
{
    // Reference answer; ASSERT_FALSE stops the test if it is empty, as an empty list would make
    // every comparison below pass trivially.
    const QList<TaggedRecord> expected = parseTaggedAnswer(fixture.similar(QStringLiteral("The Beatles")).body);
    ASSERT_FALSE(expected.isEmpty());
    for (const QString& variant : {QStringLiteral("the beatles"), QStringLiteral("  THE   Beatles "), QStringLiteral("Beatles")}) {
        const HttpResult result = fixture.similar(variant);
        EXPECT_EQ(parseTaggedAnswer(result.body), expected) << qPrintable(variant);
        // The answer echoes the name as sent after whitespace is collapsed, not the catalog's
        // spelling: "  THE   Beatles " is expected back as "THE Beatles".
        EXPECT_TRUE(isWellFormedAnswer(result.body, variant.simplified())) << qPrintable(variant);
    }
}

// A name outside ASCII must go out in the query and come back in the body as UTF-8, in the asked
// artist's record and in similar names.
TEST_F(CatalogService, SendsNonAsciiNamesAsUtf8BothWays)
{
    const HttpResult result = fixture.similar(QStringLiteral("Björk"));
    ASSERT_EQ(result.status, 200);
    // Matched on raw bytes, so the body must hold the name in UTF-8 unescaped; the asked artist's
    // record carries a rating of 100.
    EXPECT_TRUE(result.body.contains("<r><a>Björk</a><c>100</c>"));
    const QStringList similar = names(parseTaggedAnswer(result.body));
    EXPECT_TRUE(similar.contains(QStringLiteral("Sigur Rós"))) << qPrintable(similar.join(u", "));
    EXPECT_TRUE(similar.contains(QStringLiteral("Róisín Murphy")));
}

// An unknown artist is not an error: status 200, a well-formed answer, exactly one record (the
// asked name) and so nothing similar.
TEST_F(CatalogService, AnUnknownArtistGetsOnlyItsOwnRecord)
{
    const HttpResult result = fixture.similar(QStringLiteral("Nobody Has Heard Of Us"));
    EXPECT_EQ(result.status, 200);
    EXPECT_TRUE(isWellFormedAnswer(result.body, QStringLiteral("Nobody Has Heard Of Us")));
    EXPECT_EQ(result.body.count("<r>"), 1);
    EXPECT_TRUE(parseTaggedAnswer(result.body).isEmpty()) << "the app shows \"No Similar Artists Found\"";
}

// One query case: the target goes after the service's base address, and the remaining fields say
// what answer to expect.
struct QueryCase {
    const char* label;
    QByteArray target;
    // Either 400 or 200 in the cases below; any other value takes the else branch and is checked
    // only for carrying no records.
    int status;
    const char* artist; // the first record's name when the answer is 200
    // Whether at least one similar record must follow the asked artist's record.
    bool found;
};

// Google Test prints a parameter with PrintTo in test names and failure messages; printing the
// label keeps a 10 KiB target out of the output.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.label; }

// Joins the catalog fixture with the query cases, so each case gets a freshly started service.
class BadQuery : public CatalogService, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(BadQuery, GetsAWellFormedAnswerOrA400AndTheServiceGoesOn)
{
    // Bound by reference to the parameter Google Test keeps for the whole test.
    const QueryCase& c = GetParam();
    const HttpResult result = httpGet(fixture.manager, fixture.base() + QString::fromLatin1(c.target));
    // Without an answer at all, status and body would say nothing, so the test stops here.
    ASSERT_TRUE(result.answered);
    EXPECT_EQ(result.status, c.status);
    if (c.status == 200) {
        // left(300) keeps the failure output short for long targets such as the 10 KiB name.
        EXPECT_TRUE(isWellFormedAnswer(result.body, QString::fromUtf8(c.artist))) << result.body.left(300).constData();
        // Compares presence of similar records with found: LonePercent answers 200 yet expects
        // none.
        EXPECT_EQ(!parseTaggedAnswer(result.body).isEmpty(), c.found);
    } else {
        // A rejected query answers without any record.
        EXPECT_FALSE(result.body.contains("<r>"));
    }
    // Every case, rejected or not, must leave the same service answering a normal request.
    EXPECT_EQ(fixture.similar(QStringLiteral("Radiohead")).status, 200) << "still answering";
}

// Worked cases: "%20%20+" decodes to three spaces and is refused; "%25" decodes to "%", a usable
// name with no similars; with two artist parameters the first, Muse, is answered; "%26amp%3B"
// arrives as literal "&amp;", treated as text and not as an entity; a missing format answers
// tagged while format=json is refused. The lambda names each test by its label.
INSTANTIATE_TEST_SUITE_P(Queries, BadQuery, ::testing::Values(
    QueryCase{"NoQuery", "/similar", 400, "", false},
    QueryCase{"EmptyQuery", "/similar?", 400, "", false},
    QueryCase{"EmptyArtist", "/similar?artist=&format=tagged", 400, "", false},
    QueryCase{"OnlySpaces", "/similar?artist=%20%20+", 400, "", false},
    QueryCase{"TenKilobytes", "/similar?artist=" + QByteArray(10 * 1024, 'a') + "&format=tagged", 400, "", false},
    QueryCase{"InvalidUtf8", "/similar?artist=%FF%FEabc", 400, "", false},
    QueryCase{"TruncatedUtf8", "/similar?artist=Bj%C3", 400, "", false},
    QueryCase{"Nul", "/similar?artist=%00", 400, "", false},
    QueryCase{"NulInside", "/similar?artist=Radio%00head", 400, "", false},
    QueryCase{"ControlCharacter", "/similar?artist=Radio%07head", 400, "", false},
    QueryCase{"ScriptTagEncoded", "/similar?artist=%3Cscript%3Ealert(1)%3C%2Fscript%3E", 400, "", false},
    QueryCase{"ScriptTagRaw", "/similar?artist=<script>", 400, "", false},
    QueryCase{"OtherFormat", "/similar?artist=Radiohead&format=json", 400, "", false},
    QueryCase{"LonePercent", "/similar?artist=%25", 200, "%", false},
    QueryCase{"OutsideTheBasicPlane", "/similar?artist=%F0%A0%AE%B7%E7%94%B0", 200, "\U00020BB7\u7530", false},
    QueryCase{"Emoji", "/similar?artist=Bj%C3%B6rk%20%F0%9F%8E%B5", 200, "Bj\u00f6rk \U0001F3B5", false},
    QueryCase{"EncodedSurrogate", "/similar?artist=%ED%A0%80x", 400, "", false},
    QueryCase{"NonCharacter", "/similar?artist=%EF%BF%BE", 400, "", false},
    QueryCase{"NoFormat", "/similar?artist=Radiohead", 200, "Radiohead", true},
    QueryCase{"RepeatedArtist", "/similar?format=tagged&artist=Muse&artist=Radiohead", 200, "Muse", true},
    QueryCase{"PlusAsSpace", "/similar?artist=Simon+%26+Garfunkel&format=tagged", 200, "Simon & Garfunkel", true},
    QueryCase{"EncodedSlash", "/similar?artist=AC%2FDC&format=tagged", 200, "AC/DC", true},
    QueryCase{"EntityText", "/similar?artist=Tom%20%26amp%3B%20Jerry", 200, "Tom &amp; Jerry", false},
    QueryCase{"ExtraParameters", "/similar?x=1&&artist=Radiohead&y", 200, "Radiohead", true}),
    [](const auto& info) { return std::string(info.param.label); });

// One raw exchange: bytes written to the socket as they are, bypassing any client encoding, and
// the start of the status line the service must send back.
struct RawCase {
    const char* label;
    QByteArray request;
    // Matched with startsWith, so only version and code are checked, not the reason phrase.
    QByteArray statusLine;
};

// Prints only the label, keeping 40 KiB headers and control bytes out of the output.
void PrintTo(const RawCase& c, std::ostream* os) { *os << c.label; }

// Same fixture as the query cases, so each raw request meets a fresh service.
class RawRequest : public CatalogService, public ::testing::WithParamInterface<RawCase> {};

TEST_P(RawRequest, GetsTheRightStatus)
{
    // Sends the whole request to the service's port and returns every byte that came back.
    const QByteArray answer = rawExchange(fixture.service->port(), GetParam().request);
    EXPECT_TRUE(answer.startsWith(GetParam().statusLine)) << answer.left(200).constData();
    // A malformed request must not stop the service from answering the next client.
    EXPECT_EQ(fixture.similar(QStringLiteral("Muse")).status, 200) << "still answering";
}

// Notable cases: two equal Content-Length headers pass and reach the method check (405) while
// differing ones are refused (400); an HTTP/1.0 request without Host is answered; bare line feeds
// are accepted but a bare carriage return is not; a Host with the name localhost or a loopback
// address is accepted whatever its port, while another name gets 421 even with port 8642.
INSTANTIATE_TEST_SUITE_P(Requests, RawRequest, ::testing::Values(
    RawCase{"UnknownPath", "GET /nothing/here HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n", "HTTP/1.1 404"},
    RawCase{"Root", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404"},
    RawCase{"CoverOutsideFolder", "GET /covers/..%2F..%2FCMakeLists.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404"},
    RawCase{"UnknownCover", "GET /covers/none.png HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404"},
    RawCase{"Post", "POST /similar?artist=Muse HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\nConnection: close\r\n\r\nabcd", "HTTP/1.1 405"},
    RawCase{"Garbage", "\x01\x02 hello\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"NotHttp", "GET /similar?artist=Muse SPDY/9\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"BadHeader", "GET /version.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nno colon here\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"HugeHeader", "GET /version.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + QByteArray(40 * 1024, 'x') + "\r\n\r\n", "HTTP/1.1 431"},
    RawCase{"EndlessHeader", "GET /version.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + QByteArray(40 * 1024, 'x'), "HTTP/1.1 431"},
    RawCase{"Chunked", "POST /similar HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501"},
    RawCase{"HugeBody", "POST /similar HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 999999999\r\n\r\n", "HTTP/1.1 413"},
    RawCase{"Http10", "GET /version.txt HTTP/1.0\r\n\r\n", "HTTP/1.1 200"}, // HTTP/1.0 predates Host
    RawCase{"NoHost", "GET /version.txt HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"NulInHeaderValue", "GET /version.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Note: a" + QByteArray(1, '\0') + "b\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"Http19", "GET /version.txt HTTP/1.9\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 505"},
    RawCase{"HostWithTwoPorts", "GET /version.txt HTTP/1.1\r\nHost: localhost:8642:evil\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"BareLineFeeds", "GET /version.txt HTTP/1.1\nHost: 127.0.0.1\nConnection: close\n\n", "HTTP/1.1 200"},
    RawCase{"BareCarriageReturn", "GET /version.txt HTTP/1.1\rHost: x\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"BrokenEscapeInQuery", "GET /similar?artist=%G1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"TruncatedEscapeInQuery", "GET /similar?artist=AC%2 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"BrokenEscapeInName", "GET /similar?art%ZZist=Muse HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"BrokenEscapeInPath", "GET /covers/%G1.png HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"ConflictingLengths", "POST /similar HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nContent-Length: 20\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"SignedLength", "POST /similar HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: +4\r\n\r\nabcd", "HTTP/1.1 400"},
    RawCase{"RepeatedLength", "POST /similar HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 4\r\nContent-Length: 4\r\nConnection: close\r\n\r\nabcd", "HTTP/1.1 405"},
    RawCase{"SpaceBeforeColon", "GET /version.txt HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"OtherHost", "GET /version.txt HTTP/1.1\r\nHost: attacker.example\r\n\r\n", "HTTP/1.1 421"},
    RawCase{"OtherHostWithOurPort", "GET /version.txt HTTP/1.1\r\nHost: rebound.example:8642\r\n\r\n", "HTTP/1.1 421"},
    RawCase{"TwoHosts", "GET /version.txt HTTP/1.1\r\nHost: localhost\r\nHost: attacker.example\r\n\r\n", "HTTP/1.1 400"},
    RawCase{"Localhost", "GET /version.txt HTTP/1.1\r\nHost: LOCALHOST:8642\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"},
    RawCase{"LoopbackAddress", "GET /version.txt HTTP/1.1\r\nHost: 127.0.0.1:8642\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"},
    RawCase{"LoopbackV6", "GET /version.txt HTTP/1.1\r\nHost: [::1]:8642\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"}),
    [](const auto& info) { return std::string(info.param.label); });

// Three requests written at once must come back as three answers in the order sent, the HEAD one
// without a body.
TEST_F(CatalogService, AnswersPipelinedRequestsInOrderOnOneConnection)
{
    // Only the last request asks to close, so the first two must be answered on the same kept-open
    // connection.
    const QByteArray answer = rawExchange(fixture.service->port(),
        "GET /similar?artist=Muse&format=tagged HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
        "HEAD /similar?artist=Nobody HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
        "GET /version.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // Each search starts where the previous one matched, so a later index proves a later position;
    // a missing part gives -1 and fails the ordering check.
    const qsizetype muse = answer.indexOf("<r><a>Muse</a>");
    const qsizetype head = answer.indexOf("HTTP/1.1 200", muse);
    // The version body starts with the version string followed by "|", joined here as adjacent
    // literals.
    const qsizetype version = answer.indexOf(CORVALE_SERVICE_VERSION "|", head);
    EXPECT_EQ(answer.count("HTTP/1.1 200 OK"), 3) << answer.constData();
    // muse > 0 also holds only if a status line precedes the first body.
    EXPECT_TRUE(muse > 0 && head > muse && version > head) << answer.constData();
    EXPECT_FALSE(answer.contains("<a>Nobody</a>")) << "a HEAD answer has no body";
}

// The picks list must parse with libplist and hold at least four dictionaries whose text fields
// are filled and whose cover addresses serve decodable images.
TEST_F(CatalogService, PicksListIsAPropertyListWhoseCoversAreServed)
{
    const HttpResult result = httpGet(fixture.manager, fixture.base() + QStringLiteral("/picks.plist"));
    ASSERT_EQ(result.status, 200);
    plist_t root = nullptr;
    // root stays null if parsing fails, which the next assertion relies on.
    plist_from_xml(result.body.constData(), uint32_t(result.body.size()), &root);
    ASSERT_NE(root, nullptr) << "libplist reads the list";
    // plist_free releases the parsed tree on every exit, including the early returns of failed
    // ASSERTs.
    const std::unique_ptr<void, decltype(&plist_free)> owner(root, &plist_free);
    const plist_t artists = plist_dict_get_item(root, "Artists");
    ASSERT_TRUE(artists && plist_get_node_type(artists) == PLIST_ARRAY);
    ASSERT_GE(plist_array_get_size(artists), 4u);
    // Gives an empty string for a missing key or a non-string node, so the isEmpty checks below
    // catch both.
    auto text = [](plist_t pick, const char* key) {
        const plist_t node = plist_dict_get_item(pick, key);
        if (!node || plist_get_node_type(node) != PLIST_STRING)
            return QString();
        uint64_t length = 0;
        // The pointer refers into the node and comes with its length, so it is read with that
        // length and not as a terminated string.
        const char* value = plist_get_string_ptr(node, &length);
        return QString::fromUtf8(value, qsizetype(length));
    };
    QStringList artistNames;
    for (uint32_t i = 0; i < plist_array_get_size(artists); ++i) {
        const plist_t pick = plist_array_get_item(artists, i);
        ASSERT_EQ(plist_get_node_type(pick), PLIST_DICT);
        artistNames.append(text(pick, "Artist"));
        EXPECT_FALSE(text(pick, "Album").isEmpty());
        EXPECT_FALSE(text(pick, "Description").isEmpty());
        const QString image = text(pick, "Image");
        // Cover addresses are absolute and under this service's base address.
        EXPECT_TRUE(image.startsWith(fixture.base() + QStringLiteral("/covers/"))) << qPrintable(image);
        const HttpResult cover = httpGet(fixture.manager, image);
        EXPECT_EQ(cover.status, 200) << qPrintable(image);
        // QImage gives a null image when the bytes do not decode as an image.
        EXPECT_FALSE(QImage::fromData(cover.body).isNull()) << qPrintable(image);
    }
    // The name holds "&", which must be escaped in the XML and come back unchanged through
    // libplist.
    EXPECT_TRUE(artistNames.contains(QStringLiteral("Simon & Garfunkel"))) << "escaped on the way out, read back intact";
    EXPECT_TRUE(artistNames.contains(QStringLiteral("Björk")));
}

// The picks list must build cover addresses from the service's own base address, even when the
// client's Host header names a different port.
TEST_F(CatalogService, CoverAddressesNameTheServiceNeverTheHostTheClientSent)
{
    // Both hosts name loopback and so pass the Host check, but with ports that are not the
    // service's.
    for (const QByteArray& host : {QByteArray("localhost:9999"), QByteArray("127.0.0.1:1")}) {
        const QByteArray answer = rawExchange(fixture.service->port(),
            "GET /picks.plist HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(answer.contains("<string>" + fixture.base().toUtf8() + "/covers/")) << answer.constData();
        // The Host value with its port must not appear anywhere in the answer, headers included.
        EXPECT_FALSE(answer.contains(host)) << host.constData();
    }
}

// Both the tagged answer and the picks list must be well-formed XML with "&" in names written as
// "&amp;".
TEST_F(CatalogService, AnswersAreWellFormedXmlWithNamesEscaped)
{
    const HttpResult result = fixture.similar(QStringLiteral("The Beatles"));
    ASSERT_EQ(result.status, 200);
    EXPECT_TRUE(isWellFormedAnswer(result.body, QStringLiteral("The Beatles"))) << result.body.constData();
    EXPECT_TRUE(result.body.contains("<a>Simon &amp; Garfunkel</a>")) << result.body.constData();
    EXPECT_TRUE(names(parseTaggedAnswer(result.body)).contains(QStringLiteral("Simon & Garfunkel"))) << "the app reads it back";

    const HttpResult picks = httpGet(fixture.manager, fixture.base() + QStringLiteral("/picks.plist"));
    QXmlStreamReader xml(picks.body);
    // Reading to the end makes QXmlStreamReader report the first syntax error anywhere in the
    // document.
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_TRUE(picks.body.contains("<string>Simon &amp; Garfunkel</string>"));
}

// The version feed is exactly three "|"-separated fields: the build's version, then two addresses
// that parse in strict mode.
TEST_F(CatalogService, VersionFeedNamesThisBuild)
{
    const HttpResult result = httpGet(fixture.manager, fixture.base() + QStringLiteral("/version.txt"));
    ASSERT_EQ(result.status, 200);
    const QList<QByteArray> fields = result.body.split('|');
    // Exactly three fields, so any stray "|" in a value fails here.
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], CORVALE_SERVICE_VERSION);
    EXPECT_TRUE(QUrl(QString::fromUtf8(fields[1]), QUrl::StrictMode).isValid());
    EXPECT_TRUE(QUrl(QString::fromUtf8(fields[2]), QUrl::StrictMode).isValid());
    EXPECT_FALSE(fields[2].endsWith('\n')) << "the app keeps a line break as part of the field";
}

// Checks the shipped catalog: it reads without problems, has at least 300 entries, each with at
// least 8 similar artists, and ratings and names stay within the stated limits.
TEST(Catalog, ShippedDataReadsCleanlyAndCoversHundredsOfArtists)
{
    const CatalogProvider catalog;
    EXPECT_TRUE(catalog.problems().isEmpty()) << qPrintable(catalog.problems().join(u'\n'));
    EXPECT_GE(catalog.size(), 300);
    for (const CatalogProvider::Entry& entry : catalog.entries()) {
        EXPECT_GE(entry.similar.size(), 8) << qPrintable(entry.name);
        EXPECT_TRUE(ProviderRegistry::isSendableName(entry.name)) << qPrintable(entry.name);
        // Popularity may be 0, while a similar artist's rating must be at least 1.
        EXPECT_TRUE(entry.popularity >= 0 && entry.popularity <= 100) << qPrintable(entry.name);
        QStringList seen;
        for (const SimilarArtist& similar : entry.similar) {
            EXPECT_TRUE(ProviderRegistry::isSendableName(similar.name)) << qPrintable(similar.name);
            EXPECT_TRUE(similar.rating > 0 && similar.rating <= 100) << qPrintable(QString(entry.name + QStringLiteral(" → ") + similar.name));
            // No entry lists itself, even under another spelling that folds to the same key.
            EXPECT_NE(foldArtistName(similar.name), foldArtistName(entry.name)) << qPrintable(entry.name);
            // Two spellings that fold to the same key count as one artist, so an entry cannot list
            // it twice.
            EXPECT_FALSE(seen.contains(foldArtistName(similar.name))) << qPrintable(QString(entry.name + QStringLiteral(" → ") + similar.name));
            seen.append(foldArtistName(similar.name));
        }
    }
}

// Traced: the comment line is skipped; "Good" is read; "high" is no number; "Two fields" lacks a
// list; "Other" without a score is reported while "Fine 60" keeps "Scoreless"; "good" folds to the
// same name as "Good". That gives 2 entries and 4 problems.
TEST(Catalog, ReportsLinesItCannotRead)
{
    const CatalogProvider catalog(QByteArray("# comment\n"
                                             "Good | 80 | Other 90; Third 70\n"
                                             "No popularity | high | Other 90\n"
                                             "Two fields | 50\n"
                                             "Scoreless | 50 | Other; Fine 60\n"
                                             "good | 10 | Other 20\n"),
                                  nullptr);
    EXPECT_EQ(catalog.size(), 2);
    EXPECT_EQ(catalog.problems().size(), 4) << qPrintable(catalog.problems().join(u'\n'));
    ASSERT_NE(catalog.find(QStringLiteral("Scoreless")), nullptr);
    EXPECT_EQ(catalog.find(QStringLiteral("Scoreless"))->similar.size(), 1);
    // The duplicate's popularity of 10 is dropped; the first line's 80 stays.
    EXPECT_EQ(catalog.find(QStringLiteral("GOOD"))->popularity, 80) << "the first of two equal names stays";
}

// The banner frame shows covers and album for a known pick, links to the top three similar artists
// otherwise, and a welcome text for non-music or unusable searches.
TEST_F(CatalogService, BannerFrameShowsPicksOrSimilarArtistsAsLookupLinks)
{
    const QString frame = fixture.base() + "/e/cm?t=quorvix&l=st1&p=13&o=1&bg1=0000000&fc1=ffffff&lc1=7BC618&f=ifr";
    // An artist with picks: the cover from this service and the album.
    HttpResult result = httpGet(fixture.manager, frame + "&search=Simon%20%26%20Garfunkel&mode=music");
    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(result.contentType, "text/html; charset=utf-8");
    // Unlike the picks list, the frame points to covers by a path relative to the service.
    EXPECT_TRUE(result.body.contains("<img src=\"/covers/bridge-over-troubled-water.png\""));
    EXPECT_TRUE(result.body.contains("Bridge over Troubled Water"));
    // The link target percent-encodes the name (space as %20, "&" as %26) while the link text
    // HTML-escapes it.
    EXPECT_TRUE(result.body.contains("href=\"corvale:Simon%20%26%20Garfunkel\">Simon &amp; Garfunkel</a>")) << result.body.constData();

    // Without picks: the three best similar artists as corvale: links.
    result = httpGet(fixture.manager, frame + "&search=Massive%20Attack&mode=music");
    ASSERT_EQ(result.status, 200);
    // The service's own tagged answer decides which three names the frame must show.
    const QList<TaggedRecord> similar = parseTaggedAnswer(fixture.similar("Massive Attack").body);
    ASSERT_GE(similar.size(), 3);
    EXPECT_TRUE(result.body.contains("Similar to Massive Attack: "));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(result.body.contains(QUrl::toPercentEncoding(similar[i].name))) << similar[i].name.toStdString();
    // Exactly three links, so no further similar artist is shown.
    EXPECT_EQ(result.body.count("href=\"corvale:"), 3);
    EXPECT_FALSE(result.body.contains("<script"));

    // The default page, and names that are no names, get the welcome.
    for (const char* query : {"&search=ipod&mode=electronics", "&mode=music", "&search=%3Cb%3E&mode=music"}) {
        result = httpGet(fixture.manager, frame + query);
        EXPECT_EQ(result.status, 200) << query;
        EXPECT_TRUE(result.body.contains("name an artist you like")) << query;
    }
}

TEST_F(CatalogService, BannerFrameSpeaksTheLanguageAsked)
{
    // Worked choices: "es, fr;q=0.5, de;q=0.4" gives fr, since es is not offered and fr has the
    // higher weight; "fr-CH" gives fr from its primary tag; q=0 excludes de and a bad weight
    // excludes fr, leaving en.
    const struct {
        const char* acceptLanguage; // none when empty
        const char* language;
        const char* similarTo;
        const char* welcome;
    } cases[] = {
        {"", "en", "Similar to Massive Attack: ", "name an artist you like"},
        {"de-DE,de;q=0.9,en;q=0.8", "de", "Ähnlich wie Massive Attack: ", "nennen Sie einen Künstler"},
        {"fr-CH, fr;q=0.9", "fr", "Dans la lignée de Massive Attack : ", "nommez un artiste"},
        {"es, fr;q=0.5, de;q=0.4", "fr", "Dans la lignée de Massive Attack : ", "nommez un artiste"},
        {"en-GB, de;q=0.8", "en", "Similar to Massive Attack: ", "name an artist you like"},
        {"de;q=0, fr;q=bad", "en", "Similar to Massive Attack: ", "name an artist you like"},
    };
    const QByteArray frame = "/e/cm?t=quorvix&l=st1&p=13&o=1&bg1=0000000&fc1=ffffff&lc1=7BC618&f=ifr";
    for (const auto& c : cases) {
        for (const QByteArray& query : {QByteArray("&search=Massive%20Attack&mode=music"), QByteArray("&search=ipod&mode=electronics")}) {
            // The request is left without its final blank line so Accept-Language can still be
            // added.
            QByteArray request = "GET " + frame + query + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
            // An empty string sends no Accept-Language at all.
            if (*c.acceptLanguage)
                request += QByteArray("Accept-Language: ") + c.acceptLanguage + "\r\n";
            const QString answer = QString::fromUtf8(rawExchange(fixture.service->port(), request + "\r\n", 5000));
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << c.acceptLanguage;
            // The chosen language appears both in the Content-Language header and on the html
            // element.
            EXPECT_TRUE(answer.contains(QStringLiteral("Content-Language: ") + c.language)) << c.acceptLanguage;
            EXPECT_TRUE(answer.contains(QStringLiteral("<html lang=\"%1\">").arg(c.language))) << c.acceptLanguage;
            // The music search shows the similar-artists line, the electronics search the welcome.
            const char* expected = query.contains("music") ? c.similarTo : c.welcome;
            EXPECT_TRUE(answer.contains(QString::fromUtf8(expected))) << c.acceptLanguage << "\n" << answer.toStdString();
        }
    }
    // An artist nobody knows, in German.
    const QString none = QString::fromUtf8(rawExchange(fixture.service->port(),
        "GET " + frame + "&search=Nobody%20Known%20Here&mode=music HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Accept-Language: de\r\n\r\n", 5000));
    // An unknown artist gets its own message, here in German.
    EXPECT_TRUE(none.contains(QStringLiteral("noch keine ähnlichen Künstler bekannt"))) << none.toStdString();
}

// A cache in front of the service (nginx) keeps an answer exactly as long as it stays fresh, and
// keeps no answer without artists; the same header whether the answer came from memory or not.
TEST_F(CatalogService, SaysHowLongAnAnswerStaysFresh)
{
    // Returns the Cache-Control value, or an empty array without the header; 17 is the length of
    // CRLF plus "Cache-Control: ", and searching from at + 2 finds the end of that same line.
    auto cacheControl = [this](const char* artist) {
        const QByteArray answer = rawExchange(fixture.service->port(), QByteArray("GET /similar?artist=") + artist
                                                                           + "&format=tagged HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        const qsizetype at = answer.indexOf("\r\nCache-Control: ");
        return at < 0 ? QByteArray() : answer.mid(at + 17, answer.indexOf("\r\n", at + 2) - at - 17);
    };
    // The configured number of seconds an answer stays fresh.
    const qint64 maxAge = fixture.config.cacheMaxAgeSeconds;
    // The second pass gets the answer from memory, and must show the same header.
    for (int time = 0; time < 2; ++time) { // asked, then from memory
        const QByteArray fresh = cacheControl("Muse");
        ASSERT_TRUE(fresh.startsWith("max-age=")) << fresh.constData();
        EXPECT_LE(fresh.mid(8).toLongLong(), maxAge);
        // The max-age counts down with the answer's age; up to 5 seconds below the configured
        // value are allowed.
        EXPECT_GE(fresh.mid(8).toLongLong(), maxAge - 5) << time;
        // An answer with no similar artists must never be cached.
        EXPECT_EQ(cacheControl("Nobody%20We%20Know"), "no-store") << time;
    }
}
