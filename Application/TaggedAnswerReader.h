// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reader of the tagged answer that the service's answer writer (Service/TaggedAnswer)
// writes: the one place the app knows the answer's markup.

#include "Application/Correlation.h"

#include <QStringView>

#include <vector>

namespace TaggedAnswerReader {

// The most sources read for one record; more are ignored.
constexpr qsizetype maxSourcesPerRecord = 16;

// The tagged answer: records split at "<r>", the piece before the first and the first record
// skipped; in each later piece the first <a>…</a>, <c>…</c> and <p>…</p>, and every
// <source name="…" score="…" mbid="…"/> element (up to maxSourcesPerRecord) as the record's
// sources, in order.
std::vector<Correlation> parseCorrelations(QStringView xml);

} // namespace TaggedAnswerReader
