#pragma once

#include "ui/form1.h"

namespace zb::sim {

// Lays out the death screen: the death picture, the message with the age
// at death (kept in Label9), the restart button; the levels and the clock
// go out of view. Nothing else changes: the timers run on, and the action
// that was running finishes its steps.
void die(ui::Form1 &form);

} // namespace zb::sim
