// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

// What one source said of a similar artist in a merged answer: its own score (0–100) and,
// when it knows it, the artist's MusicBrainz id.
struct SimilarArtistSource {
    QString provider;
    double score = 0;
    QString mbid;
    bool operator==(const SimilarArtistSource&) const = default;
};

// One similar artist: rating on a 0–100 scale (most similar highest), popularity 0–100, the
// MusicBrainz id when the provider knows it. In a merged answer, `sources` says which
// providers named the artist and how strongly; a provider's own list leaves it empty.
struct SimilarArtist {
    SimilarArtist() = default;
    SimilarArtist(QString name, double rating, double popularity = 0, QString mbid = {})
        : name(std::move(name))
        , rating(rating)
        , popularity(popularity)
        , mbid(std::move(mbid))
    {
    }

    QString name;
    double rating = 0;
    double popularity = 0;
    QString mbid;
    QList<SimilarArtistSource> sources;
};

using SimilarArtistList = QList<SimilarArtist>;

// What one provider made of one name.
struct ProviderAnswer {
    enum class Outcome {
        Found,    // the provider knows the artist; `artists` holds its similar artists
        NotFound, // the provider answered and does not know the artist
        Failed,   // no usable answer (network, time-out, rate limit, malformed data)
    };
    Outcome outcome = Outcome::Failed;
    SimilarArtistList artists;
    double popularity = 0; // of the asked artist itself
    QString detail;        // for the log when the outcome is Failed

    static ProviderAnswer found(SimilarArtistList artists, double popularity);
    static ProviderAnswer notFound();
    static ProviderAnswer failed(const QString& detail);
};

// Turns an artist name into a ranked list of similar artists, asynchronously. `done` is
// called exactly once, possibly before lookup() returns; never after the provider is gone.
class SimilarArtistProvider : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ProviderAnswer&)>;

    explicit SimilarArtistProvider(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    virtual QString name() const = 0;
    virtual void lookup(const QString& artist, Done done) = 0;
    // Whether a lookup goes to a service on the network (with a rate limit to keep), or is
    // answered here.
    virtual bool asksUpstream() const { return true; }
};

// The one way names are compared everywhere: white space simplified, case folded.
QString foldArtistName(const QString& name);
// How names from different sources are matched when no MusicBrainz id tells: as folded
// above, and also composed the same way and without the accents of Latin, Greek and Cyrillic
// letters (combining marks U+0300–U+036F), so "Bjork" from one source is "Björk" from another.
QString artistMatchKey(const QString& name);
// A MusicBrainz id as the services write it: 36 characters of lower-case hex and dashes.
bool isMusicBrainzId(const QString& text);
