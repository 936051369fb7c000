#pragma once

#include "ui/window.h"

#include <QHash>

#include <functional>

class QWidget;

namespace zb::desktop {

// The elements that are real Qt widgets (gauges, buttons and text boxes),
// because they own the keyboard focus and the platform's look: created as
// children of the canvas, kept in step with their elements, and chained in
// the window's tab order.
class WidgetMirror {
public:
    // Runs a handler of the model as an event of the canvas.
    using HandOver = std::function<void(const std::function<void()> &handler)>;

    WidgetMirror(QWidget &canvas, ui::Window &window, HandOver handOver);

    // Whether elements of this kind are widgets; the others are painted.
    static bool isWidget(ui::ElementKind kind);

    // The widget that shows the element, or null for a painted one.
    QWidget *widgetOf(const ui::Element &element) const { return m_widgets.value(&element); }

    // Makes the element's widget show the element as it is now.
    void sync(const ui::Element &element);

private:
    QWidget *create(ui::Element &element);
    void chainFocus(ui::Window &window);

    QWidget &m_canvas;
    HandOver m_handOver;
    QHash<const ui::Element *, QWidget *> m_widgets;
};

} // namespace zb::desktop
