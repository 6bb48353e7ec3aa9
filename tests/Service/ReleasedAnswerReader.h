// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Application/Correlation.h"

#include <QStringView>

#include <vector>

// The answer reader of the app as released before answers named their sources (records of
// name, rating and popularity only). Never change it: it stands for the apps already out
// there, which must read every new answer to the same records.
namespace ReleasedAnswerReader {
std::vector<Correlation> parseCorrelations(QStringView xml);
}
