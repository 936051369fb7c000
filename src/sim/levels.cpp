/*
 * Turns levels into what the window shows: a gauge value, a two-decimal readout and a tile colour.
 * The nicotine and satiety tiles follow their readouts, so they change colour only once a readout
 * is rewritten.
 */
#include "levels.h"

#include "numbers.h"

namespace zb::sim {

void changeLevel(ui::Gauge &gauge, double amount)
{
    const double changed = static_cast<double>(gauge.value()) + amount;
    gauge.setValue(static_cast<float>(changed));
}

// Runs as the readout's own change handler, so its write raises the handler again. That second
// pass produces the same text, which setText ignores, and the recursion ends.
void formatReadout(ui::Label &readout)
{
    // No writer produces a text that is not a number; should one appear,
    // the readout keeps it rather than show a made-up value.
    if (const auto number = readNumber(readout.text()))
        readout.setText(twoDecimals(*number));
}

ui::Rgb alcoholColour(float perMille)
{
    if (perMille <= 1.5f)
        return statusRed;
    if (perMille < 2.5f)
        return statusYellow;
    return statusGreen;
}

// 25 is still red and 50 already green. A level of 49.996 reads 50.00 after formatting and so is
// green.
ui::Rgb percentColour(double shown)
{
    if (shown <= 25)
        return statusRed;
    if (shown < 50)
        return statusYellow;
    return statusGreen;
}

QString statusMeaning(ui::Rgb colour)
{
    switch (colour) {
    case statusRed:
        return QStringLiteral("niedrig");
    case statusYellow:
        return QStringLiteral("mittel");
    case statusGreen:
        return QStringLiteral("hoch");
    }
    // Any other colour has no word.
    return {};
}

QString statusColourName(ui::Rgb colour)
{
    switch (colour) {
    case statusRed:
        return QStringLiteral("rot");
    case statusYellow:
        return QStringLiteral("gelb");
    case statusGreen:
        return QStringLiteral("grün");
    }
    return {};
}

void statusColourCheck(ui::Form1 &form)
{
    form.lblPromille.setBackColor(alcoholColour(form.PBarPromille.value()));
    form.lblNikotin.setBackColor(percentColour(readNumber(form.lblNikotinSatz.text()).value_or(0)));
    form.lblHunger.setBackColor(percentColour(readNumber(form.lblHungerSatz.text()).value_or(0)));
}

} // namespace zb::sim
