/*
 * Answers a screen reader's questions about painted elements and about notifications. Little is
 * stored: names, boxes and states are read from the model and the canvas at each call, while
 * questions about children go to CanvasAccessibility, which keeps the tree. The canvas is held by
 * a QPointer but the element by a plain reference, so isValid() has to come before the element is
 * read once the model may be gone. A notification differs in carrying its own text and a shown
 * flag, which CanvasAccessibility::announce() switches.
 */
#include "elementaccessible.h"

#include "canvasaccessibility.h"
#include "desktop/canvas/formcanvas.h"
#include "desktop/canvas/geometry.h"
#include "desktop/canvas/labeltexts.h"
#include "seen.h"

#include <QFontMetrics>

namespace zb::desktop {

ElementAccessible::ElementAccessible(
    FormCanvas &canvas, CanvasAccessibility &accessibility, const ui::Element &element)
    : m_canvas(&canvas)
    , m_accessibility(accessibility)
    , m_element(element)
{ }

bool ElementAccessible::isValid() const
{
    // The QPointer turns null when the canvas is destroyed; the model can go earlier, while the
    // canvas still stands. Either one ends the validity.
    return m_canvas && m_canvas->model();
}

QWindow *ElementAccessible::window() const
{
    return isValid() ? m_canvas->window()->windowHandle() : nullptr;
}

QAccessibleInterface *ElementAccessible::parent() const
{
    if (!isValid())
        return nullptr;
    // Must agree with the grouping by parent() in CanvasAccessibility, or walking up from a child
    // would not lead back to where it was listed.
    if (const ui::Panel *panel = m_element.parent())
        return m_accessibility.interfaceOf(*panel);
    return QAccessible::queryAccessibleInterface(m_canvas.data());
}

int ElementAccessible::childCount() const
{
    return isValid() ? m_accessibility.childCountOf(&m_element) : 0;
}

QAccessibleInterface *ElementAccessible::child(int index) const
{
    // For the status bar, the indexes after its told elements are notifications; an index out of
    // range gives null.
    return m_accessibility.childOf(&m_element, index);
}

int ElementAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return m_accessibility.indexAmongChildrenOf(&m_element, child);
}

QAccessibleInterface *ElementAccessible::childAt(int x, int y) const
{
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface *candidate = child(i);
        // Hidden notifications stay among the status bar's children with the bar's own rectangle,
        // so without the test for invisible they would be hit too. Where children overlap, the
        // first in reading order wins.
        if (!candidate->state().invisible && candidate->rect().contains(x, y))
            return candidate;
    }
    return nullptr;
}

QString ElementAccessible::text(QAccessible::Text t) const
{
    if (!isValid())
        return {};
    switch (t) {
    case QAccessible::Name:
        return seen::told(m_element.accessibleName);
    case QAccessible::Description:
        return seen::told(m_element.accessibleDescription);
    case QAccessible::Value:
        return seen::told(m_element.accessibleValue);
    default:
        return {};
    }
}

QRect ElementAccessible::rect() const
{
    if (!isValid())
        return {};
    const QRect local = toPixels(ui::absoluteBox(m_element));
    // Only the corner is mapped to the screen; the size is already in the canvas's pixels.
    return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role ElementAccessible::role() const
{
    switch (m_element.kind()) {
    case ui::ElementKind::Label:
        return m_element.accessibleRole == ui::Element::Role::StatusBar ? QAccessible::StatusBar
                                                                        : QAccessible::StaticText;
    case ui::ElementKind::Picture:
        // A picture that does something when clicked is a button.
        return m_element.onClick ? QAccessible::Button : QAccessible::Graphic;
    case ui::ElementKind::Panel:
        return QAccessible::Pane;
    default:
        return QAccessible::NoRole;
    }
}

QAccessible::State ElementAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.invisible = !seen::isSeen(m_element);
    // Offscreen follows from invisible, but a seen element can also be offscreen when its box lies
    // wholly outside the canvas.
    state.offscreen
        = state.invisible || !m_canvas->rect().intersects(toPixels(ui::absoluteBox(m_element)));
    const CanvasFocus &focus = m_canvas->focus();
    state.focusable = focus.isFocusable(m_element);
    state.focused = state.focusable && focus.shows(m_element);
    state.readOnly = m_element.kind() == ui::ElementKind::Label;
    return state;
}

void *ElementAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The result travels as a void pointer, so the cast to the exact base has to happen here: each
    // base sits at its own address within the object.
    if (type == QAccessible::ActionInterface && role() == QAccessible::Button)
        return static_cast<QAccessibleActionInterface *>(this);
    if (type == QAccessible::TextInterface && ui::as<ui::Label>(&m_element))
        return static_cast<QAccessibleTextInterface *>(this);
    return nullptr;
}

QRect ElementAccessible::characterRect(int offset) const
{
    const auto *label = ui::as<ui::Label>(&m_element);
    const QString shown = toldText();
    if (!label || offset < 0 || offset >= shown.size())
        return {};
    // Measured on the told text in the label's font. With a box from x 10, 100 wide, and a text 30
    // wide, right alignment starts at 109 + 1 - 30 = 80 and centring at 10 + 70 / 2 = 45.
    // QRect::right() is the last pixel inside, hence the + 1.
    const QFontMetrics metrics(toQFont(label->look().font));
    QRect box = rect();
    if (label->look().border)
        box.adjust(LabelTexts::borderWidth, LabelTexts::borderWidth, -LabelTexts::borderWidth,
            -LabelTexts::borderWidth);
    const int width = metrics.horizontalAdvance(shown);
    int left = box.left();
    if (label->look().align == ui::Align::Right)
        left = box.right() + 1 - width;
    else if (label->look().align == ui::Align::Center)
        left = box.left() + (box.width() - width) / 2;
    // The advance of everything before the character gives its left edge; offset 0 adds nothing.
    left += metrics.horizontalAdvance(shown.left(offset));
    return QRect(left, box.top(), metrics.horizontalAdvance(shown.at(offset)), metrics.height());
}

void ElementAccessible::doAction(const QString &actionName)
{
    // An element hidden or covered since the reader found it is not clicked.
    if (actionName == pressAction() && seen::isSeen(m_element))
        m_canvas->click(m_element);
}

NotificationAccessible::NotificationAccessible(FormCanvas &canvas,
    CanvasAccessibility &accessibility, const ui::Element *statusBar, QString said)
    : m_canvas(&canvas)
    , m_accessibility(accessibility)
    , m_statusBar(statusBar)
    , m_said(std::move(said))
{ }

bool NotificationAccessible::isValid() const
{
    return m_canvas && m_canvas->model();
}

QWindow *NotificationAccessible::window() const
{
    return isValid() ? m_canvas->window()->windowHandle() : nullptr;
}

QAccessibleInterface *NotificationAccessible::parent() const
{
    if (!isValid())
        return nullptr;
    // Without a status bar the notifications count as children of the window itself, since
    // childCountOf() then matches null with null.
    if (m_statusBar)
        return m_accessibility.interfaceOf(*m_statusBar);
    return QAccessible::queryAccessibleInterface(m_canvas.data());
}

QString NotificationAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? m_said : QString();
}

QRect NotificationAccessible::rect() const
{
    const QAccessibleInterface *where = parent();
    return where ? where->rect() : QRect();
}

QAccessible::State NotificationAccessible::state() const
{
    QAccessible::State state;
    state.invalid = !isValid();
    // announce() reads this flag to skip notifications it has already hidden.
    state.invisible = state.offscreen = !m_shown;
    state.readOnly = true;
    return state;
}

void *NotificationAccessible::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                              : nullptr;
}

} // namespace zb::desktop
