#include "game.h"

#include "sim/pet.h"

#include <memory>

namespace zb::life {

Game::Game(ui::WindowSet &windows) : m_windows(windows) {}

ui::Form1 *Game::mainWindow() const
{
    return m_windows.get<ui::Form1>(QStringLiteral("Form1"));
}

void Game::start()
{
    ui::Form1 &form = m_windows.add(std::make_unique<ui::Form1>());
    sim::bringToLife(form);
    startUp(form);
}

void Game::startUp(ui::Form1 &form)
{
    // A newborn pet, until the save files carry one from run to run.
    form.PBarPromille.setValue(2.0f);
    form.PBarNikotin.setValue(50.0f);
    form.PBarHunger.setValue(50.0f);
    m_windows.show(form);
}

} // namespace zb::life
