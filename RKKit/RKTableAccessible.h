// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What assistive technology sees of a kit table: a list whose rows are items, headings
// (caption strips) or separators, as each row's cell says, with the table interface for the
// selection. Qt's own list interface would call every row a list item, the blank divider rows
// and the captions included.

class QAccessibleInterface;
class QObject;
class QString;

namespace RKTableAccessible {

// Qt's accessibility asks this for every kit table; installed by the first table made.
QAccessibleInterface* factory(const QString& className, QObject* object);
void install();

} // namespace RKTableAccessible
