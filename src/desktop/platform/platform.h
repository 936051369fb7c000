#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QApplication;

namespace zb::desktop {

// What a Linux session offers the game, as its environment tells.
struct Session {
    bool x11 = false; // DISPLAY: an X server, XWayland on a Wayland desktop
    bool wayland = false; // WAYLAND_DISPLAY
    // XDG_CURRENT_DESKTOP, a list separated by colons ("ubuntu:GNOME").
    QString desktop;
    bool sway = false; // SWAYSOCK: sway, which may name no desktop

    static Session fromEnvironment();
};

// The Qt platforms to try, in order, for a session that offers a display;
// empty without one. Each desktop gets the one it shows sharp and framed as
// the window asks:
// - X11 alone, or Wayland alone: that one.
// - GNOME: X11 through XWayland, where mutter draws the title bar with the
//   close control only, keeps a fixed window fixed and centres the windows
//   as the game places them. Only when mutter lays out its screens in
//   logical pixels with a scale other than 1 (fractional scaling) does it
//   enlarge X11 windows, blurred; then Wayland, whose windows it renders at
//   the screen's density. Asked only on GNOME.
// - KDE Plasma, sway and every other Wayland desktop: Wayland. KWin and
//   sway draw the frames themselves and place a dialog over the window it
//   belongs to, where they would enlarge an X11 window at a scale above 1.
QByteArray platformsFor(const Session &session, const std::function<bool()> &mutterScalesX11);

// Whether GNOME's compositor, by its answer to GetCurrentState of
// org.gnome.Mutter.DisplayConfig as gdbus prints it, enlarges X11 windows:
// a logical layout with a monitor at a scale other than 1.
bool mutterScalesX11(const QString &currentState);

// Chooses the window system before the application object exists. A
// platform the player named in QT_QPA_PLATFORM is used as named. Without
// any display, or when the window system cannot be reached, it says in one
// line that a graphical session is needed; returns false then, and the
// program ends with a non-zero status.
bool prepareWindowSystem();

// Once the application exists: a window of fixed size that is asked to fill
// the screen, from its frame or from the compositor, stays as it is, and so
// does a window that is not to be maximised; a window outside the task bar
// that is minimised on its own comes back, as nothing would bring it back.
void keepFixedWindowsFixed(QApplication &app);

} // namespace zb::desktop
