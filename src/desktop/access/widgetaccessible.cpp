/*
 * Presents the canvas and its progress bars to Qt's accessibility as elements of the game. The
 * canvas keeps no list of children: each call asks the CanvasAccessibility found for it, where a
 * null panel stands for the top level, and without one it answers as childless. A bar looks its
 * gauge up through its parent canvas on each call, and gives Qt's own text or empty values when
 * there is none.
 */
#include "widgetaccessible.h"

#include "canvasaccessibility.h"
#include "desktop/canvas/formcanvas.h"
#include "desktop/canvas/geometry.h"
#include "seen.h"

#include <QProgressBar>

#include <algorithm>

namespace zb::desktop {

CanvasAccessible::CanvasAccessible(FormCanvas *canvas)
    : QAccessibleWidget(canvas, QAccessible::Client)
{ }

FormCanvas *CanvasAccessible::canvas() const
{
    return static_cast<FormCanvas *>(widget());
}

int CanvasAccessible::childCount() const
{
    const CanvasAccessibility *told = CanvasAccessibility::of(*canvas());
    return canvas()->model() && told ? told->childCountOf(nullptr) : 0;
}

QAccessibleInterface *CanvasAccessible::child(int index) const
{
    CanvasAccessibility *told = CanvasAccessibility::of(*canvas());
    return told ? told->childOf(nullptr, index) : nullptr;
}

int CanvasAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    CanvasAccessibility *told = CanvasAccessibility::of(*canvas());
    return told ? told->indexAmongChildrenOf(nullptr, child) : -1;
}

QAccessibleInterface *CanvasAccessible::childAt(int x, int y) const
{
    CanvasAccessibility *told = CanvasAccessibility::of(*canvas());
    if (!canvas()->model() || !told)
        return nullptr;
    const QPoint local = canvas()->mapFromGlobal(QPoint(x, y));
    const ui::Element *hit = canvas()->model()->hitTest(toTwips(local));
    // A hit inside a panel is answered with the panel, because the element itself is the panel's
    // child and not the canvas's.
    if (hit && hit->parent())
        hit = hit->parent();
    if (!hit || !hit->isTold())
        return nullptr;
    return told->interfaceOf(*hit);
}

QAccessibleInterface *CanvasAccessible::focusChild() const
{
    const CanvasFocus &focus = canvas()->focus();
    CanvasAccessibility *told = CanvasAccessibility::of(*canvas());
    if (const ui::Element *current = focus.current(); told && current && focus.shows(*current))
        return told->interfaceOf(*current);
    return QAccessibleWidget::focusChild();
}

GaugeAccessible::GaugeAccessible(QProgressBar *bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar)
{ }

QString GaugeAccessible::text(QAccessible::Text t) const
{
    const ui::Gauge *shown = gauge();
    if (!shown)
        return QAccessibleWidget::text(t);
    switch (t) {
    case QAccessible::Name:
        return seen::told(shown->accessibleName);
    case QAccessible::Value:
    case QAccessible::Description:
        return seen::told(shown->accessibleValue);
    default:
        return QAccessibleWidget::text(t);
    }
}

// The caller turns the void pointer straight back into the interface it asked for. With several
// bases these lie at different addresses, so each branch has to convert to the right base first.
void *GaugeAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant GaugeAccessible::currentValue() const
{
    return gauge() ? gauge()->value() : QVariant();
}

QVariant GaugeAccessible::maximumValue() const
{
    return gauge() ? gauge()->maximum() : QVariant();
}

QVariant GaugeAccessible::minimumValue() const
{
    return gauge() ? gauge()->minimum() : QVariant();
}

QRect GaugeAccessible::characterRect(int offset) const
{
    const int count = characterCount();
    // An empty text has a count of 0 and leaves here, before the divisions below.
    if (offset < 0 || offset >= count)
        return {};
    const QRect bar = rect();
    // Both edges come from the same formula, so neighbours meet without gaps: 3 characters on a
    // bar 100 wide take 33, 33 and 34 pixels. Where a share rounds to nothing, it still gets one
    // pixel.
    const int left = bar.left() + bar.width() * offset / count;
    const int right = bar.left() + bar.width() * (offset + 1) / count;
    return QRect(left, bar.top(), std::max(1, right - left), bar.height());
}

// The element the bar shows, as its canvas knows it.
const ui::Gauge *GaugeAccessible::gauge() const
{
    const auto *canvas = qobject_cast<const FormCanvas *>(widget()->parentWidget());
    return canvas ? ui::as<ui::Gauge>(canvas->elementOf(widget())) : nullptr;
}

} // namespace zb::desktop
