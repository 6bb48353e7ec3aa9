// SPDX-License-Identifier: GPL-3.0-or-later
// stored_state <file> <artists> <lookups>: writes a defaults file as a long-time user has it,
// through the defaults store itself.
#include "StoredState.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool artistsOk = false;
    bool lookupsOk = false;
    const int artists = arguments.size() == 4 ? arguments[2].toInt(&artistsOk) : 0;
    const int lookups = arguments.size() == 4 ? arguments[3].toInt(&lookupsOk) : 0;
    if (!artistsOk || !lookupsOk || artists < 0 || lookups < 0) {
        std::fputs("usage: stored_state <file> <artists> <lookups>\n", stderr);
        return 2;
    }
    writeStoredState(arguments[1], artists, lookups);
    return 0;
}
