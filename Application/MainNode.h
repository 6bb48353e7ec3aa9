// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The root: the content of the browser's first column. Fixed entries (a caption, the
// playing-artist follower, the curated picks, the recommendations and a separator), then one
// lookup entry per saved artist name. The saved names survive restarts.

#include "Application/Node.h"

class MainNode : public Node {
public:
    static constexpr int numberOfFixedEntries = 5;

    // Builds the fixed entries and the saved lookups, and saves them at quit.
    void init() override;
    void loadDefaults();
    void saveDefaults();
    // Finds the entry whose primary text is the same name (fixed entries included), or appends
    // a new lookup for it; with select, selects it in column 0 and gives column 0 the keyboard
    // focus. The name is cleaned first; a name that is empty once cleaned is refused.
    void addNewLookupNodeWithStringAndSelect(const QString& name, bool select);

    // A name as it is looked up and saved: spaces of any kind around it dropped, and composed
    // (NFC), so a name typed with a combining accent is the same as one typed with the accented
    // letter.
    static QString cleanedName(const QString& name);
    // Whether two names are the same artist for "already saved": cleaned, then compared
    // without regard to case.
    static bool isSameName(const QString& a, const QString& b);
    // Whether the entry is a saved lookup (which the user may delete), not a fixed entry.
    static bool isSavedLookup(const Node& node);
};
