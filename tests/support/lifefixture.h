#pragma once

#include "filebytes.h"
#include "life/game.h"
#include "recordingview.h"
#include "ui/form2.h"
#include "ui/form3.h"
#include "ui/form4.h"
#include "virtualloop.h"

#include <QDir>
#include <QFile>
#include <QLocale>

namespace zb::testing {

// The moment every birth certificate in the tests opens.
inline QDateTime birthMoment()
{
    return { QDate(2023, 12, 24), QTime(18, 5, 9) };
}

// One run of the game on a save directory, in virtual time: a window set
// whose messages are recorded, and the game started on it. A second run on
// the same directory is the next start of the program.
struct Run {
    explicit Run(const QString &directory)
        : game(windows, life::SaveFiles(directory), [this] { return now; })
    {
        loop.setWindowSet(&windows);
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

    void seconds(double s) { loop.advance(static_cast<std::int64_t>(s * 1000)); }
    void click(ui::Element &element)
    {
        loop.deliver([&] {
            if (element.onClick)
                element.onClick();
        });
    }
    // A double-click where the player sees the element: the hit test
    // decides who gets it.
    void doubleClickOnPlaceOf(ui::Element &element)
    {
        const QPoint middle = ui::absoluteBox(element).center();
        loop.deliver([&] { element.window().doubleClick(middle); });
    }
    void doubleClickAt(ui::Window &window, QPoint twips)
    {
        loop.deliver([&] { window.doubleClick(twips); });
    }
    void choose(ui::MenuEntry &entry)
    {
        loop.deliver([&] { entry.click(); });
    }
    // The title bar's close control, as the desktop delivers it.
    void closeControl(ui::Window &window)
    {
        loop.deliver([&] {
            if (window.onCloseControl)
                window.onCloseControl();
            else
                windows.close(window.name());
        });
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
    VirtualLoop loop;
    ui::WindowSet windows { loop };
    RecordingView view;
    life::Game game;
};

// The names, kinds and bytes of everything in a directory, to see that
// nothing changed.
inline QStringList snapshot(const QString &directory)
{
    QStringList entries;
    const QDir dir(directory);
    for (const QFileInfo &entry :
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (entry.isDir())
            entries << entry.fileName() + "/ " + snapshot(entry.filePath()).join(QLatin1Char('|'));
        else
            entries << entry.fileName() + " " + bytesOf(entry.filePath()).toHex();
    }
    return entries;
}

} // namespace zb::testing
