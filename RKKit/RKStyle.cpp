// SPDX-License-Identifier: GPL-3.0-or-later
#include "RKKit/RKStyle.h"

#include "RKKit/RKImages.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

namespace {

// A grey disc with a white cross, as text fields show it.
RKImage clearTextImage()
{
    // The callback receives the size to draw at, and every length below is taken from it rather
    // than fixed, so the cross scales with the image.
    return RKImage(QSizeF(16, 16), [](QPainter& painter, const QSizeF& size) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by 1.5 on each side, so on 16 by 16 the disc is 13 across and centred.
        const QRectF disc = QRectF(QPointF(0, 0), size).adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128, 200));
        painter.drawEllipse(disc);
        // Each arm reaches 0.2 of the disc's width from the centre: 2.6 on a 13-wide disc, so each
        // stroke spans 5.2. The pen is a tenth of the width, 1.6.
        const qreal arm = disc.width() * 0.2;
        const QPointF centre = disc.center();
        painter.setPen(QPen(Qt::white, size.width() / 10.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
        painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
    });
}

// Two chevrons pointing along the bar ("»"), or down for a vertical bar, in the text colour.
RKImage extensionImage(bool horizontal, QColor colour)
{
    return RKImage(QSizeF(16, 16), [horizontal, colour](QPainter& painter, const QSizeF& size) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving the origin to the top-right corner and turning a quarter turn sends a drawn point
        // (x, y) to (w − y, x), so chevrons drawn pointing right point down and stay inside the
        // square.
        if (!horizontal) {
            painter.translate(size.width(), 0);
            painter.rotate(90);
        }
        painter.setPen(QPen(colour, size.width() / 12.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const qreal w = size.width(), h = size.height();
        // The chevrons start at 0.3 and 0.55 of the width and are each 0.2 wide: on 16 points they
        // cover 4.8 to 8 and 8.8 to 12, each from 0.3 to 0.7 of the height with its tip at the
        // middle.
        for (qreal x : {0.3 * w, 0.55 * w}) {
            QPainterPath chevron;
            chevron.moveTo(x, 0.3 * h);
            chevron.lineTo(x + 0.2 * w, 0.5 * h);
            chevron.lineTo(x, 0.7 * h);
            painter.drawPath(chevron);
        }
    });
}

} // namespace

RKStyle::RKStyle(const QString& baseStyleName)
    : QProxyStyle(baseStyleName)
{
}

QIcon RKStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // Only the clear button and the two extension buttons are drawn here; every other pixmap goes
    // to the base style unchanged.
    switch (standardIcon) {
    case SP_LineEditClearButton:
        return RKImages::icon(clearTextImage());
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton: {
        // The widget's palette when one is given, else the application's, so the chevrons match
        // the button text of the bar they sit on.
        const QColor text = (widget ? widget->palette() : QGuiApplication::palette()).color(QPalette::ButtonText);
        // The horizontal drawing only for the horizontal button; the vertical one gets the rotated
        // chevrons.
        return RKImages::icon(extensionImage(standardIcon == SP_ToolBarHorizontalExtensionButton, text));
    }
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}
