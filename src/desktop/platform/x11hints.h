#pragma once

class QWidget;

namespace zb::desktop {

// Asks an X11 window manager to leave a window out of the task bar and the
// pager. Qt makes tool windows utility windows, which most task bars leave
// out anyway; this says so explicitly. Elsewhere it does nothing.
void keepOutOfTaskBar(QWidget &window);

} // namespace zb::desktop
