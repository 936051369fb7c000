#pragma once

#include "savefiles.h"
#include "ui/form1.h"
#include "ui/form3.h"
#include "ui/windowset.h"

#include <QDateTime>

#include <functional>

namespace zb::life {

// The pet's life from the player's side: the main window's creation and
// its start-up, the birth, saving, quitting and the two restarts. A write
// that fails is told to the player, and the game goes on as if it had not
// been tried.
class Game {
public:
    // Where the birth certificate takes the date and time of birth from.
    using Clock = std::function<QDateTime()>;

    // The save files lie in the player's data directory unless told
    // otherwise.
    explicit Game(ui::WindowSet &windows,
        SaveFiles files = SaveFiles(SaveFiles::defaultDirectory()),
        Clock clock = &QDateTime::currentDateTime);

    // Creates the main window, which runs the start-up: it continues the
    // saved pet, or opens the birth certificate.
    void start();

    ui::Form1 *mainWindow() const;
    const SaveFiles &saveFiles() const { return m_files; }

private:
    void wireMainWindow(ui::Form1 &form);
    void startUp(ui::Form1 &form);
    bool continueSavedPet(ui::Form1 &form);
    void openBirthCertificate();
    void birth(ui::Form3 &dialog);
    void cancelBirth();
    bool save(const ui::Form1 &form);
    void quit(const ui::Form1 &form);
    void confirmRestart();
    enum class Forget { StatusAndName, NameOnly };
    void restart(Forget forget);
    bool written(const WriteResult &result);

    ui::WindowSet &m_windows;
    SaveFiles m_files;
    Clock m_clock;
};

} // namespace zb::life
