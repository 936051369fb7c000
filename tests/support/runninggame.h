#pragma once

#include "desktop/app/shell.h"
#include "life/game.h"
#include "savedpet.h"

namespace zb::testing {

// The game on screen through the real desktop layer (offscreen in the
// tests), continuing a saved pet.
struct RunningGame {
    RunningGame() { game.start(); }
    ui::Form1 &form() { return *game.mainWindow(); }
    desktop::WindowFrame &frame() { return *shell.frameOf(ui::Form1::windowName); }

    desktop::Shell shell;
    SavedPet pet;
    life::Game game { shell.windows(), life::SaveFiles(pet.path()) };
};

} // namespace zb::testing
