#pragma once

namespace zb::desktop {

// Lets Qt's accessibility ask the game about its windows: a window frame
// is a frame or a dialog named by its caption, a canvas has the elements
// it paints as children beside its widgets (see CanvasAccessibility), and a
// gauge tells its level as the game shows it. Installed once, before the
// first window opens.
void installAccessibility();

// Whether anybody listens: a screen reader on the platform's bridge, or
// whoever else switched accessibility on.
bool anyoneListens();

} // namespace zb::desktop
