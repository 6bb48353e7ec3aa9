// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application/AdViewAccessible.h"

#include "Application/AdView.h"

namespace {

// Qt asks every installed factory for each object; this one answers only for the banner widget and
// its link objects, matched by class name, and returns null for anything else.
QAccessibleInterface* bannerInterfaces(const QString& className, QObject* object)
{
    if (className == QLatin1String("AdView") && object && object->isWidgetType())
        return new AdViewAccessible(static_cast<AdView*>(object));
    if (className == QLatin1String("AdLink") && object)
        return new AdLinkAccessible(static_cast<AdLink*>(object));
    return nullptr;
}

} // namespace

AdViewAccessible::AdViewAccessible(AdView* banner)
    : QAccessibleWidget(banner, QAccessible::Grouping)
{
}

void AdViewAccessible::install()
{
    // The static is set once per process, so the factory is installed only once, however many
    // times the banner's constructor calls install().
    static const bool installed = [] {
        QAccessible::installFactory(bannerInterfaces);
        return true;
    }();
    Q_UNUSED(installed);
}

void AdViewAccessible::linksChanged(AdView* banner)
{
    // With no assistive technology listening, no event is built or sent.
    if (!QAccessible::isActive())
        return;
    // ObjectReorder tells clients to read the children again, after readLinks() has made a new set
    // of link objects.
    QAccessibleEvent event(banner, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

AdView* AdViewAccessible::banner() const
{
    return static_cast<AdView*>(widget());
}

int AdViewAccessible::childCount() const
{
    // The widget's own children come first, then one per link: one child widget and three links
    // give four.
    return QAccessibleWidget::childCount() + int(banner()->links().size());
}

QAccessibleInterface* AdViewAccessible::child(int index) const
{
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets)
        return QAccessibleWidget::child(index);
    // A link is found by its own index rather than by position among the QObject children: with
    // one child widget, index 3 is link 2.
    const QList<AdLink*> links = banner()->findChildren<AdLink*>(QString(), Qt::FindDirectChildrenOnly);
    for (AdLink* link : links) {
        if (link->index() == index - widgets)
            return QAccessible::queryAccessibleInterface(link);
    }
    // Null when no link object carries that index.
    return nullptr;
}

int AdViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Numbered after the widget children, matching child().
    if (child && child->role() == QAccessible::Link) {
        if (auto* link = qobject_cast<AdLink*>(child->object()); link && link->banner() == banner())
            return QAccessibleWidget::childCount() + link->index();
    }
    return QAccessibleWidget::indexOfChild(child);
}

AdLinkAccessible::AdLinkAccessible(AdLink* link)
    : QAccessibleObject(link)
{
}

AdLink* AdLinkAccessible::link() const
{
    return static_cast<AdLink*>(object());
}

void* AdLinkAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Only the action interface is offered, for pressing the link.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QAccessibleInterface* AdLinkAccessible::parent() const
{
    return QAccessible::queryAccessibleInterface(link()->banner());
}

QString AdLinkAccessible::text(QAccessible::Text type) const
{
    const auto& links = link()->banner()->links();
    // An index past the banner's current links gets empty text.
    if (link()->index() >= int(links.size()))
        return {};
    const AdView::Link& shown = links[size_t(link()->index())];
    switch (type) {
    case QAccessible::Name:
        return shown.name;
    case QAccessible::Value:
        return shown.url.toString();
    default:
        return {};
    }
}

QAccessible::State AdLinkAccessible::state() const
{
    QAccessible::State state;
    state.focusable = true;
    state.linked = true;
    // Invisible follows the whole banner, not whether this link is on screen.
    state.invisible = !link()->banner()->isVisible();
    return state;
}

QRect AdLinkAccessible::rect() const
{
    AdView* banner = link()->banner();
    const QRect local = banner->linkRect(link()->index());
    // linkRect() is in the banner's coordinates; assistive technology wants screen coordinates.
    return QRect(banner->mapToGlobal(local.topLeft()), local.size());
}

QStringList AdLinkAccessible::actionNames() const
{
    return {pressAction()};
}

void AdLinkAccessible::doAction(const QString& actionName)
{
    if (actionName == pressAction())
        link()->banner()->activateLink(link()->index());
}
