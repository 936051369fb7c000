#include "pet.h"

#include "actions.h"
#include "levels.h"
#include "ticks.h"

namespace zb::sim {

void bringToLife(ui::Form1 &form)
{
    form.Timer1.onTick = [&form] { clockTick(form); };
    form.Timer3.onTick = [&form] { simulationTick(form); };
    form.Qualm.onTick = [&form] { smokeTick(form); };

    // The tiles must show the right colour at most 10 ms late. Running the
    // check whenever one of its inputs changes keeps that promise without
    // waking up a hundred times a second; Timer2 stays for whoever drives
    // it anyway.
    const auto check = [&form] { statusColourCheck(form); };
    form.Timer2.onTick = check;
    form.Timer2.setRunsOnInputChange(true);
    form.PBarPromille.onValueChanged = check;

    for (ui::Label *readout :
        { &form.lblPromilleSatz, &form.lblNikotinSatz, &form.lblHungerSatz }) {
        readout->onChange = [readout, check] {
            formatReadout(*readout);
            check();
        };
    }

    form.Label3.onChange = [&form] { processStep(form); };
    form.imgFlasche.onClick = [&form] { startAction(form, drinking); };
    form.imgZigarette.onClick = [&form] { startAction(form, smoking); };
    form.imgKotzen.onClick = [&form] { startAction(form, vomiting); };

    check();
}

} // namespace zb::sim
