#pragma once

#include "ui/form1.h"

namespace zb::sim {

inline constexpr ui::Rgb statusRed = 0xFF0000;
inline constexpr ui::Rgb statusYellow = 0xFFFF00;
inline constexpr ui::Rgb statusGreen = 0x00C000;

// Changes a level by an amount: the value is read in single precision,
// changed in double precision and rounded back to single precision. Throws
// RangeError, leaving the level as it was, when the result leaves the
// gauge's range.
void changeLevel(ui::Gauge &gauge, double amount);

// The readout rewrites its own text with two decimals.
void formatReadout(ui::Label &readout);

// The colour of the alcohol tile for a level.
ui::Rgb alcoholColour(float perMille);
// The colour of the nicotine or satiety tile for its readout's number.
ui::Rgb percentColour(double shown);

// What a tile's status colour says of its level, in a word ("niedrig",
// "mittel", "hoch"), and the colour's own name.
QString statusMeaning(ui::Rgb colour);
QString statusColourName(ui::Rgb colour);

// Colours the three caption tiles: alcohol from its gauge, nicotine and
// satiety from their readouts.
void statusColourCheck(ui::Form1 &form);

} // namespace zb::sim
