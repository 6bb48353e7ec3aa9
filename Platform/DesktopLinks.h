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

// Whether an application on this system takes links of the scheme (compared without regard to
// case): http and https always; any other when a desktop file in the XDG applications folders
// declares x-scheme-handler/<scheme>, as each folder's mimeinfo.cache lists it (or, in a
// folder without one, as its desktop files' MimeType lines say). The folders are read once,
// at the first question, and the answers kept: reading them costs a few milliseconds and
// never starts a process, so a row may ask while it is painted.
bool hasApplicationForScheme(const QString& scheme);
// Forgets the kept answers; the next question reads the folders again (after the desktop's
// applications changed, or in tests that set the XDG folders).
void forgetApplicationsForSchemes();

} // namespace DesktopLinks
