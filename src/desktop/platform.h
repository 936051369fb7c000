#pragma once

class QApplication;

namespace zb::desktop {

// Chooses the window system before the application object exists. On a
// Wayland session that also runs an X server (XWayland) the game talks X11:
// there the session's own window manager draws the frames and keeps a window
// of fixed size fixed, where Qt's own Wayland frame would offer to maximise
// it. Without any display, or when the window system cannot be reached, it
// says in one line that a graphical session is needed; returns false then,
// and the program ends with a non-zero status.
bool prepareWindowSystem();

// Once the application exists: a window of fixed size that is asked to fill
// the screen, from its frame or from the compositor, stays as it is.
void keepFixedWindowsFixed(QApplication &app);

} // namespace zb::desktop
