#pragma once

#include "filebytes.h"
#include "life/game.h"
#include "recordingview.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "ui/form4.h"
#include "virtualwindows.h"

#include <QDateTime>

namespace zb::testing {

// The moment every birth certificate in the tests opens.
inline QDateTime birthMoment()
{
    return { QDate(2023, 12, 24), QTime(18, 5, 9) };
}

// One run of the game on a save directory, in virtual time: a window set
// whose messages are recorded, and the game started on it. A second run on
// the same directory is the next start of the program.
struct Run : VirtualWindows {
    explicit Run(const QString &directory)
        : game(windows, life::SaveFiles(directory), [this] { return now; })
    {
        windows.setView(&view);
        game.start();
    }

    ui::Form1 *form() const { return game.mainWindow(); }
    ui::Form2 *info() const { return windows.get<ui::Form2>(); }
    ui::Form3 *birthCertificate() const { return windows.get<ui::Form3>(); }
    ui::Form4 *restartConfirmation() const { return windows.get<ui::Form4>(); }
    QStringList open() const
    {
        QStringList names;
        for (const auto &window : windows.windows())
            names << window->name();
        return names;
    }

    // Types a name into the birth certificate and enters the birth.
    void bear(const QString &name)
    {
        ui::Form3 *dialog = birthCertificate();
        dialog->txtName.setText(name);
        click(dialog->cmdEintragen);
    }

    // What the clock says when a birth certificate opens.
    QDateTime now = birthMoment();
    RecordingView view;
    life::Game game;
};

} // namespace zb::testing
