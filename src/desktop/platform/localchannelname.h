#pragma once

#include <QString>

namespace zb::desktop {

// A new name for a listener: the game's prefix and 32 random hexadecimal
// digits (isChannelName).
QString newChannelName();

} // namespace zb::desktop
