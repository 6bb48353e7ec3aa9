// SPDX-License-Identifier: GPL-3.0-or-later
#include "Library/ArtistNames.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

namespace {

// One case of the key test: a name as typed, a name as tagged, and whether the two must get equal
// keys.
struct SameName {
    const char* name;
    const char* tagged;
    bool same;
};

class ArtistNameKeys : public testing::TestWithParam<SameName> {};

TEST_P(ArtistNameKeys, MatchAsAReaderWould)
{
    const SameName& c = GetParam();
    // Only the equality of the two keys is checked, so the key's exact form stays free; "Them"
    // against "The M" must differ even though "The Beatles" and "Beatles" match.
    EXPECT_EQ(ArtistNames::key(QString::fromUtf8(c.name)) == ArtistNames::key(QString::fromUtf8(c.tagged)), c.same)
        << c.name << " / " << c.tagged;
}

// The matching cases cover letter case, diacritics, a decomposed ö, a leading article, "&" against
// "and", extra spaces and a full-width letter; the last two cases keep close but different names
// apart.
INSTANTIATE_TEST_SUITE_P(Cases, ArtistNameKeys, testing::Values(
    SameName{"Portishead", "portishead", true},
    SameName{"Björk", "Bjork", true},
    SameName{"Björk", "BJÖRK", true},
    SameName{"Bjo\xcc\x88rk", "Björk", true},            // decomposed ö
    SameName{"The Beatles", "Beatles", true},
    SameName{"Belle & Sebastian", "Belle and Sebastian", true},
    SameName{"Belle&Sebastian", "Belle and Sebastian", true},
    SameName{"  Massive   Attack ", "Massive Attack", true},
    SameName{"Ｍassive Attack", "Massive Attack", true},     // full-width letter
    SameName{"Them", "The M", false},
    SameName{"Air", "Aire", false}));

// A blank credit gives no keys even with an empty predicate.
TEST(ArtistNames, EmptyAndBlankNamesHaveNoKey)
{
    EXPECT_TRUE(ArtistNames::key(QString()).isEmpty());
    EXPECT_TRUE(ArtistNames::key(QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(ArtistNames::creditedKeys(QStringLiteral(" "), {}).isEmpty());
}

// One credit, the names already known whole, and the names whose keys the credit must give.
struct Credit {
    const char* credit;
    std::vector<const char*> known;    // names the library knows whole
    std::vector<const char*> credited; // names the credit gives, as keys of these names
};

class ArtistCredits : public testing::TestWithParam<Credit> {};

TEST_P(ArtistCredits, SplitOnlyWhereTheWholeIsNoName)
{
    const Credit& c = GetParam();
    QSet<QString> known;
    for (const char* name : c.known)
        known.insert(ArtistNames::key(QString::fromUtf8(name)));
    QStringList expected;
    for (const char* name : c.credited)
        expected.append(ArtistNames::key(QString::fromUtf8(name)));
    // The predicate answers whether a key is a name the library knows whole; both lists are sorted
    // because the order of the keys is not checked.
    QStringList got = ArtistNames::creditedKeys(QString::fromUtf8(c.credit), [&known](const QString& k) { return known.contains(k); });
    got.sort();
    expected.sort();
    EXPECT_EQ(got, expected) << c.credit;
}

// In each case the whole credit's key is given; it is split on "feat.", "ft.", "featuring", "&"
// and commas only where the whole is not known, so "Simon & Garfunkel" stays whole while its
// "feat. Art" part still splits off.
INSTANTIATE_TEST_SUITE_P(Cases, ArtistCredits, testing::Values(
    Credit{"Massive Attack", {}, {"Massive Attack"}},
    Credit{"Massive Attack feat. Tracey Thorn", {}, {"Massive Attack feat. Tracey Thorn", "Massive Attack", "Tracey Thorn"}},
    Credit{"Gorillaz ft. De La Soul", {}, {"Gorillaz ft. De La Soul", "Gorillaz", "De La Soul"}},
    Credit{"Mark Ronson (featuring Amy Winehouse)", {}, {"Mark Ronson (featuring Amy Winehouse)", "Mark Ronson", "Amy Winehouse"}},
    Credit{"Simon & Garfunkel", {"Simon & Garfunkel"}, {"Simon & Garfunkel"}},
    Credit{"Earth, Wind & Fire", {"Earth, Wind & Fire"}, {"Earth, Wind & Fire"}},
    Credit{"Nick Cave & Kylie Minogue", {}, {"Nick Cave & Kylie Minogue", "Nick Cave", "Kylie Minogue"}},
    Credit{"Jay-Z, Kanye West", {}, {"Jay-Z, Kanye West", "Jay-Z", "Kanye West"}},
    Credit{"Simon & Garfunkel feat. Art", {"Simon & Garfunkel"}, {"Simon & Garfunkel feat. Art", "Simon & Garfunkel", "Art"}}));

} // namespace
