// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// "corvale.library": the music index's quiet lines.
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
