#include "canvasfocus.h"

#include "artwork.h"
#include "geometry.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>

namespace zb::desktop {

namespace {

// The focus frame is this many pixels wide, inside the element's box.
constexpr int frameWidth = 2;

} // namespace

CanvasFocus::CanvasFocus(QWidget &canvas, ui::Window &window, const WidgetMirror &widgets,
    WidgetMirror::HandOver handOver)
    : m_canvas(canvas)
    , m_widgets(widgets)
    , m_handOver(std::move(handOver))
{
    for (const ui::Element *element : window.tabOrder()) {
        if (widgets.widgetOf(*element))
            m_widgetsAfter.push_back(element);
        else
            m_painted.push_back(element);
    }
    const std::vector<const ui::Element *> shown = shownElements();
    m_anyShown = !shown.empty();
    m_current = m_anyShown ? shown.front() : nullptr;
    canvas.setFocusPolicy(m_anyShown ? Qt::StrongFocus : Qt::NoFocus);
    if (QWidget *top = canvas.window(); top != &canvas)
        top->installEventFilter(this);
}

bool CanvasFocus::isFocusable(const ui::Element &element) const
{
    return std::find(m_painted.begin(), m_painted.end(), &element) != m_painted.end();
}

bool CanvasFocus::shows(const ui::Element &element) const
{
    return m_current == &element && m_canvas.hasFocus() && element.isVisible();
}

std::vector<const ui::Element *> CanvasFocus::shownElements() const
{
    std::vector<const ui::Element *> shown;
    std::copy_if(m_painted.begin(), m_painted.end(), std::back_inserter(shown),
        [](const ui::Element *element) { return element->isVisible(); });
    return shown;
}

void CanvasFocus::focusIn(Qt::FocusReason reason)
{
    const std::vector<const ui::Element *> shown = shownElements();
    if (shown.empty())
        return;
    if (reason == Qt::TabFocusReason)
        setCurrent(shown.front());
    else if (reason == Qt::BacktabFocusReason)
        setCurrent(shown.back());
    else if (!m_current || !m_current->isVisible())
        setCurrent(shown.front());
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        keyboardUsed();
    updateFrame();
    tellFocused();
}

void CanvasFocus::focusOut()
{
    updateFrame();
}

bool CanvasFocus::tab(bool forward)
{
    if (!m_canvas.hasFocus())
        return false;
    const std::vector<const ui::Element *> shown = shownElements();
    auto at = std::find(shown.begin(), shown.end(), m_current);
    if (at == shown.end())
        return false;
    if (forward ? at + 1 == shown.end() : at == shown.begin())
        return false;
    setCurrent(forward ? *(at + 1) : *(at - 1));
    return true;
}

void CanvasFocus::wrap(bool forward)
{
    const std::vector<const ui::Element *> shown = shownElements();
    if (!shown.empty())
        setCurrent(forward ? shown.front() : shown.back());
}

bool CanvasFocus::keyPress(QKeyEvent &event)
{
    if (!m_current || !m_current->isVisible())
        return false;
    switch (event.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Held down, the key clicks once, as a held mouse button does.
        if (!event.isAutoRepeat())
            click(*m_current);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // The icons stand one above the other: the arrows go along them,
        // and stop at either end.
        const std::vector<const ui::Element *> shown = shownElements();
        auto at = std::find(shown.begin(), shown.end(), m_current);
        if (at == shown.end())
            return true;
        if (event.key() == Qt::Key_Down && at + 1 != shown.end())
            setCurrent(*(at + 1));
        else if (event.key() == Qt::Key_Up && at != shown.begin())
            setCurrent(*(at - 1));
        return true;
    }
    default:
        return false;
    }
}

void CanvasFocus::keyboardUsed()
{
    if (m_keyboardUsed)
        return;
    m_keyboardUsed = true;
    updateFrame();
    if (m_current && m_current->onKeyboardFocus && m_canvas.hasFocus())
        m_handOver(m_current->onKeyboardFocus);
}

void CanvasFocus::setCurrent(const ui::Element *element)
{
    if (element == m_current)
        return;
    updateFrame();
    m_current = element;
    updateFrame();
    if (!m_current)
        return;
    if (m_keyboardUsed && m_current->onKeyboardFocus)
        m_handOver(m_current->onKeyboardFocus);
    tellFocused();
}

void CanvasFocus::tellFocused()
{
    if (m_current && m_canvas.hasFocus())
        emit focusMoved(*m_current);
}

void CanvasFocus::modelChanged(const ui::Element &element)
{
    if (m_followPending)
        return;
    const bool inTabOrder = isFocusable(element)
        || std::find(m_widgetsAfter.begin(), m_widgetsAfter.end(), &element)
            != m_widgetsAfter.end();
    if (!inTabOrder)
        return;
    // Once the handler has run: death hides the icons and shows the
    // restart button one after the other.
    m_followPending = true;
    QMetaObject::invokeMethod(
        this, [this] { followVisibility(); }, Qt::QueuedConnection);
}

void CanvasFocus::followVisibility()
{
    m_followPending = false;
    if (!m_attached)
        return;
    // A player who cannot see the window hears what happened before he
    // hears where the focus went.
    emit aboutToFollow();
    updateFrame();
    const std::vector<const ui::Element *> shown = shownElements();
    QWidget *top = m_canvas.window();
    if (top->focusWidget() == &m_canvas) {
        if (shown.empty()) {
            QWidget *next = nullptr;
            for (const ui::Element *element : m_widgetsAfter) {
                if (element->isVisible() && !next)
                    next = m_widgets.widgetOf(*element);
            }
            if (next)
                next->setFocus(Qt::OtherFocusReason);
            else
                m_canvas.clearFocus();
        } else if (!m_current || !m_current->isVisible()) {
            setCurrent(shown.front());
        }
    } else if (!m_anyShown && !shown.empty() && !top->focusWidget()) {
        // The icons are back after the sleep, and nothing else took the
        // focus meanwhile.
        m_current = shown.front();
        m_canvas.setFocusPolicy(Qt::StrongFocus);
        m_canvas.setFocus(Qt::OtherFocusReason);
    }
    m_anyShown = !shown.empty();
    m_canvas.setFocusPolicy(m_anyShown ? Qt::StrongFocus : Qt::NoFocus);
}

void CanvasFocus::click(const ui::Element &element)
{
    m_handOver([&element] {
        if (element.onClick)
            element.onClick();
    });
}

void CanvasFocus::detach()
{
    m_attached = false;
}

bool CanvasFocus::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        keyboardUsed();
    return false;
}

QRect CanvasFocus::frameBox() const
{
    if (!m_current)
        return {};
    return toPixels(ui::absoluteBox(*m_current));
}

void CanvasFocus::updateFrame()
{
    if (m_keyboardUsed && m_current)
        m_canvas.update(frameBox());
}

// The frame lies inside the element, so that it never touches what stands
// beside it: on an action icon along the rim of its key, rounded as its
// corners are, and on a panel inside its sunken border, as filled strips
// on whole device pixels. Of the room it covers nothing, and the mouse
// player, who never sees it, sees the pictures exactly as drawn.
void CanvasFocus::paintFrame(QPainter &painter) const
{
    if (!m_keyboardUsed || !m_current || !shows(*m_current))
        return;
    const QRect box = frameBox();
    const QColor colour = m_canvas.palette().color(QPalette::Highlight);
    if (ui::as<ui::Picture>(m_current)) {
        constexpr qreal half = frameWidth / 2.0;
        const QRectF middle
            = QRectF(box).marginsRemoved(artwork::keyRim).adjusted(half, half, -half, -half);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, frameWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(middle, artwork::keyRadius - half, artwork::keyRadius - half);
        painter.restore();
        return;
    }
    const QRect inner = box.adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    for (const QRect &edge : { QRect(inner.left(), inner.top(), inner.width(), frameWidth),
             QRect(inner.left(), inner.bottom() - frameWidth + 1, inner.width(), frameWidth),
             QRect(inner.left(), inner.top(), frameWidth, inner.height()),
             QRect(inner.right() - frameWidth + 1, inner.top(), frameWidth, inner.height()) })
        painter.fillRect(edge, colour);
}

} // namespace zb::desktop
