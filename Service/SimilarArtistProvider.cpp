// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/SimilarArtistProvider.h"

#include <QRegularExpression>

// The list is moved in, not copied; popularity is that of the asked artist.
ProviderAnswer ProviderAnswer::found(SimilarArtistList artists, double popularity)
{
    ProviderAnswer answer;
    answer.outcome = Outcome::Found;
    answer.artists = std::move(artists);
    answer.popularity = popularity;
    return answer;
}

ProviderAnswer ProviderAnswer::notFound()
{
    ProviderAnswer answer;
    answer.outcome = Outcome::NotFound;
    return answer;
}

ProviderAnswer ProviderAnswer::failed(const QString& detail)
{
    ProviderAnswer answer;
    answer.outcome = Outcome::Failed;
    answer.detail = detail;
    return answer;
}

QString foldArtistName(const QString& name) { return name.simplified().toCaseFolded(); }

QString artistMatchKey(const QString& name)
{
    // Decomposition splits each accented letter into its base and a combining mark, and the loop
    // drops marks in U+0300–U+036F: "Björk" becomes B j o U+0308 r k, then "bjork" after folding
    // and recomposing.
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.unicode() < 0x0300 || c.unicode() > 0x036F)
            bare += c;
    }
    return foldArtistName(bare).normalized(QString::NormalizationForm_C);
}

bool isMusicBrainzId(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    // The length test is a quick reject before the regex; upper-case hex or missing dashes fail
    // the match.
    return text.size() == 36 && pattern.match(text).hasMatch();
}
