#pragma once

#include <functional>

namespace zb::desktop {

// How a timer or input event enters the game's model: its handler is
// handed to this function, which runs it and then what follows every event.
// The shell's enter() is the one door; every timer, click, key and menu
// command goes through it.
using EventEntry = std::function<void(const std::function<void()> &handler)>;

} // namespace zb::desktop
