// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A defaults file as a long-time user has it: `artists` records in "HistoricalCorrelations"
// (names of every script: accents, CJK, Cyrillic, spaces; totals summed from several
// single-precision ratings, as a history sums them) and `lookups` saved names in
// "CorrelationLookupNodes", written by the defaults store itself.

#include <QString>

void writeStoredState(const QString& path, int artists, int lookups);
