// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A music index file for the benchmarks, written through SQL straight into the scanner's own
// tables, so a 100,000-track index takes a second instead of a scan of 100,000 files.

#include <QString>

#include <functional>

// Writes `tracks` tracks into a new index file at `path`: track i is by artistOf(i) (also its
// album artist), on "Album <i / 10 % 10>" as track i % 10 + 1, 200 s long. Answers `path`.
QString writeIndexFile(const QString& path, int tracks, const std::function<QString(int)>& artistOf);
