#pragma once

#include "sim/pet.h"
#include "ui/form1.h"
#include "virtualwindows.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace zb::testing {

// A main window with a living pet on a virtual clock: born with the
// levels 2.0, 50 and 50, shown unless asked otherwise.
struct PetFixture : VirtualWindows {
    explicit PetFixture(bool shown = true)
    {
        form = &windows.add(std::make_unique<ui::Form1>());
        sim::bringToLife(*form);
        form->PBarPromille.setValue(2.0f);
        form->PBarNikotin.setValue(50.0f);
        form->PBarHunger.setValue(50.0f);
        if (shown)
            windows.show(*form);
    }

    // Runs a look right after each step of the action sequencer, inside
    // the click or the tick that raised the step counter, before anything
    // else of that tick happens.
    void afterEveryStep(std::function<void()> look)
    {
        form->Label3.onChange = [step = form->Label3.onChange, look = std::move(look)] {
            step();
            look();
        };
    }

    // Which of the named elements are visible, in the order named.
    QStringList shownOf(const QStringList &names) const
    {
        QStringList shown;
        for (const QString &name : names)
            if (form->find(name)->isVisible())
                shown << name;
        return shown;
    }

    ui::Form1 *form = nullptr;
};

} // namespace zb::testing
