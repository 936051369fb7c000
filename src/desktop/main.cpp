#include "geometry.h"
#include "life/game.h"
#include "platform.h"
#include "shell.h"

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

    zb::desktop::Shell shell;
    zb::life::Game game(
        shell.windows(), zb::life::SaveFiles(zb::life::SaveFiles::defaultDirectory()));
    game.start();
    return QApplication::exec();
}
