// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/TaggedAnswer.h"

#include "Service/ProviderRegistry.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to one decimal and drops ".0": 82.0 gives "82", 82.46 gives "82.5", 0.04 gives "0".
QString number(double value)
{
    const double rounded = std::round(value * 10.0) / 10.0;
    return rounded == std::floor(rounded) ? QString::number(qint64(rounded)) : QString::number(rounded, 'f', 1);
}

void writeRecord(QXmlStreamWriter& xml, const QString& name, double rating, double popularity,
                 const QList<SimilarArtistSource>& sources = {})
{
    xml.writeStartElement(QStringLiteral("r"));
    xml.writeTextElement(QStringLiteral("a"), name);
    xml.writeTextElement(QStringLiteral("c"), number(rating));
    xml.writeTextElement(QStringLiteral("p"), number(popularity));
    // After the three fields, and empty elements whose values are attributes: a reader that
    // looks only for the first <a>, <c> and <p> of a record never sees them.
    for (const SimilarArtistSource& source : sources) {
        // A source whose provider name the format cannot carry is skipped; the record itself is
        // still written.
        if (!ProviderRegistry::isSendableName(source.provider))
            continue;
        xml.writeEmptyElement(QStringLiteral("source"));
        xml.writeAttribute(QStringLiteral("name"), source.provider);
        // Out-of-range scores are clamped, e.g. 120 is written as "100".
        xml.writeAttribute(QStringLiteral("score"), number(std::clamp(source.score, 0.0, 100.0)));
        // A malformed id is left out rather than sent.
        if (isMusicBrainzId(source.mbid))
            xml.writeAttribute(QStringLiteral("mbid"), source.mbid);
    }
    xml.writeEndElement();
    xml.writeCharacters(QStringLiteral("\n"));
}

} // namespace

QByteArray taggedAnswer(const QString& artist, double popularity, const SimilarArtistList& similar)
{
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(QStringLiteral("similarartists"));
    xml.writeCharacters(QStringLiteral("\n"));
    // The asked artist's own record comes first, always rated 100 and with no sources.
    writeRecord(xml, artist, 100, popularity);
    for (const SimilarArtist& artist : similar) {
        // Similar artists whose names cannot be carried are dropped, and the order of the rest is
        // kept.
        if (ProviderRegistry::isSendableName(artist.name))
            writeRecord(xml, artist.name, artist.rating, artist.popularity, artist.sources);
    }
    // Closing the document also closes the open similarartists element.
    xml.writeEndDocument();
    return body;
}
