// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The platform's style (or the one the user chose), with the kit drawing the few standard icons
// the window shows from its first frame: the text field's clear button and the menu bar's
// overflow button. The style would look those up in the icon theme, and reading the theme's
// index (thousands of lines for hicolor) was a fifth of the window's start and its largest
// heap use. Drawn, they are sharp at every ratio.

#include <QProxyStyle>

class RKStyle : public QProxyStyle {
    Q_OBJECT
public:
    // On top of a new instance of the style of that name.
    explicit RKStyle(const QString& baseStyleName);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
