// SPDX-License-Identifier: GPL-3.0-or-later
#include "Service/ProviderTable.h"
#include "Service/ServiceLogging.h"

#include "Service/CatalogProvider.h"
#include "Service/LastFmProvider.h"
#include "Service/ListenBrainzProvider.h"
#include "Service/ServiceConfig.h"

#include <QtDebug>

#include <algorithm>
#include <limits>

// The table is built once, on the first call, and shared by every caller after that; the third
// field of each entry is its requestsInTurn.
const QList<ProviderKind>& providerKinds()
{
    // The offline catalog first: it answers at once and without a network.
    static const QList<ProviderKind> kinds{
        {QStringLiteral("catalog"), [](const ServiceConfig&, UpstreamClient*) -> SimilarArtistProvider* {
             return new CatalogProvider;
         }, 0},
        {QStringLiteral("listenbrainz"), [](const ServiceConfig& config, UpstreamClient* client) -> SimilarArtistProvider* {
             ListenBrainzProvider::Settings settings;
             settings.musicBrainzUrl = config.musicBrainzUrl;
             settings.listenBrainzUrl = config.listenBrainzUrl;
             settings.algorithm = config.listenBrainzAlgorithm;
             settings.minimumScore = config.musicBrainzMinimumScore;
             settings.musicBrainzIntervalMs = config.musicBrainzIntervalMs;
             return new ListenBrainzProvider(settings, client);
         }, 2}, // a MusicBrainz search, then the similar artists
        {QStringLiteral("lastfm"), [](const ServiceConfig& config, UpstreamClient* client) -> SimilarArtistProvider* {
             // An empty key makes this factory return null, so Last.fm is left out of the
             // providers for this configuration instead of failing later.
             if (config.lastFmApiKey.isEmpty()) {
                 qCInfo(lcServiceUpstream).noquote() << "no Last.fm API key, Last.fm is not asked";
                 return nullptr;
             }
             return new LastFmProvider(config.lastFmUrl, config.lastFmApiKey, client);
         }, 1},
    };
    return kinds;
}

int ProviderKind::deadlineMs(const ServiceConfig& config) const
{
    // The product is taken in 64 bits and then clamped to int, so a huge time-out cannot overflow;
    // for example, listenbrainz with 2 turns and an 8000 ms time-out gets 16000 ms, and the
    // catalog's 0 is raised to 1, which gives 8000 ms.
    const qint64 ms = qint64(std::max(1, requestsInTurn)) * config.upstreamTimeoutMs;
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}
