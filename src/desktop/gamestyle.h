#pragma once

namespace zb::desktop {

// Once the application exists: the platform's own style, with the one
// icon the main window asks for at its start, the menu bar's arrow for
// menus that do not fit, drawn by the game. The style would read it from
// an image file, and reading one without naming its format loads every
// image format plugin, with their libraries, to ask whether they know it:
// a few milliseconds of the start and a quarter of a megabyte that stays.
void installGameStyle();

} // namespace zb::desktop
