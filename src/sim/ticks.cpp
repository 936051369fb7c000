#include "ticks.h"

#include "actions.h"
#include "levels.h"
#include "numbers.h"
#include "sleep.h"

#include <cmath>

namespace zb::sim {

namespace {

// Beyond this, adding one no longer changes a double.
constexpr double countable = 9007199254740992.0; // 2^53

// The counter's number when it is a whole one that can still be counted
// on, else 0.
double countOf(const ui::Label &counter)
{
    const double number = readNumber(counter.text()).value_or(0);
    return std::trunc(number) == number && std::abs(number) < countable ? number : 0;
}

} // namespace

void raise(ui::Label &counter)
{
    counter.setText(counterText(countOf(counter) + 1));
}

void reset(ui::Label &counter)
{
    counter.setText(QStringLiteral("0"));
}

bool counts(const ui::Label &counter, double value)
{
    const auto number = readNumber(counter.text());
    return number && *number == value;
}

void clockTick(ui::Form1 &form)
{
    if (form.isShown())
        raise(form.lblSekunde);
    if (counts(form.lblSekunde, 60)) {
        reset(form.lblSekunde);
        raise(form.lblMinute);
    }
    if (counts(form.lblMinute, 60)) {
        reset(form.lblMinute);
        raise(form.lblStunde);
    }
}

namespace {

// Once a minute each level falls a little, at its own second. A fall that
// would leave the range keeps the level where it is, and the pet simply
// stays at its lowest.
void decay(ui::Gauge &gauge, double amount)
{
    try {
        changeLevel(gauge, -amount);
    } catch (const ui::RangeError &) { }
}

void decays(ui::Form1 &form)
{
    const QString &second = form.lblSekunde.text();
    if (second == QLatin1String("19"))
        decay(form.PBarPromille, 0.2);
    if (second == QLatin1String("39"))
        decay(form.PBarNikotin, 0.1);
    if (second == QLatin1String("59"))
        decay(form.PBarHunger, 0.05);
}

void refreshReadouts(ui::Form1 &form)
{
    form.lblPromilleSatz.setText(sevenDigits(form.PBarPromille.value()));
    form.lblNikotinSatz.setText(sevenDigits(form.PBarNikotin.value()));
    form.lblHungerSatz.setText(sevenDigits(form.PBarHunger.value()));
}

} // namespace

void simulationTick(ui::Form1 &form)
{
    if (form.isShown())
        decays(form);
    refreshReadouts(form);
    countStep(form);
    countTowardsSleep(form);
    sleepCheck(form);
}

void smokeTick(ui::Form1 &form)
{
    if (form.imgRauch1.isVisible()) {
        form.imgRauch1.hide();
        form.imgRauch2.show();
    } else {
        form.imgRauch2.hide();
        form.imgRauch1.show();
    }
}

} // namespace zb::sim
