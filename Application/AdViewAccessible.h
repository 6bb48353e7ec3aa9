// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What assistive technology (through the AT-SPI bridge) finds of the banner: a named group
// holding the frame's text (the view's own text interface) and, after it, one link per link of
// the frame, each named by its text, placed where it is drawn, and activated with its press
// action as a click would be.

#include <QAccessibleObject>
#include <QAccessibleWidget>

class AdView;
class AdLink;

class AdViewAccessible : public QAccessibleWidget {
public:
    explicit AdViewAccessible(AdView* banner);

    // Registers the interfaces of the banner and its links with Qt (once per process).
    static void install();
    // Tells assistive technology that the banner's links were replaced.
    static void linksChanged(AdView* banner);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    AdView* banner() const;
};

class AdLinkAccessible : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit AdLinkAccessible(AdLink* link);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override;
    QRect rect() const override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AdLink* link() const;
};
