// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One similar-artist record: the artist's name as the service spelled it, how similar it is
// (larger is more similar) and how popular. A history record sums every rating received.

#include <QList>
#include <QString>
#include <QVariantMap>

// One source the service asked that named the artist: its name ("listenbrainz"), its own
// score (0–100) and, when it knows it, the artist's MusicBrainz id. A source element without a
// score reads as score 0 with hasScore false, and is named without a number.
struct CorrelationSource {
    QString name;
    float score = 0.0f;
    QString mbid;
    bool hasScore = true;
    bool operator==(const CorrelationSource&) const = default;
};

class Correlation {
public:
    QString name;
    float rating = 0.0f;
    float popularity = 0.0f; // carried along; nothing reads it
    QList<CorrelationSource> sources{}; // empty when the answer does not say
};

class HistoricalCorrelation : public Correlation {
public:
    HistoricalCorrelation() = default;
    HistoricalCorrelation(const QString& name, float rating);

    // {"Name": text, "Rating": number}; a missing or non-numeric rating reads as 0.
    static HistoricalCorrelation initWithDictionary(const QVariantMap& dictionary);
    QVariantMap dictionary() const;
    // "name, rating" with six decimals: "abc, 1.500000".
    QString description() const;
};
