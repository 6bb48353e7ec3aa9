// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Service/SimilarArtistProvider.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>

#include <memory>

class AnswerCache;

// The result of one lookup, as the service answers it.
struct LookupResult {
    enum class Kind {
        Found,       // similar artists (fresh, cached or stale)
        NotFound,    // every provider that answered does not know the artist
        Unavailable, // no provider could answer and nothing is cached
    };
    Kind kind = Kind::NotFound;
    SimilarArtistList artists; // most similar first, 0–100, names safe to send, each with its sources
    double popularity = 0;     // of the asked artist
    // Who gave the answer, for the X-Corvale-Source header: the providers asked now whose
    // answers are in it, "cache" for fresh answers read from the cache and "stale" for older
    // ones, in that order, separated by ","; "cache" alone when nobody was asked.
    QString source;
    QDateTime freshUntil; // when a found answer stops being fresh; invalid for the others
};

// One provider's list for the merge: its name and its cleaned similar artists.
struct ProviderList {
    QString provider;
    SimilarArtistList artists;
    double popularity = 0; // of the asked artist
};

// Asks every provider at once, each within its own deadline, and merges what they found.
// Each provider's answer is cached on its own and used while it is fresh; a provider that
// fails or is late contributes its last answer, however old, so one outage never takes the
// others' answers away, and an answer that arrives after its deadline is still cached for the
// next lookup. Lookups of the same name that overlap share one round of asking, also across
// the processes that share one cache database: one of them asks, the others wait for its
// answers.
class ProviderRegistry : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const LookupResult&)>;

    static constexpr int maxResults = 50;
    static constexpr int maxNameLength = 500; // longer names from upstream are dropped
    // A provider that did not know the artist is not asked again for it for this long (the
    // names remembered are bounded, and forgotten all at once when the bound is reached).
    static constexpr int notFoundMemoryMs = 3600 * 1000;
    static constexpr int notFoundMemorySize = 2000;
    // A merged answer that lacks a provider that failed is kept in front of the cache only
    // this long, so the provider is asked again soon and fills in once it is back.
    static constexpr int incompleteFreshSeconds = 300;
    static constexpr int defaultDeadlineMs = 10000;
    // How often a lookup waiting for another process's upstream answers looks again.
    static constexpr int claimPollMs = 25;

    ProviderRegistry(AnswerCache* cache, qint64 maxAgeSeconds, QObject* parent = nullptr);
    ~ProviderRegistry() override;

    // Takes ownership. A provider that has not called back within `deadlineMs` counts as failed
    // for the lookup; its answer, if it comes later, is cached all the same.
    void addProvider(SimilarArtistProvider* provider, int deadlineMs = defaultDeadlineMs);
    QStringList providerNames() const;

    void lookup(const QString& artist, Done done);

    // Names the answer format cannot carry and overlong names are dropped, ratings clamped to
    // 0–100, the asked artist and repeated names removed, the rest sorted most similar first
    // and cut to size.
    static SimilarArtistList cleaned(const SimilarArtistList& artists, const QString& asked);
    // Not empty, no "<", and only characters XML can carry: no control characters, no
    // non-characters, no U+FFFD (a sign of a broken encoding upstream) and no lone
    // surrogates. Characters outside the Basic Multilingual Plane are names like any other.
    static bool isSendableName(const QString& name);
    // The providers' cleaned lists, in the order of asking, made into one answer (see the
    // rule in ProviderRegistry.cpp).
    static SimilarArtistList merged(const QList<ProviderList>& lists, const QString& asked);


Q_SIGNALS:
    // A source answered after its deadline and its answer is now in the cache: an answer
    // made without it, kept anywhere, can be made again more completely.
    void lateAnswerCached(const QString& artist);

private:
    struct Lookup;
    struct Provider {
        SimilarArtistProvider* provider = nullptr;
        int deadlineMs = defaultDeadlineMs;
    };
    int plan(const std::shared_ptr<Lookup>& lookup);
    void askPlanned(const std::shared_ptr<Lookup>& lookup);
    void waitForClaim(const std::shared_ptr<Lookup>& lookup);
    void ask(const std::shared_ptr<Lookup>& lookup, qsizetype index);
    void settle(const std::shared_ptr<Lookup>& lookup, qsizetype index, const ProviderAnswer& answer);
    void finish(const std::shared_ptr<Lookup>& lookup);
    void rememberNotFound(const QString& provider, const QString& key);
    bool knownNotFound(const QString& provider, const QString& key);

    AnswerCache* m_cache;
    qint64 m_maxAgeSeconds;
    QList<Provider> m_providers;
    QHash<QString, std::shared_ptr<Lookup>> m_running; // folded name → lookup in progress
    QHash<QString, QDeadlineTimer> m_notFound;         // provider + folded name → remembered until
};
