/*
 * Turns mouse positions in twips into calls of the handlers set on a window's elements. Events
 * find their element through hitTest, which walks the list in registration order, and a click
 * needs mousePress and mouseRelease to find the same one. The lists hold plain pointers and own
 * nothing.
 */
#include "window.h"

#include <utility>

namespace zb::ui {

Window::Window(QString name, QString caption, QSize clientTwips, Frame frame)
    : m_name(std::move(name))
    , m_caption(std::move(caption))
    , m_client(clientTwips)
    , m_frame(frame)
{ }

Window::~Window() = default;

Element *Window::find(const QString &name) const
{
    for (Element *element : m_elements)
        if (element->name() == name)
            return element;
    for (Timer *timer : m_timers)
        if (timer->name() == name)
            return timer;
    return nullptr;
}

QRect absoluteBox(const Element &element)
{
    QRect box = element.box();
    // A child's box counts from its panel's inner area: a child at 100, 50 in an inner area
    // starting at 600, 300 lands at 700, 350.
    if (const Panel *panel = element.parent())
        box.translate(panel->innerBox().topLeft());
    return box;
}

Element *Window::hitTest(QPoint twips) const
{
    for (Element *element : m_elements) {
        // Children are found through their panel, which lies below them.
        if (element->parent() || !element->isVisible() || !element->box().contains(twips))
            continue;
        if (const auto *panel = as<Panel>(element)) {
            // On its border the panel itself is hit, even where a child's box reaches over it.
            if (!panel->innerBox().contains(twips))
                return element;
            for (Element *child : m_elements) {
                if (child->parent() == panel && child->isVisible()
                    && absoluteBox(*child).contains(twips))
                    return child;
            }
        }
        return element;
    }
    return nullptr;
}

void Window::mouseMove(QPoint twips)
{
    if (Element *element = hitTest(twips)) {
        if (element->onMouseMove)
            element->onMouseMove();
    } else if (onSurfaceMouseMove) {
        onSurfaceMouseMove();
    }
}

void Window::mousePress(QPoint twips)
{
    m_pressed = hitTest(twips);
}

void Window::mouseRelease(QPoint twips)
{
    // Forgotten before the handler runs, so a second release without a new press clicks nothing.
    Element *pressed = std::exchange(m_pressed, nullptr);
    if (pressed && pressed == hitTest(twips) && pressed->onClick)
        pressed->onClick();
}

void Window::doubleClick(QPoint twips)
{
    m_pressed = nullptr;
    if (Element *element = hitTest(twips); element && element->onDoubleClick)
        element->onDoubleClick();
}

void Window::registerElement(Element &element)
{
    m_elements.push_back(&element);
}

void Window::notifyChanged(const Element &element)
{
    if (m_view)
        m_view->elementChanged(element);
}

} // namespace zb::ui
