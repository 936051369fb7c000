#pragma once

#include "ui/form1.h"

namespace zb::sim {

// Counts one simulation tick towards the pet's next sleep.
void countTowardsSleep(ui::Form1 &form);

// The sleep cycle, counted in simulation ticks by the sleep counter Label7,
// which every tick raises by one just before this check. The pet sleeps
// from count 300 to 320, the two sleeping pictures taking turns, and the
// action icons are away until 320; at 321 the cycle starts over.
void sleepCheck(ui::Form1 &form);

} // namespace zb::sim
