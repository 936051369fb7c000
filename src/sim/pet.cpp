#include "pet.h"

#include "actions.h"
#include "levels.h"
#include "numbers.h"
#include "ticks.h"

namespace zb::sim {

namespace {

// Whether a readout shows its level: it lags behind until the next tick
// refreshes it, after a birth or an action's level step, and shows the
// window's first texts until the first tick.
bool showsLevel(const ui::Label &readout, const ui::Gauge &gauge)
{
    const std::optional<double> level = readNumber(sevenDigits(gauge.value()));
    return level && twoDecimals(*level) == readout.text();
}

// A player who cannot see the caption tiles hears what their colours say,
// and each gauge tells its level as its readout shows it, with that word.
// A readout that comes to show its level says so unasked, with the level's
// name, and with the word when the colour has changed since it was last
// said; a readout that lags behind its level says nothing.
void tellLevels(ui::Form1 &form)
{
    struct Level {
        ui::Gauge *gauge;
        ui::Label *readout;
        ui::Label *tile;
    };
    for (const Level &level :
        { Level { &form.PBarPromille, &form.lblPromilleSatz, &form.lblPromille },
            Level { &form.PBarNikotin, &form.lblNikotinSatz, &form.lblNikotin },
            Level { &form.PBarHunger, &form.lblHungerSatz, &form.lblHunger } }) {
        const ui::Label *tile = level.tile;
        const ui::Label *readout = level.readout;
        const ui::Gauge *gauge = level.gauge;
        const auto colour = [tile] { return tile->look().backColor.value_or(0); };
        level.tile->accessibleDescription = [colour] {
            return statusColourName(colour()) + QStringLiteral(": ") + statusMeaning(colour());
        };
        level.gauge->accessibleValue = [readout, colour] {
            return readout->accessibleName() + QStringLiteral(", ") + statusMeaning(colour());
        };
        level.readout->accessibleNews = [gauge, readout, colour] {
            if (!showsLevel(*readout, *gauge))
                return QStringList();
            return QStringList { gauge->accessibleName() + ' ' + readout->accessibleName(),
                statusMeaning(colour()) };
        };
    }
}

} // namespace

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
    tellLevels(form);

    check();
}

} // namespace zb::sim
