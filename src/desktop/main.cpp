#include "geometry.h"
#include "life/game.h"
#include "shell.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zechbold"));
    QApplication::setApplicationVersion(QStringLiteral("1.01"));
    QApplication::setDesktopFileName(QStringLiteral("de.brezelwerk.Zechbold"));
    // The game's own windows decide when it ends: a hidden main window
    // waiting for a birth still counts.
    QApplication::setQuitOnLastWindowClosed(false);
    zb::desktop::installFontSubstitutions();

    zb::desktop::Shell shell;
    zb::life::SaveFiles saves(zb::life::SaveFiles::defaultDirectory());
    // A pet an older version kept in the root of the drive lives on here.
    saves.takeOverOldSaves();
    zb::life::Game game(shell.windows(), std::move(saves));
    game.start();
    return QApplication::exec();
}
