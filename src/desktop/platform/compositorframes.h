#pragma once

namespace zb::desktop {

// Whether the window system draws the windows' title bars. X11 window
// managers and Windows always do. A Wayland compositor does only where it
// offers to decorate windows itself (KWin, sway); GNOME's and Weston's leave
// it to each program, and the title bar Qt would draw there offers minimise
// and maximise on every window, fixed or not. Asked once, after the
// application exists.
bool compositorDrawsTitleBars();

// For the checks: what compositorDrawsTitleBars() answers from now on.
void assumeCompositorDrawsTitleBars(bool draws);

} // namespace zb::desktop
