#include "desktop/canvas/gamestyle.h"
#include "desktop/canvas/geometry.h"
#include "desktop/platform/platform.h"
#include "desktop/platform/singleinstance.h"
#include "desktop/platform/terminationwatch.h"
#include "life/game.h"
#include "life/savedisk.h"
#include "shell.h"

#include <QApplication>

#ifdef __GLIBC__
#include <malloc.h>
#endif

int main(int argc, char *argv[])
{
#ifdef __GLIBC__
    // The pictures' renderings are large and come and go. A fixed threshold
    // keeps each one in memory of its own that returns to the system when
    // it is let go; by default the allocator raises the threshold after the
    // first large block is freed and then carves the next ones from a heap
    // that rarely shrinks.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The picture store's worker would otherwise get an allocator arena of
    // its own, which outlives it with the renderings it made and the free
    // space around them: a megabyte at twice the density. The worker renders
    // a few pictures now and then, and contends for nothing.
    mallopt(M_ARENA_MAX, 1);
#endif
    if (!zb::desktop::prepareWindowSystem())
        return 1;
    QApplication app(argc, argv);
    zb::desktop::keepFixedWindowsFixed(app);
    QApplication::setApplicationName(QStringLiteral("Zechbold"));
    QApplication::setApplicationVersion(QStringLiteral("1.01"));
    QApplication::setDesktopFileName(QStringLiteral("de.brezelwerk.Zechbold"));
    // The game's own windows decide when it ends: a hidden main window
    // waiting for a birth still counts.
    QApplication::setQuitOnLastWindowClosed(false);
    zb::desktop::installFontSubstitutions();
    zb::desktop::installGameStyle();
    zb::life::SaveFiles saves(zb::life::SaveFiles::defaultDirectory());
    // A pet an older version kept in the root of the drive lives on here,
    // copied only while the save folder does not exist yet.
    saves.takeOverOldSaves();

    // One game per save folder: a second start shows the running one.
    zb::desktop::SingleInstance instance(saves.privateDirectory());
    switch (instance.claim()) {
    case zb::desktop::SingleInstance::Claim::Taken:
    case zb::desktop::SingleInstance::Claim::Unguarded:
        break;
    case zb::desktop::SingleInstance::Claim::RunningCopyShown:
        return 0;
    case zb::desktop::SingleInstance::Claim::RunningCopySilent:
        zb::desktop::Shell::tellRunningCopyIsSilent();
        return 0;
    }
    const zb::desktop::TerminationWatch termination;

    zb::desktop::Shell shell;
    shell.pictures().keepOnDisk(
        zb::life::savedisk::privateFolder(zb::life::savedisk::renderingsDirectory()));
    QObject::connect(
        &instance, &zb::desktop::SingleInstance::showRequested, [&shell] { shell.bringToFront(); });
    zb::life::Game game(shell.windows(), std::move(saves));
    game.start();
    return QApplication::exec();
}
