#pragma once

#include "sim/pet.h"
#include "ui/form1.h"
#include "virtualloop.h"

#include <memory>

namespace zb::testing {

// A main window with a living pet on a virtual clock: born with the
// levels 2.0, 50 and 50, shown unless asked otherwise.
struct PetFixture {
    explicit PetFixture(bool shown = true)
    {
        loop.setWindowSet(&windows);
        form = &windows.add(std::make_unique<ui::Form1>());
        sim::bringToLife(*form);
        form->PBarPromille.setValue(2.0f);
        form->PBarNikotin.setValue(50.0f);
        form->PBarHunger.setValue(50.0f);
        if (shown)
            windows.show(*form);
    }

    void seconds(double s) { loop.advance(static_cast<std::int64_t>(s * 1000)); }
    void click(ui::Element &element)
    {
        loop.deliver([&] {
            if (element.onClick)
                element.onClick();
        });
    }

    VirtualLoop loop;
    ui::WindowSet windows{loop};
    ui::Form1 *form = nullptr;
};

} // namespace zb::testing
