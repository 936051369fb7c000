#pragma once

namespace zb::ui {
class Element;
}

namespace zb::desktop {

// What a canvas tells those who follow it from outside, such as what
// assistive technology is told of its window: they register with the
// canvas and are told, the canvas knowing nothing of them.
class CanvasListener {
public:
    virtual ~CanvasListener() = default;

    // An element of the window changed, inside the handler that changed it.
    virtual void elementChanged(const ui::Element &element) = 0;
    // The keyboard focus came to a painted element.
    virtual void focusMoved(const ui::Element &element) = 0;
    // The focus is about to follow what the model showed and hid.
    virtual void focusAboutToFollow() = 0;
    // The model window is gone: nothing more comes of it.
    virtual void detached() = 0;
};

} // namespace zb::desktop
