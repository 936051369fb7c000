/*
 * Drives the sleep cycle from the number in one text counter. Each stage hangs on an exact count,
 * so every raise needs its own check, or a stage is skipped.
 */
#include "sleep.h"

#include "numbers.h"
#include "ticks.h"

namespace zb::sim {

namespace {

void setSleeping(ui::Form1 &form, bool firstFrame)
{
    form.imgSchlafen1.setVisible(firstFrame);
    form.imgSchlafen2.setVisible(!firstFrame);
}

void setIcons(ui::Form1 &form, bool shown)
{
    form.imgFlasche.setVisible(shown);
    form.imgZigarette.setVisible(shown);
    form.imgKotzen.setVisible(shown);
}

} // namespace

void countTowardsSleep(ui::Form1 &form)
{
    raise(form.Label7);
}

void sleepCheck(ui::Form1 &form)
{
    const auto count = readNumber(form.Label7.text());
    if (!count)
        return;
    const double n = *count;
    if (n == 300) {
        setSleeping(form, true);
        setIcons(form, false);
    } else if (n > 300 && n < 320 && n == static_cast<int>(n)) {
        // Even counts show the first picture: 301 shows the second, 302 the first.
        setSleeping(form, static_cast<int>(n) % 2 == 0);
    } else if (n == 320) {
        setSleeping(form, true);
        setIcons(form, true);
    } else if (n == 321) {
        // The second picture has been hidden since count 320.
        form.imgSchlafen1.hide();
        reset(form.Label7);
    }
}

} // namespace zb::sim
