// SPDX-License-Identifier: GPL-3.0-or-later
// The tagged answer of the similar-artist service, as the app reads it.
#include "Application/Correlation.h"
#include "Application/TaggedAnswerReader.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const Correlation& record : TaggedAnswerReader::parseCorrelations(text)) {
        // Every record names someone and carries numbers a ranking can add up and store.
        if (record.name.isEmpty() || !std::isfinite(record.rating) || !std::isfinite(record.popularity))
            __builtin_trap();
        // Its sources are bounded, named, and scored on the 0–100 scale.
        if (record.sources.size() > TaggedAnswerReader::maxSourcesPerRecord)
            __builtin_trap();
        for (const CorrelationSource& source : record.sources) {
            if (source.name.isEmpty() || !(source.score >= 0.0f && source.score <= 100.0f))
                __builtin_trap();
        }
    }
    return 0;
}
