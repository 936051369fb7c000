#include "gamestyle.h"
#include "geometry.h"
#include "life/game.h"
#include "picturestore.h"
#include "platform.h"
#include "shell.h"
#include "singleinstance.h"
#include "terminationwatch.h"

#include <QApplication>

int main(int argc, char *argv[])
{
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
    zb::desktop::PictureStore::instance().keepOnDisk(zb::desktop::PictureStore::diskDirectory());

    // One game per save folder: a second start shows the running one.
    const QString saveDirectory = zb::life::SaveFiles::defaultDirectory();
    zb::desktop::SingleInstance instance(saveDirectory);
    if (!instance.claim())
        return 0;
    const zb::desktop::TerminationWatch termination;

    zb::desktop::Shell shell;
    QObject::connect(
        &instance, &zb::desktop::SingleInstance::showRequested, [&shell] { shell.bringToFront(); });
    zb::life::SaveFiles saves(saveDirectory);
    // A pet an older version kept in the root of the drive lives on here.
    saves.takeOverOldSaves();
    zb::life::Game game(shell.windows(), std::move(saves));
    game.start();
    return QApplication::exec();
}
