/*
 * Readies the allocator and the window system before the application object exists, then runs the
 * game in Qt's event loop.
 */
#include "desktop/platform/platform.h"
#include "gameprocess.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    zb::desktop::tuneAllocatorForRenderings();
    if (!zb::desktop::prepareWindowSystem())
        return 1;
    QApplication app(argc, argv);
    zb::desktop::keepFixedWindowsFixed(app);
    zb::desktop::GameProcess game;
    if (!game.start())
        return 0;
    return QApplication::exec();
}
