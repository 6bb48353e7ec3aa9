// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog, ListenBrainz and Last.fm asked at once, the two upstreams played by a local
// server that misbehaves in one way at a time: the merged answer stays sound, every source that
// answered is in it, and it never waits longer than the slowest deadline.
#include "ServiceTestSupport.h"

#include "Application/TaggedAnswerReader.h"
#include "Service/AnswerCache.h"
#include "Service/ProviderRegistry.h"
#include "Service/SimilarArtistProvider.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSet>

namespace {

// Last.fm for Portishead: Massive Attack with its id, Björk spelled without its accent, and
// Portishead itself among its similar artists.
const QByteArray lastFmPortishead = R"({"similarartists": {"artist": [
  {"name": "Massive Attack", "mbid": "10adbe5e-a2c0-4bf3-8249-2b4cbf6e6ca8", "match": "1"},
  {"name": "Bjork", "mbid": "", "match": "0.8"},
  {"name": "PORTISHEAD", "mbid": "", "match": "0.75"},
  {"name": "Tricky", "mbid": "a1b2c3d4-0000-4000-8000-00000000aaaa", "match": "0.6"},
  {"name": "Lamb", "mbid": "", "match": "0.5"}
], "@attr": {"artist": "Portishead"}}})";

// One way an upstream can behave in a test: Good sends the canned body, and each other value
// breaks the reply in a single, different way.
enum class Behaviour { Good, Silent, Failing, Huge, Malformed };

// Wraps a body as a JSON reply, with status 200 unless another is given.
HttpReply json(const QByteArray& body, int status = 200) { return HttpReply::body(body, status, "application/json"); }

HttpReply reply(Behaviour behaviour, const QByteArray& good)
{
    switch (behaviour) {
    case Behaviour::Good:
        return json(good);
    // No answer is ever sent, so only the service's own deadline can end the request.
    case Behaviour::Silent: {
        HttpReply silent;
        silent.neverAnswer = true;
        return silent;
    }
    case Behaviour::Failing:
        return HttpReply::body("<html>503 Service Unavailable</html>", 503, "text/html");
    // An empty JSON array padded with 5 MiB of spaces: the content is sound, so only its size can
    // make it fail.
    case Behaviour::Huge:
        return json("[" + QByteArray(5 * 1024 * 1024, ' ') + "]");
    case Behaviour::Malformed:
        // The good body cut in half, so the JSON ends mid-document and cannot be parsed.
        return json(good.left(good.size() / 2));
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return {};
}

// MusicBrainz and ListenBrainz behave as `listenBrainz`, Last.fm as `lastFm`.
std::function<HttpReply(const HttpRequest&)> upstreams(Behaviour listenBrainz, Behaviour lastFm)
{
    return [=](const HttpRequest& request) {
        // Requests are told apart by path alone; Last.fm's are under /2.0.
        if (request.path.startsWith(QLatin1String("/2.0")))
            return reply(lastFm, lastFmPortishead);
        if (request.path.startsWith(QLatin1String("/ws/")))
            return reply(listenBrainz == Behaviour::Malformed ? Behaviour::Good : listenBrainz, Upstream::musicBrainzPortishead);
        // Any other path is taken as the ListenBrainz list request.
        return reply(listenBrainz, Upstream::listenBrainzPortishead);
    };
}

// One row of the parameter table: how each upstream behaves, and what the merged answer must then
// show.
struct SourcesCase {
    const char* label;
    Behaviour listenBrainz;
    Behaviour lastFm;
    QStringList massiveAttack; // the sources that name Massive Attack in the answer
    const char* source;        // X-Corvale-Source
};

// Lets gtest name a failing case by its label rather than printing the struct's bytes.
void PrintTo(const SourcesCase& c, std::ostream* os) { *os << c.label; }

// The expected source lists, in the order the answer names them: the catalog first, then
// ListenBrainz, then Last.fm.
const QStringList all{QStringLiteral("catalog"), QStringLiteral("listenbrainz"), QStringLiteral("lastfm")};
const QStringList withoutLastFm{QStringLiteral("catalog"), QStringLiteral("listenbrainz")};
const QStringList withoutListenBrainz{QStringLiteral("catalog"), QStringLiteral("lastfm")};

// The source names of one record, kept in their order so they can be compared with the lists
// above.
QStringList sourceNames(const Correlation& record)
{
    QStringList names;
    for (const CorrelationSource& source : record.sources)
        names.append(source.name);
    return names;
}

// The name must match exactly, so a differently spelled row ("Bjork" for "Björk") is not found;
// null when nothing matches.
const Correlation* recordNamed(const std::vector<Correlation>& records, const QString& name)
{
    const auto it = std::find_if(records.begin(), records.end(), [&](const Correlation& r) { return r.name == name; });
    return it == records.end() ? nullptr : &*it;
}

class EverySource : public ::testing::TestWithParam<SourcesCase> {
protected:
    void SetUp() override
    {
        // With 600 ms per upstream call and ListenBrainz making two calls in a row, the slowest
        // deadline is 1200 ms, and each timing check below allows up to 1600 ms.
        fixture.config.upstreamTimeoutMs = 600;
        slowestDeadlineMs = 2 * fixture.config.upstreamTimeoutMs; // ListenBrainz: a search, then its list
    }
    ServiceFixture fixture;
    int slowestDeadlineMs = 0;
};

} // namespace

TEST_P(EverySource, OneSourceMisbehavingLeavesTheOthersAnswerStanding)
{
    const SourcesCase& c = GetParam();
    fixture.upstream.setHandler(upstreams(c.listenBrainz, c.lastFm));
    fixture.start(QStringLiteral("catalog,listenbrainz,lastfm"));

    QElapsedTimer clock;
    clock.start();
    const HttpResult result = fixture.similar(QStringLiteral("Portishead"));
    EXPECT_LT(clock.elapsed(), slowestDeadlineMs + 400) << "never longer than the slowest deadline";
    ASSERT_EQ(result.status, 200);
    // The source header names only the sources whose answers made it into the body; misbehaving
    // ones are left out.
    EXPECT_EQ(result.source, c.source);
    ASSERT_TRUE(isWellFormedAnswer(result.body, QStringLiteral("Portishead"))) << result.body.constData();

    const std::vector<Correlation> records = TaggedAnswerReader::parseCorrelations(QString::fromUtf8(result.body));
    QSet<QString> keys;
    // Every record must keep these rules: Last.fm's "PORTISHEAD" has the asked artist's match key
    // and must not appear, no two rows may share a match key, and each row has a source and a
    // rating from 0 to 100.
    for (const Correlation& record : records) {
        EXPECT_NE(artistMatchKey(record.name), QStringLiteral("portishead")) << "the asked artist is never its own match";
        EXPECT_FALSE(keys.contains(artistMatchKey(record.name))) << "one row per artist: " << qPrintable(record.name);
        keys.insert(artistMatchKey(record.name));
        EXPECT_FALSE(record.sources.isEmpty()) << qPrintable(record.name);
        EXPECT_TRUE(record.rating >= 0 && record.rating <= 100) << qPrintable(record.name);
    }
    const Correlation* massiveAttack = recordNamed(records, QStringLiteral("Massive Attack"));
    ASSERT_NE(massiveAttack, nullptr);
    EXPECT_EQ(sourceNames(*massiveAttack), c.massiveAttack);
    // Order is checked only when several sources name Massive Attack, since with the catalog alone
    // nothing says it must lead.
    if (c.massiveAttack.size() > 1) {
        EXPECT_EQ(records.front().name, QStringLiteral("Massive Attack")) << "what most sources agree on comes first";
    }
    const Correlation* bjork = recordNamed(records, QStringLiteral("Bj\u00f6rk"));
    ASSERT_NE(bjork, nullptr) << "the catalog's spelling, first in the order of asking";
    EXPECT_EQ(sourceNames(*bjork).contains(QStringLiteral("lastfm")), c.lastFm == Behaviour::Good)
        << "Last.fm's \"Bjork\" is the same artist";
}

// Each case breaks one upstream while the other stays good, except the last, which breaks both;
// the source header then drops exactly the sources that misbehaved.
INSTANTIATE_TEST_SUITE_P(Upstreams, EverySource, ::testing::Values(
    SourcesCase{"AllWell", Behaviour::Good, Behaviour::Good, all, "catalog,listenbrainz,lastfm"},
    SourcesCase{"ListenBrainzSilent", Behaviour::Silent, Behaviour::Good, withoutListenBrainz, "catalog,lastfm"},
    SourcesCase{"ListenBrainzMalformed", Behaviour::Malformed, Behaviour::Good, withoutListenBrainz, "catalog,lastfm"},
    SourcesCase{"LastFmFailing", Behaviour::Good, Behaviour::Failing, withoutLastFm, "catalog,listenbrainz"},
    SourcesCase{"LastFmHuge", Behaviour::Good, Behaviour::Huge, withoutLastFm, "catalog,listenbrainz"},
    SourcesCase{"LastFmSilent", Behaviour::Good, Behaviour::Silent, withoutLastFm, "catalog,listenbrainz"},
    SourcesCase{"BothUpstreamsDown", Behaviour::Failing, Behaviour::Silent, {QStringLiteral("catalog")}, "catalog"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(EverySource, AnUnknownArtistWithEveryUpstreamDownIsUnavailableInTime)
{
    fixture.upstream.setHandler(upstreams(Behaviour::Silent, Behaviour::Silent));
    fixture.start(QStringLiteral("catalog,listenbrainz,lastfm"));
    QElapsedTimer clock;
    clock.start();
    const HttpResult result = fixture.similar(QStringLiteral("Nobody Knows Them"));
    EXPECT_LT(clock.elapsed(), slowestDeadlineMs + 400);
    // With no catalog entry and no upstream answer the status is 503, yet the body is still a
    // well-formed answer, with no artists in it.
    EXPECT_EQ(result.status, 503);
    EXPECT_TRUE(isWellFormedAnswer(result.body, QStringLiteral("Nobody Knows Them")));
    EXPECT_TRUE(parseTaggedAnswer(result.body).isEmpty());
}

// A source past its deadline is left out of the answer, and its answer, when it comes, is
// kept for the next lookup.
TEST_F(EverySource, ALateSourceIsLeftOutThenFillsIn)
{
    // MusicBrainz is searched at most once every 3 s, so a second name waits for its turn past
    // ListenBrainz's deadline.
    fixture.config.musicBrainzIntervalMs = 3000;
    fixture.upstream.setHandler(upstreams(Behaviour::Good, Behaviour::Good));
    fixture.start(QStringLiteral("catalog,listenbrainz,lastfm"));
    // This first lookup takes MusicBrainz's turn, so the Portishead search below must wait about 3
    // s, well past ListenBrainz's 1200 ms deadline.
    fixture.similar(QStringLiteral("Massive Attack"));

    QElapsedTimer clock;
    clock.start();
    const HttpResult early = fixture.similar(QStringLiteral("Portishead"));
    EXPECT_LT(clock.elapsed(), slowestDeadlineMs + 400);
    // Only the catalog and Last.fm beat the deadline.
    EXPECT_EQ(early.source, "catalog,lastfm");
    const auto records = TaggedAnswerReader::parseCorrelations(QString::fromUtf8(early.body));
    ASSERT_NE(recordNamed(records, QStringLiteral("Massive Attack")), nullptr);
    EXPECT_EQ(sourceNames(*recordNamed(records, QStringLiteral("Massive Attack"))), withoutListenBrainz);

    // The cache file is opened here beside the service's own connection; the 6 s wait covers the 3
    // s turn plus ListenBrainz's two calls.
    const AnswerCache cache(fixture.config.cachePath);
    ASSERT_TRUE(waitUntil([&] {
        const QList<AnswerCache::Entry> entries = cache.findAll(QStringLiteral("Portishead"));
        return std::any_of(entries.begin(), entries.end(), [](const AnswerCache::Entry& e) { return e.provider == QLatin1String("listenbrainz"); });
    }, 6000)) << "the late answer reached the cache";
    std::optional<LookupResult> next;
    // The callback is expected to run before lookup returns when every source's answer is fresh in
    // the cache; otherwise `next` stays empty and the assertion below fails.
    fixture.service->registry()->lookup(QStringLiteral("Portishead"), [&](const LookupResult& r) { next = r; });
    ASSERT_TRUE(next) << "every source's answer is fresh in the cache: nobody is asked";
    EXPECT_EQ(next->source, QStringLiteral("cache"));
    const auto massiveAttack = std::find_if(next->artists.cbegin(), next->artists.cend(),
                                            [](const SimilarArtist& a) { return a.name == QLatin1String("Massive Attack"); });
    ASSERT_NE(massiveAttack, next->artists.cend());
    // Massive Attack is named by all three sources once the late answer is merged in.
    EXPECT_EQ(massiveAttack->sources.size(), 3);

    // Asked again over HTTP at once: the answer kept in memory without the late source gave
    // way, and the client hears all three.
    const HttpResult again = fixture.similar(QStringLiteral("Portishead"));
    const auto filledIn = TaggedAnswerReader::parseCorrelations(QString::fromUtf8(again.body));
    ASSERT_NE(recordNamed(filledIn, QStringLiteral("Massive Attack")), nullptr);
    EXPECT_EQ(recordNamed(filledIn, QStringLiteral("Massive Attack"))->sources.size(), 3) << again.source.constData();
}

// Each source's answer ages on its own: when one source is down, its last answer stands in
// for it, however old, beside the others' new ones.
TEST_F(EverySource, AnOutageNeverErasesWhatTheSourceSaidBefore)
{
    // A first run with both upstreams well fills the cache with every source's answer; stopping
    // the service leaves that cache in place for the restart.
    fixture.upstream.setHandler(upstreams(Behaviour::Good, Behaviour::Good));
    fixture.start(QStringLiteral("catalog,listenbrainz,lastfm"));
    const HttpResult before = fixture.similar(QStringLiteral("Portishead"));
    fixture.stop();

    fixture.config.cacheMaxAgeSeconds = 0; // every answer kept is now past its freshness
    fixture.upstream.setHandler(upstreams(Behaviour::Good, Behaviour::Failing));
    // Restarted with Last.fm failing, so its old answer is the only Last.fm data there is.
    fixture.start(QStringLiteral("catalog,listenbrainz,lastfm"));
    const HttpResult during = fixture.similar(QStringLiteral("Portishead"));
    // "stale" is added to the source header when an old answer stood in for a source that is down.
    EXPECT_EQ(during.source, "catalog,listenbrainz,stale");
    // The tagged answer must match the one given before the outage, since Last.fm's kept answer
    // fills the gap.
    EXPECT_EQ(parseTaggedAnswer(during.body), parseTaggedAnswer(before.body));
    const auto records = TaggedAnswerReader::parseCorrelations(QString::fromUtf8(during.body));
    ASSERT_NE(recordNamed(records, QStringLiteral("Massive Attack")), nullptr);
    // Massive Attack still lists all three sources, Last.fm's through its old answer.
    EXPECT_EQ(sourceNames(*recordNamed(records, QStringLiteral("Massive Attack"))), all);
}
