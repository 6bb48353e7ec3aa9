// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The application's browser: its columns carry the metal header strip, its root is the
// application's root of lookups and fixed entries, and Delete removes saved lookups only.

#include "Application/Browser/BrowserView.h"

class MainNode;

class CVBrowserView : public BrowserView {
    Q_OBJECT
public:
    explicit CVBrowserView(QWidget* parent = nullptr);

    std::shared_ptr<MainNode> mainNode() const;
    void addLookup(const QString& name, bool select) override;
    bool canDeleteNode(const Node& node) const override;
};
