#pragma once

#include "desktop/app/shell.h"
#include "life/game.h"
#include "savedpet.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace zb::testing {

// The game on screen through the real desktop layer (offscreen in the
// tests), continuing a saved pet, or at the birth certificate when told
// there is none.
struct RunningGame {
    enum class Pet { Saved, None };
    explicit RunningGame(
        Pet pet = Pet::Saved, life::Game::Clock clock = &QDateTime::currentDateTime)
        : game(shell.windows(), life::SaveFiles(saved.path()), std::move(clock))
    {
        if (pet == Pet::None)
            QFile::remove(saved.dir.filePath(QStringLiteral("drobelk.sav")));
        game.start();
    }
    ui::Form1 &form() { return *game.mainWindow(); }
    desktop::WindowFrame &frame(const QString &window = QStringLiteral("Form1"))
    {
        return *shell.frameOf(window);
    }
    // A key as the window system delivers it: to the active window, which
    // hands it to its focus widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget *active = QApplication::activeWindow();
        QVERIFY(active);
        QTest::keyClick(active->windowHandle(), key, modifiers);
        QCoreApplication::processEvents();
    }

    desktop::Shell shell;
    SavedPet saved;
    life::Game game;
};

} // namespace zb::testing
