#pragma once

#include "ui/form1.h"
#include "ui/windowset.h"

namespace zb::life {

// The pet's life from the player's side: the main window's creation and
// start-up, and later the birth, saving, quitting and restarting.
class Game {
public:
    explicit Game(ui::WindowSet &windows);

    // Creates the main window, which runs the start-up.
    void start();

    ui::Form1 *mainWindow() const;

private:
    void startUp(ui::Form1 &form);

    ui::WindowSet &m_windows;
};

} // namespace zb::life
