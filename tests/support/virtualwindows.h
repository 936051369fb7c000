#pragma once

#include "ui/windowset.h"
#include "virtualloop.h"

#include <cstdint>

namespace zb::testing {

// Windows on a virtual clock, and the player's hand on them: every input
// reaches the model as one event of the loop, the way the desktop delivers
// it. The fixtures of the model's tests are built on it.
struct VirtualWindows {
    VirtualWindows() { loop.setWindowSet(&windows); }
    VirtualWindows(const VirtualWindows &) = delete;
    VirtualWindows &operator=(const VirtualWindows &) = delete;

    void seconds(double s) { loop.advance(static_cast<std::int64_t>(s * 1000)); }

    // The element's own click handler, as its button delivers it.
    void click(ui::Element &element)
    {
        loop.deliver([&] {
            if (element.onClick)
                element.onClick();
        });
    }
    // A click or double-click of the player at a place of a window, in
    // twips: whatever the window's hit test finds there gets it, so a
    // hidden icon cannot be clicked.
    void clickAt(ui::Window &window, QPoint twips)
    {
        loop.deliver([&] { window.click(twips); });
    }
    void doubleClickAt(ui::Window &window, QPoint twips)
    {
        loop.deliver([&] { window.doubleClick(twips); });
    }
    // The same on the middle of an element's place.
    void clickOnPlaceOf(const ui::Element &element)
    {
        clickAt(element.window(), centreOf(element));
    }
    void doubleClickOnPlaceOf(const ui::Element &element)
    {
        doubleClickAt(element.window(), centreOf(element));
    }
    void choose(ui::MenuEntry &entry)
    {
        loop.deliver([&] { entry.click(); });
    }
    // The title bar's close control, as the desktop delivers it.
    void closeControl(ui::Window &window)
    {
        loop.deliver([&] {
            if (window.onCloseControl)
                window.onCloseControl();
            else
                windows.close(window.name());
        });
    }

    static QPoint centreOf(const ui::Element &element) { return ui::absoluteBox(element).center(); }

    VirtualLoop loop;
    ui::WindowSet windows { loop };
};

} // namespace zb::testing
