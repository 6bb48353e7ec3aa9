// SPDX-License-Identifier: GPL-3.0-or-later
// Merging the providers' lists into one answer, seen through the app: the stars its rows get,
// the names matched across sources, and the sources each record names, read by the app's
// reader and by the reader of apps released before answers named their sources.
#include "ReleasedAnswerReader.h"

#include "Application/CorrelationNode.h"
#include "Application/TaggedAnswerReader.h"
#include "Service/ProviderRegistry.h"
#include "Service/TaggedAnswer.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Two distinct ids; the tests depend only on which artists share an id, not on what the ids hold.
const QString idA = QStringLiteral("10adbe5e-a2c0-4bf3-8249-2b4cbf6e6ca8");
const QString idB = QStringLiteral("f8a0b1c2-3d4e-4f50-9a6b-7c8d9e0f1a2b");

// A provider's list with its name, its artists and a popularity of 50 unless given.
ProviderList list(const char* provider, std::initializer_list<SimilarArtist> artists, double popularity = 50)
{
    return {QString::fromUtf8(provider), SimilarArtistList(artists), popularity};
}

// The parameters run name, score, mbid, popularity, but the record is built as name, score,
// popularity, mbid, so callers pass the id third.
SimilarArtist artist(const char* name, double score, QString mbid = {}, double popularity = 50)
{
    return {QString::fromUtf8(name), score, popularity, std::move(mbid)};
}

// The stars each row of the merged answer shows in the app: the answer written by the
// service's writer, read by the app's reader, shown by a lookup entry's rows.
QMap<QString, unsigned> starsInTheApp(const QList<ProviderList>& lists, const QString& asked)
{
    // The full path the app sees: merge the lists, write the answer as the service does, read it
    // with the app's reader, then load it into a container node whose rows compute stars.
    const QByteArray body = taggedAnswer(asked, 50, ProviderRegistry::merged(lists, asked));
    auto container = Node::nodeWithPrimary<CorrelationContainerNode>(asked);
    container->setCorrelations(TaggedAnswerReader::parseCorrelations(QString::fromUtf8(body)));
    QMap<QString, unsigned> stars;
    for (const auto& node : container->nodes()) {
        // Only CorrelationNode children are counted; the map is keyed by row name, so each row
        // appears once.
        if (const auto row = std::dynamic_pointer_cast<CorrelationNode>(node))
            stars.insert(row->primaryString(), row->nStars());
    }
    return stars;
}

struct StarCase {
    const char* label;
    QList<ProviderList> lists;
    QMap<QString, unsigned> stars;
};

} // namespace

// Four stars go to what the answering sources agree on; a source alone gives four stars only
// when it is the only one that found the artist.
TEST(ProviderMerge, FourStarsOnlyForTheBroadestAgreement)
{
    // In ThreeSourcesOneTopScoreAloneIsOneStar, A is named by all three sources and gets 4, C by
    // two gets 2, and B, D, E, each alone despite a score of 100, get 1. In
    // OneSourceAnsweredItsScoresDecide the empty "lastfm" list does not count as answering, so the
    // catalog's scores 100, 70, 40, 10 map straight to 4, 3, 2, 1.
    const StarCase cases[] = {
        {"OneSourceAnsweredItsScoresDecide",
         {list("catalog", {artist("A", 100), artist("B", 70), artist("C", 40), artist("D", 10)}), list("lastfm", {})},
         {{"A", 4}, {"B", 3}, {"C", 2}, {"D", 1}}},
        {"ThreeSourcesOneTopScoreAloneIsOneStar",
         {list("catalog", {artist("A", 50), artist("B", 100), artist("C", 90)}),
          list("listenbrainz", {artist("A", 60), artist("C", 80), artist("D", 100)}),
          list("lastfm", {artist("A", 40), artist("E", 100)})},
         {{"A", 4}, {"C", 2}, {"B", 1}, {"D", 1}, {"E", 1}}},
        {"ThreeSourcesNoneNamedByAllTwoOfThreeWins",
         {list("catalog", {artist("A", 90), artist("B", 100)}), list("listenbrainz", {artist("A", 80), artist("C", 100)}),
          list("lastfm", {artist("D", 100)})},
         {{"A", 4}, {"B", 1}, {"C", 1}, {"D", 1}}},
        {"WeakAgreementBeatsAStrongLoneScore",
         {list("catalog", {artist("A", 1), artist("B", 100)}), list("lastfm", {artist("A", 1), artist("C", 100)})},
         {{"A", 4}, {"B", 1}, {"C", 1}}},
        {"AmongAgreedArtistsTheScoresRank",
         {list("catalog", {artist("A", 100), artist("B", 10), artist("C", 60)}),
          list("listenbrainz", {artist("A", 90), artist("B", 20), artist("C", 50), artist("D", 100)})},
         {{"A", 4}, {"C", 4}, {"B", 3}, {"D", 1}}},
        // Nothing shared: there is no agreement to show, and the app's scale gives its top four stars.
        {"NoArtistSharedAllEqual",
         {list("catalog", {artist("A", 100)}), list("listenbrainz", {artist("B", 100)})},
         {{"A", 4}, {"B", 4}}},
    };
    // "Asked" is named in no list, so no row is dropped as the asked artist.
    for (const StarCase& c : cases)
        EXPECT_EQ(starsInTheApp(c.lists, QStringLiteral("Asked")), c.stars) << c.label;
}

TEST(ProviderMerge, NamesMatchByIdElseByFoldedNameAndTheAskedArtistIsDropped)
{
    const QList<ProviderList> lists{
        list("catalog", {artist("Bj\u00f6rk", 80), artist("Nirvana", 70), artist("Sigur Ros", 90), artist("Sunn O)))", 60)}, 40),
        list("listenbrainz",
             {artist("Bjo\u0308rk", 60, idA, 70), artist("Nirvana", 50, idB), artist("SUNN O)))", 40),
              artist("sigur r\u00f3s", 95)},
             70),
        list("lastfm", {artist("bjork", 100, {}, 20), artist("Nirvana", 90, QStringLiteral("aaaaaaaa-0000-4000-8000-000000000000")),
                        artist("Bjork Tribute", 30, idA)},
             90),
    };
    const SimilarArtistList merged = ProviderRegistry::merged(lists, QStringLiteral("SIGUR R\u00d3S"));
    QMap<QString, SimilarArtist> byName;
    for (const SimilarArtist& a : merged)
        byName.insert(a.name, a);
    EXPECT_EQ(byName.keys(), (QStringList{QStringLiteral("Bj\u00f6rk"), QStringLiteral("Nirvana"), QStringLiteral("Sunn O)))")}))
        << "the asked artist goes under any spelling; an equal id joins another spelling; of two artists of one name"
           " the better stays";

    const SimilarArtist& bjork = byName[QStringLiteral("Bj\u00f6rk")];
    EXPECT_EQ(bjork.mbid, idA);
    // Popularities known for this artist are 50 from the catalog list's default, 70 from
    // ListenBrainz and 20 from Last.fm; the highest, 70, is kept.
    EXPECT_EQ(bjork.popularity, 70) << "the highest popularity known";
    // Sources follow provider order. Last.fm's "bjork" joins by folded name with its score of 100,
    // and "Bjork Tribute", which shares idA, adds no second Last.fm source.
    EXPECT_EQ(bjork.sources, (QList<SimilarArtistSource>{{QStringLiteral("catalog"), 80, {}},
                                                         {QStringLiteral("listenbrainz"), 60, idA},
                                                         {QStringLiteral("lastfm"), 100, {}}}))
        << "Bjork Tribute shares its id but Last.fm already named this artist: its first, higher score stands";
    // Worked: the three scores 80, 60 and 100 average 80, and 20 × 80 / 100 = 16, so the expected
    // rating is 80 + 16 = 96.
    EXPECT_DOUBLE_EQ(bjork.rating, 80 + 20 * (80.0 + 60 + 100) / 3 / 100);

    const SimilarArtist& nirvana = byName[QStringLiteral("Nirvana")];
    EXPECT_EQ(nirvana.mbid, idB) << "the catalog's name joined ListenBrainz's artist, the first with that name";
    EXPECT_EQ(nirvana.sources.size(), 2);
    // "SUNN O)))" from ListenBrainz joins the catalog's "Sunn O)))" by folded name, giving two
    // sources.
    EXPECT_EQ(byName[QStringLiteral("Sunn O)))")].sources.size(), 2);
}

// What the service writes now, every app reads to the same records: the released reader sees
// the records it always saw, the current one sees their sources too.
TEST(ProviderMerge, AnswersWithSourcesReadTheSameInReleasedApps)
{
    // Three answers: names full of XML-significant characters and a character outside the Basic
    // Multilingual Plane, a single list with a single artist, and lists that are all empty.
    const QList<QList<ProviderList>> answers{
        {list("catalog", {artist("Simon & Garfunkel", 90), artist("Sigur R\u00f3s \U0001F3B5", 40)}),
         list("listenbrainz", {artist("simon & garfunkel", 70, idA), artist("\"Quoted\" 'Band' <c>", 60, idB),
                               artist("AC/DC", 55)}),
         list("lastfm", {artist("Tom > Jerry; &amp; co", 100), artist("<a>Tag</a>", 100)})},
        {list("lastfm", {artist("Alone", 30)})},
        {list("catalog", {}), list("lastfm", {})},
    };
    for (qsizetype n = 0; n < answers.size(); ++n) {
        // The asked name holds '&', so the answer's head must escape it as well.
        const SimilarArtistList merged = ProviderRegistry::merged(answers[n], QStringLiteral("Asked & Co"));
        const QString body = QString::fromUtf8(taggedAnswer(QStringLiteral("Asked & Co"), 50, merged));
        const std::vector<Correlation> released = ReleasedAnswerReader::parseCorrelations(body);
        const std::vector<Correlation> current = TaggedAnswerReader::parseCorrelations(body);
        // Both readers must find the same number of records in the same answer.
        ASSERT_EQ(released.size(), current.size()) << n;
        qsizetype written = 0;
        for (const SimilarArtist& a : merged)
            written += ProviderRegistry::isSendableName(a.name) ? 1 : 0;
        ASSERT_EQ(qsizetype(current.size()), written) << n << body.toStdString();
        for (std::size_t i = 0; i < current.size(); ++i) {
            EXPECT_EQ(released[i].name, current[i].name) << n;
            EXPECT_EQ(released[i].rating, current[i].rating) << n;
            EXPECT_EQ(released[i].popularity, current[i].popularity) << n;
            // The released reader never reads source elements, so its records carry none.
            EXPECT_TRUE(released[i].sources.isEmpty());
        }
        // i counts only sendable names, keeping it in step with the records actually written.
        qsizetype i = 0;
        for (const SimilarArtist& a : merged) {
            if (!ProviderRegistry::isSendableName(a.name))
                continue;
            EXPECT_EQ(current[std::size_t(i)].name, a.name) << n;
            QList<CorrelationSource> expected;
            for (const SimilarArtistSource& s : a.sources)
                expected.append({s.provider, float(std::round(s.score * 10) / 10), s.mbid});
            EXPECT_EQ(current[std::size_t(i)].sources, expected) << n << " " << a.name.toStdString();
            ++i;
        }
    }
}

// Hand-made answers, as a broken or hostile service might send them: the records stay what the
// released reader makes of them, and only well-formed source elements are read.
TEST(ProviderMerge, BrokenSourceElementsAreSkippedAndTheRecordsStay)
{
    const QString head = QStringLiteral("<?xml version=\"1.0\"?><x><r><a>Asked</a><c>100</c><p>1</p></r>\n");
    // ScoreOutOfRange expects scores clamped into 0..100; NeverClosed, an unfinished tag padded
    // with 600 spaces, and UnterminatedQuote expect no source; TooMany repeats one source 40 times
    // and expects only maxSourcesPerRecord of them.
    const struct {
        const char* label;
        QString record;
        QList<CorrelationSource> sources;
    } cases[] = {
        {"Plain", QStringLiteral("<r><a>A</a><c>5</c><p>1</p><source name=\"lastfm\" score=\"76.5\"/></r>"),
         {{QStringLiteral("lastfm"), 76.5f, {}}}},
        {"SingleQuotesAndEscapes",
         QStringLiteral("<r><a>A</a><c>5</c><p>1</p><source mbid='x&amp;y' name='a&lt;b' score='7'/></r>"),
         {{QStringLiteral("a<b"), 7, QStringLiteral("x&y")}}},
        {"ScoreOutOfRange", QStringLiteral("<r><a>A</a><c>5</c><p>1</p><source name=\"n\" score=\"1e9\"/><source name=\"m\" score=\"-4\"/></r>"),
         {{QStringLiteral("n"), 100, {}}, {QStringLiteral("m"), 0, {}}}},
        {"BeforeTheFields", QStringLiteral("<r><source name=\"early\" score=\"1\"/><a>A</a><c>5</c><p>1</p></r>"),
         {{QStringLiteral("early"), 1, {}}}},
        {"NoName", QStringLiteral("<r><a>A</a><c>5</c><p>1</p><source score=\"9\"/></r>"), {}},
        {"OtherElement", QStringLiteral("<r><a>A</a><c>5</c><p>1</p><sourced name=\"x\" score=\"9\"/></r>"), {}},
        {"NeverClosed", QStringLiteral("<r><a>A</a><c>5</c><p>1</p><source name=\"x\" score=\"9\"") + QString(600, QLatin1Char(' ')),
         {}},
        {"UnterminatedQuote", QStringLiteral("<r><a>A</a><c>5</c><p>1</p><source name=\"x score=9/></r>"), {}},
        {"TooMany", QStringLiteral("<r><a>A</a><c>5</c><p>1</p>") + QStringLiteral("<source name=\"s\" score=\"1\"/>").repeated(40)
                        + QStringLiteral("</r>"),
         QList<CorrelationSource>(TaggedAnswerReader::maxSourcesPerRecord, CorrelationSource{QStringLiteral("s"), 1, {}})},
    };
    for (const auto& c : cases) {
        const QString body = head + c.record + QStringLiteral("<r><a>B</a><c>2</c><p>3</p></r></x>");
        const std::vector<Correlation> current = TaggedAnswerReader::parseCorrelations(body);
        const std::vector<Correlation> released = ReleasedAnswerReader::parseCorrelations(body);
        // However broken the source elements, both readers must still find both records.
        ASSERT_EQ(current.size(), 2u) << c.label;
        ASSERT_EQ(released.size(), 2u) << c.label;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(current[i].name, released[i].name) << c.label;
            EXPECT_EQ(current[i].rating, released[i].rating) << c.label;
        }
        EXPECT_EQ(current[0].sources, c.sources) << c.label;
        EXPECT_TRUE(current[1].sources.isEmpty()) << c.label << ": sources belong to their own record";
    }
}
