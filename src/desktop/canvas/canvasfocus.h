#pragma once

#include "ui/window.h"

#include <QObject>
#include <QRect>

#include <vector>

class QKeyEvent;
class QPainter;

namespace zb::desktop {

class FormCanvas;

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
class CanvasFocus : public QObject {
    Q_OBJECT
public:
    CanvasFocus(FormCanvas &canvas, ui::Window &window);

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

    FormCanvas &m_canvas;
    // The painted elements of the tab order, and the widgets after them.
    std::vector<const ui::Element *> m_painted;
    std::vector<const ui::Element *> m_widgetsAfter;
    const ui::Element *m_current = nullptr;
    bool m_keyboardUsed = false;
    bool m_followPending = false;
    bool m_anyShown = false;
};

} // namespace zb::desktop
