#pragma once

#include "ui/window.h"
#include "widgetmirror.h"

#include <QObject>
#include <QRect>

#include <vector>

class QKeyEvent;
class QPainter;

namespace zb::desktop {

// The keyboard focus among the elements of the tab order that the canvas
// paints itself: the main window's action icons, the Info dialog's panel.
// To Qt the canvas is one widget in the window's tab chain; inside it Tab
// and Shift+Tab go from element to element, skipping hidden ones, and Space
// or Enter is a click on the focused element, through the same handler as
// the mouse's. While none of them is shown the canvas takes no focus: the
// focus goes on to the next shown widget of the tab order, or to the
// window, and comes back to the first element when they show again.
//
// A mouse player sees nothing of it: the focus frame and the focused
// element's help appear once the keyboard has been used in the window.
//
// It tells where the focus went, and when it is about to follow what the
// model showed and hid, through its signals.
class CanvasFocus : public QObject {
    Q_OBJECT
public:
    // The canvas is the widget that paints the elements; `widgets` shows
    // the others; a click and the model's other handlers go through
    // `handOver`.
    CanvasFocus(QWidget &canvas, ui::Window &window, const WidgetMirror &widgets,
        WidgetMirror::HandOver handOver);

    // The element that has the focus while the canvas has it.
    const ui::Element *current() const { return m_current; }
    bool isFocusable(const ui::Element &element) const;
    // Whether the keyboard focus is on the element right now.
    bool shows(const ui::Element &element) const;

    // Events of the canvas.
    void focusIn(Qt::FocusReason reason);
    void focusOut();
    // Tab or Shift+Tab inside the canvas: false when the focus is to leave
    // it, because it stands on the last (or first) shown element.
    bool tab(bool forward);
    // The focus went round the window's tab chain and came back to the
    // canvas, its only stop.
    void wrap(bool forward);
    bool keyPress(QKeyEvent &event);
    void keyboardUsed();
    void modelChanged(const ui::Element &element);
    void paintFrame(QPainter &painter) const;
    // The model window is gone: the focus follows it no more.
    void detach();

signals:
    // The keyboard focus came to a painted element.
    void focusMoved(const ui::Element &element);
    // The focus is about to follow what the model showed and hid: what
    // changed there is best told before where the focus went.
    void aboutToFollow();

protected:
    // Keys the window gets while the canvas has no focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<const ui::Element *> shownElements() const;
    void setCurrent(const ui::Element *element);
    void tellFocused();
    void followVisibility();
    QRect frameBox() const;
    void updateFrame();

    void click(const ui::Element &element);

    QWidget &m_canvas;
    const WidgetMirror &m_widgets;
    WidgetMirror::HandOver m_handOver;
    bool m_attached = true;
    // The painted elements of the tab order, and the widgets after them.
    std::vector<const ui::Element *> m_painted;
    std::vector<const ui::Element *> m_widgetsAfter;
    const ui::Element *m_current = nullptr;
    bool m_keyboardUsed = false;
    bool m_followPending = false;
    bool m_anyShown = false;
};

} // namespace zb::desktop
