// SPDX-License-Identifier: GPL-3.0-or-later
#include "Platform/LoggingCategories.h"

// Defines each category the header declares, under the dotted name that logging rules match, so
// one area's messages can be switched on alone.
Q_LOGGING_CATEGORY(lcNetwork, "corvale.network")
Q_LOGGING_CATEGORY(lcPlayer, "corvale.player")
Q_LOGGING_CATEGORY(lcDefaults, "corvale.defaults")
Q_LOGGING_CATEGORY(lcImages, "corvale.images")
Q_LOGGING_CATEGORY(lcBrowser, "corvale.browser")
Q_LOGGING_CATEGORY(lcApplication, "corvale.application")
Q_LOGGING_CATEGORY(lcBanner, "corvale.banner")
