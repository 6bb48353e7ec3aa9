// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/ProviderRegistry.h"
#include "Service/ServiceLogging.h"

#include "Service/AnswerCache.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <optional>
#include <cmath>

struct ProviderRegistry::Lookup {
    enum class State {
        Asking,   // asked now, no answer yet
        Fresh,    // its cached answer is fresh; not asked
        Answered, // found the artist now
        NotFound, // does not know the artist (now, or remembered)
        Failed,   // failed, was rate-limited or missed its deadline
    };
    struct Part {
        State state = State::Asking;
        std::optional<AnswerCache::Entry> entry; // its answer: fresh, new, or the last one (stale)
    };
    QString artist;
    QString key;
    QList<Done> waiting;
    QList<Part> parts; // one per provider, in the order of asking
    int asking = 0;
    bool asked = false;   // whether any provider was asked for this lookup
    bool claimed = false; // whether this process holds the artist's claim in the shared cache
    QElapsedTimer waitingForClaim; // running while another process asks upstream for the artist
};

namespace {

// A provider's found answer, cleaned, as the cache keeps it; none when nothing usable is left.
std::optional<AnswerCache::Entry> cachedEntry(const QString& artist, const QString& provider, const ProviderAnswer& answer)
{
    if (answer.outcome != ProviderAnswer::Outcome::Found)
        return std::nullopt;
    SimilarArtistList artists = ProviderRegistry::cleaned(answer.artists, artist);
    if (artists.isEmpty())
        return std::nullopt;
    const double popularity = std::isfinite(answer.popularity) ? std::clamp(answer.popularity, 0.0, 100.0) : 0;
    return AnswerCache::Entry{artist, provider, QDateTime::currentDateTimeUtc(), popularity, std::move(artists)};
}

} // namespace

ProviderRegistry::ProviderRegistry(AnswerCache* cache, qint64 maxAgeSeconds, QObject* parent)
    : QObject(parent)
    , m_cache(cache)
    , m_maxAgeSeconds(maxAgeSeconds)
{
}

ProviderRegistry::~ProviderRegistry() = default;

void ProviderRegistry::addProvider(SimilarArtistProvider* provider, int deadlineMs)
{
    provider->setParent(this);
    m_providers.append({provider, deadlineMs});
}

QStringList ProviderRegistry::providerNames() const
{
    QStringList names;
    for (const Provider& provider : m_providers)
        names.append(provider.provider->name());
    return names;
}

bool ProviderRegistry::isSendableName(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('<')))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(c))
            return false; // half of a pair
        if (QChar::category(c) == QChar::Other_Control || QChar::isNonCharacter(c) || c == QChar::ReplacementCharacter)
            return false;
    }
    return true;
}

SimilarArtistList ProviderRegistry::cleaned(const SimilarArtistList& artists, const QString& asked)
{
    QSet<QString> seen{foldArtistName(asked)};
    SimilarArtistList result;
    for (SimilarArtist artist : artists) {
        artist.name = artist.name.simplified();
        if (artist.name.size() > maxNameLength || !isSendableName(artist.name) || !std::isfinite(artist.rating)
            || !std::isfinite(artist.popularity))
            continue;
        const QString key = foldArtistName(artist.name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        artist.rating = std::clamp(artist.rating, 0.0, 100.0);
        artist.popularity = std::clamp(artist.popularity, 0.0, 100.0);
        if (!isMusicBrainzId(artist.mbid))
            artist.mbid.clear();
        result.append(artist);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const SimilarArtist& a, const SimilarArtist& b) { return a.rating > b.rating; });
    if (result.size() > maxResults)
        result.resize(maxResults);
    return result;
}

// The merge. n providers found the asked artist; a similar artist is named by k of them, who
// agree on it with a mean score m (0–100, over those k). With one provider the rating is its
// own score, as before there were several. With more, the rating says first how many agree
// and then how strongly:
//     every one names it (k = n)          80 + 20·m/100   (80–100)
//     all but one name it (k = n − 1)     40 + 19·m/100   (40–59)
//     two or more do not (k ≤ n − 2)           29·m/100   ( 0–29)
// The app gives a row stars by its rating's place between the lowest and the highest rating
// of the answer: four for the top quarter. Ratings are never below 0, so the top quarter
// starts at three quarters of the highest rating or above, and each band ends below three
// quarters of the start of the band above it (59 < 0.75·80, 29 < 0.75·40). So while the
// answer holds an artist more providers agree on, one that fewer name never has four stars:
// one source alone gives four stars only when it is the only one that answered. (When the
// providers share no artist at all there is no agreement to show, and the top of the answer
// has four stars as in any answer.)
// The artist's popularity is the highest any provider gives. Names are matched by MusicBrainz
// id where both sides know it (two ids differ: two artists, whatever their names), else by
// artistMatchKey; the spelling shown is that of the first provider in the order of asking
// that names the artist. The asked artist is dropped under any spelling.
SimilarArtistList ProviderRegistry::merged(const QList<ProviderList>& lists, const QString& asked)
{
    qsizetype answered = 0;
    for (const ProviderList& list : lists)
        answered += list.artists.isEmpty() ? 0 : 1;
    const QString askedKey = artistMatchKey(asked);
    SimilarArtistList artists;
    QHash<QString, qsizetype> byMbid;
    QHash<QString, qsizetype> byKey;
    for (const ProviderList& list : lists) {
        for (const SimilarArtist& artist : list.artists) {
            const QString key = artistMatchKey(artist.name);
            if (key == askedKey)
                continue;
            qsizetype index = -1;
            if (!artist.mbid.isEmpty())
                index = byMbid.value(artist.mbid, -1);
            if (index < 0) {
                index = byKey.value(key, -1);
                if (index >= 0 && !artist.mbid.isEmpty() && !artists[index].mbid.isEmpty() && artists[index].mbid != artist.mbid)
                    index = -1; // the same name, another artist
            }
            if (index < 0) {
                index = artists.size();
                artists.append({artist.name, 0, artist.popularity, artist.mbid});
                if (!byKey.contains(key))
                    byKey.insert(key, index); // the first of equal names keeps the key
            }
            SimilarArtist& merged = artists[index];
            const bool named = std::any_of(merged.sources.cbegin(), merged.sources.cend(),
                                           [&list](const SimilarArtistSource& source) { return source.provider == list.provider; });
            if (named)
                continue; // a provider's second spelling of one artist: its first (higher) score stands
            merged.sources.append({list.provider, artist.rating, artist.mbid});
            merged.popularity = std::max(merged.popularity, artist.popularity);
            if (merged.mbid.isEmpty() && !artist.mbid.isEmpty())
                merged.mbid = artist.mbid;
            if (!merged.mbid.isEmpty())
                byMbid.insert(merged.mbid, index);
        }
    }
    for (SimilarArtist& artist : artists) {
        double sum = 0;
        for (const SimilarArtistSource& source : artist.sources)
            sum += source.score;
        const double mean = sum / double(artist.sources.size());
        const qsizetype missing = answered - artist.sources.size();
        if (answered <= 1)
            artist.rating = mean;
        else if (missing == 0)
            artist.rating = 80 + 20 * mean / 100;
        else if (missing == 1)
            artist.rating = 40 + 19 * mean / 100;
        else
            artist.rating = 29 * mean / 100;
    }
    std::stable_sort(artists.begin(), artists.end(),
                     [](const SimilarArtist& a, const SimilarArtist& b) { return a.rating > b.rating; });
    // Two artists of one name (told apart by their ids) would be two equal rows: the better stays.
    QSet<QString> shown;
    SimilarArtistList result;
    for (SimilarArtist& artist : artists) {
        if (result.size() == maxResults)
            break;
        if (!shown.contains(foldArtistName(artist.name))) {
            shown.insert(foldArtistName(artist.name));
            result.append(std::move(artist));
        }
    }
    return result;
}

void ProviderRegistry::lookup(const QString& artist, Done done)
{
    const QString key = foldArtistName(artist);
    if (const auto running = m_running.value(key)) {
        running->waiting.append(std::move(done));
        return;
    }
    auto lookup = std::make_shared<Lookup>();
    lookup->artist = artist.simplified();
    lookup->key = key;
    lookup->waiting.append(std::move(done));
    if (plan(lookup) == 0) {
        finish(lookup);
        return;
    }
    m_running.insert(key, lookup);
    // Only a lookup that goes upstream is worth a claim: what is answered here costs nothing.
    bool upstream = false;
    for (qsizetype i = 0; i < m_providers.size(); ++i)
        upstream = upstream || (lookup->parts[i].state == Lookup::State::Asking && m_providers[i].provider->asksUpstream());
    if (upstream && !m_cache->tryClaim(key)) {
        // Another process sharing the cache asks upstream for this artist now: its answers are
        // waited for rather than asked again.
        lookup->waitingForClaim.start();
        waitForClaim(lookup);
        return;
    }
    lookup->claimed = upstream;
    askPlanned(lookup);
}

// Reads the cache for the lookup: the state of each provider, and how many are to be asked.
int ProviderRegistry::plan(const std::shared_ptr<Lookup>& lookup)
{
    lookup->parts.clear();
    lookup->parts.resize(m_providers.size());
    lookup->asking = 0;
    const QList<AnswerCache::Entry> cached = m_cache->findAll(lookup->artist);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype i = 0; i < m_providers.size(); ++i) {
        const QString name = m_providers[i].provider->name();
        Lookup::Part& part = lookup->parts[i];
        const auto entry = std::find_if(cached.cbegin(), cached.cend(), [&name](const AnswerCache::Entry& e) { return e.provider == name; });
        if (entry != cached.cend()) {
            part.entry = *entry;
            // A row dated in the future (a clock set back, a copied file) is stale, not fresh forever.
            const qint64 age = entry->fetched.secsTo(now);
            if (age >= 0 && age < m_maxAgeSeconds) {
                part.state = Lookup::State::Fresh;
                continue;
            }
        }
        if (knownNotFound(name, lookup->key)) {
            part.state = Lookup::State::NotFound;
            continue;
        }
        part.state = Lookup::State::Asking;
        ++lookup->asking;
    }
    return lookup->asking;
}

void ProviderRegistry::askPlanned(const std::shared_ptr<Lookup>& lookup)
{
    lookup->asked = true;
    for (qsizetype i = 0; i < m_providers.size(); ++i) {
        if (lookup->parts[i].state == Lookup::State::Asking)
            ask(lookup, i);
    }
}

// Tries the claim again every claimPollMs. Once it is free the other process has stored what
// it found, so the cache is read again and only what is still missing is asked for. A process
// that holds a claim for longer than any provider's deadline is stuck somewhere: then this one
// asks all the same.
void ProviderRegistry::waitForClaim(const std::shared_ptr<Lookup>& lookup)
{
    int longestDeadlineMs = 0;
    for (const Provider& provider : m_providers)
        longestDeadlineMs = std::max(longestDeadlineMs, provider.deadlineMs);
    const std::weak_ptr<Lookup> weak = lookup;
    QTimer::singleShot(claimPollMs, this, [this, weak, longestDeadlineMs] {
        const auto lookup = weak.lock();
        if (!lookup)
            return;
        const bool claimed = m_cache->tryClaim(lookup->key);
        if (!claimed && !lookup->waitingForClaim.hasExpired(longestDeadlineMs + claimPollMs)) {
            waitForClaim(lookup);
            return;
        }
        lookup->claimed = claimed;
        if (plan(lookup) == 0)
            finish(lookup);
        else
            askPlanned(lookup);
    });
}

void ProviderRegistry::ask(const std::shared_ptr<Lookup>& lookup, qsizetype index)
{
    const Provider& provider = m_providers.at(index);
    const std::weak_ptr<Lookup> weak = lookup;
    QTimer::singleShot(provider.deadlineMs, this, [this, weak, index] {
        if (const auto lookup = weak.lock(); lookup && lookup->parts[index].state == Lookup::State::Asking)
            settle(lookup, index, ProviderAnswer::failed(QStringLiteral("no answer within its deadline")));
    });
    // The lookup is held until the provider calls back (exactly once), so an answer that comes
    // after the deadline still reaches the cache.
    provider.provider->lookup(lookup->artist, [this, lookup, index](const ProviderAnswer& answer) {
        if (lookup->parts[index].state == Lookup::State::Asking) {
            settle(lookup, index, answer);
        } else if (const auto entry = cachedEntry(lookup->artist, m_providers[index].provider->name(), answer)) {
            qCInfo(lcServiceUpstream).noquote() << entry->provider << "answered late for" << lookup->artist << "- cached for the next lookup";
            m_cache->store(*entry);
            Q_EMIT lateAnswerCached(lookup->artist);
        }
    });
}

void ProviderRegistry::settle(const std::shared_ptr<Lookup>& lookup, qsizetype index, const ProviderAnswer& answer)
{
    const QString name = m_providers[index].provider->name();
    Lookup::Part& part = lookup->parts[index];
    if (const auto entry = cachedEntry(lookup->artist, name, answer)) {
        m_cache->store(*entry);
        part.entry = *entry;
        part.state = Lookup::State::Answered;
    } else if (answer.outcome == ProviderAnswer::Outcome::Failed) {
        part.state = Lookup::State::Failed;
        qCInfo(lcServiceUpstream).noquote() << name << "failed for" << lookup->artist << "-" << answer.detail;
    } else {
        part.state = Lookup::State::NotFound; // found, but nothing in the list could be sent
        rememberNotFound(name, lookup->key);
    }
    if (--lookup->asking == 0)
        finish(lookup);
}

void ProviderRegistry::finish(const std::shared_ptr<Lookup>& lookup)
{
    if (m_running.value(lookup->key) == lookup)
        m_running.remove(lookup->key);
    if (std::exchange(lookup->claimed, false))
        m_cache->releaseClaim(lookup->key);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ProviderList> lists;
    QStringList sources;
    QDateTime freshUntil;
    auto freshFor = [&freshUntil](const QDateTime& until) {
        if (!freshUntil.isValid() || until < freshUntil)
            freshUntil = until;
    };
    QString fromCache;
    QString fromStale;
    bool anyFailed = false;
    for (qsizetype i = 0; i < m_providers.size(); ++i) {
        const Lookup::Part& part = lookup->parts[i];
        switch (part.state) {
        case Lookup::State::Fresh:
            fromCache = QStringLiteral("cache");
            freshFor(part.entry->fetched.addSecs(m_maxAgeSeconds));
            break;
        case Lookup::State::Answered:
            sources.append(part.entry->provider);
            freshFor(part.entry->fetched.addSecs(m_maxAgeSeconds));
            break;
        case Lookup::State::NotFound:
            freshFor(now.addMSecs(notFoundMemoryMs));
            break;
        case Lookup::State::Asking:
        case Lookup::State::Failed:
            anyFailed = true;
            if (part.entry) {
                fromStale = QStringLiteral("stale");
                qCInfo(lcServiceUpstream).noquote() << "using an older answer of" << part.entry->provider << "for" << lookup->artist;
            }
            freshFor(now.addSecs(incompleteFreshSeconds));
            break;
        }
        if (part.entry && part.state != Lookup::State::NotFound)
            lists.append({part.entry->provider, part.entry->artists, part.entry->popularity});
    }
    LookupResult result;
    result.artists = merged(lists, lookup->artist);
    for (const ProviderList& list : lists)
        result.popularity = std::max(result.popularity, list.popularity);
    if (!fromCache.isEmpty())
        sources.append(fromCache);
    if (!fromStale.isEmpty())
        sources.append(fromStale);
    if (!result.artists.isEmpty()) {
        result.kind = LookupResult::Kind::Found;
        result.source = sources.join(QLatin1Char(','));
        result.freshUntil = freshUntil;
    } else {
        result.kind = anyFailed ? LookupResult::Kind::Unavailable : LookupResult::Kind::NotFound;
        result.popularity = 0;
        if (!lookup->asked)
            result.source = QStringLiteral("cache");
    }
    const QList<Done> waiting = std::exchange(lookup->waiting, {});
    for (const Done& done : waiting)
        done(result);
}

void ProviderRegistry::rememberNotFound(const QString& provider, const QString& key)
{
    if (m_notFound.size() >= notFoundMemorySize)
        m_notFound.clear();
    m_notFound.insert(provider + QLatin1Char('\n') + key, QDeadlineTimer(notFoundMemoryMs));
}

bool ProviderRegistry::knownNotFound(const QString& provider, const QString& key)
{
    const auto it = m_notFound.constFind(provider + QLatin1Char('\n') + key);
    if (it == m_notFound.constEnd())
        return false;
    if (!it->hasExpired())
        return true;
    m_notFound.erase(it);
    return false;
}
