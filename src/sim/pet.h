#pragma once

#include "ui/form1.h"

namespace zb::sim {

// Gives the main window its life: the timers' handlers, the readouts'
// formatting, the action icons and the step counter.
void bringToLife(ui::Form1 &form);

} // namespace zb::sim
