// SPDX-License-Identifier: GPL-3.0-or-later
// service_cache_fill <cache> <artists>: fills a service's answer cache (a file, or a
// postgresql:// database) with that many distinct artists, each with a fresh answer of the
// offline catalog of 30 similar artists, through the cache itself. The names are those
// bench/service-many-artists.sh asks for: "Listener Artist N", N from 1.
#include "Service/AnswerCache.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool ok = false;
    const int artists = arguments.size() == 3 ? arguments[2].toInt(&ok) : 0;
    if (!ok || artists < 1) {
        std::fputs("usage: service_cache_fill <cache file or postgresql:// address> <artists>\n", stderr);
        return 2;
    }
    // Room for every artist: the default limits would keep only the newest.
    AnswerCache cache(arguments[1], {qint64(artists) + 1000, 1024LL * 1024 * 1024});
    if (!cache.openError().isEmpty()) {
        std::fprintf(stderr, "service_cache_fill: %s\n", qPrintable(cache.openError()));
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int n = 1; n <= artists; ++n) {
        SimilarArtistList similar;
        for (int i = 0; i < 30; ++i)
            similar.append({QStringLiteral("Similar Artist %1 of %2").arg(i).arg(n), 100.0 - i * 3, double((n + i) % 100)});
        cache.store({QStringLiteral("Listener Artist %1").arg(n), QStringLiteral("catalog"), now, double(n % 100), similar});
    }
    std::printf("%lld answers\n", static_cast<long long>(cache.rowCount()));
    return 0;
}
