// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Opening an address in the application the desktop registered for its scheme.

#include <QString>

namespace DesktopLinks {

// Opens the address as written. An address that a URL object would rewrite (a scheme whose
// "host" is really a name, as in "acquisitionsearch://Pink%20Floyd", which URL rules would
// lower-case or refuse) goes to the desktop's opener, xdg-open, byte for byte; any other goes
// through QDesktopServices. False when the address is not one: no scheme, a space or a
// character outside printable ASCII.
bool openAddress(const QString& address);

} // namespace DesktopLinks
