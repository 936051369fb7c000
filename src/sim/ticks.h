#pragma once

#include "ui/form1.h"

namespace zb::sim {

// Text counters: labels whose text is a whole number and is the state.
// Raising reads the number, adds one and writes it back in its shortest
// form ("00" becomes "1"); a text that is not a whole number (nor one so
// large that adding one changes nothing) counts as 0, so a damaged clock
// text starts again at 1 instead of stopping the clock.
void raise(ui::Label &counter);
void reset(ui::Label &counter);
// Whether the counter's text reads as exactly this number.
bool counts(const ui::Label &counter, double value);

// Timer1: the age clock. The seconds advance only while the window is
// shown; the roll-overs at 60 run on every tick.
void clockTick(ui::Form1 &form);

// Timer3: decays, readouts, the action step, the sleep counter and the
// sleep check.
void simulationTick(ui::Form1 &form);

// Qualm: the two frames of the ambient smoke take turns.
void smokeTick(ui::Form1 &form);

} // namespace zb::sim
