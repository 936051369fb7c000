#pragma once

#include "desktop/platform/singleinstance.h"
#include "desktop/platform/terminationwatch.h"
#include "life/game.h"
#include "life/savefiles.h"
#include "shell.h"

#include <memory>

namespace zb::desktop {

// Settings of the allocator for the pictures' renderings; made first
// thing in the process, before any thread starts.
void tuneAllocatorForRenderings();

// The game as the player starts it, once the application object exists:
// the application's names, the game's fonts and style, the save folder
// claimed for this copy, the end on a termination signal, and the shell
// with the game on screen. main() and the start-up benchmarks share it, so
// that what is measured is what the player starts.
class GameProcess {
public:
    GameProcess();
    ~GameProcess();
    GameProcess(const GameProcess &) = delete;
    GameProcess &operator=(const GameProcess &) = delete;

    // Claims the save folder and puts the game on screen. False when
    // another copy plays on it: that copy has come to the front, or the
    // player has been told that it does not answer.
    bool start();

    Shell &shell() { return *m_shell; }
    life::Game &game() { return *m_game; }

private:
    life::SaveFiles m_saves;
    SingleInstance m_instance;
    std::unique_ptr<TerminationWatch> m_termination;
    // Made in start(), the game after the shell whose windows it uses.
    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<life::Game> m_game;
};

} // namespace zb::desktop
