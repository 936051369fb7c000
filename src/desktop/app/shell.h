#pragma once

#include "desktop/pictures/picturestore.h"
#include "qttimerdriver.h"
#include "ui/windowset.h"
#include "windowframe.h"

#include <QHash>
#include <QPointer>

#include <memory>

class QMessageBox;

namespace zb::desktop {

// The desktop side of the game: one frame for every open model window,
// Qt timers for the model's timers, message boxes, and the end of the
// program when the model says so.
class Shell : public ui::WindowSetView {
public:
    Shell();
    ~Shell() override;

    ui::WindowSet &windows() { return m_windows; }
    // The pictures of every window the game opens.
    PictureStore &pictures() { return m_pictures; }
    // The frame showing a model window, if it is open.
    WindowFrame *frameOf(const QString &windowName) const;
    // Brings the game to the front when it is started a second time: the
    // main window, or the dialog shown while it is hidden (the birth
    // certificate waiting for a name).
    void bringToFront();

    // ui::WindowSetView
    void windowOpened(ui::Window &window) override;
    void windowShown(ui::Window &window, bool shown) override;
    void windowRaised(ui::Window &window) override;
    void windowClosed(ui::Window &window) override;
    void programEnded() override;
    // Shows the box and waits until the player has closed it. Tests
    // override it to record the message instead.
    void showMessage(const ui::Message &message) override;

    // The box for a message: its text always plain, never markup.
    static std::unique_ptr<QMessageBox> messageBox(const ui::Message &message);
    // Tells the player, when the game is started a second time, that the
    // copy already running on the same save folder does not answer.
    static void tellRunningCopyIsSilent();

    // Runs the handler of a timer or input event, then discards the
    // windows it closed. This is where Qt's events enter the model.
    void enter(const std::function<void()> &handler);

private:
    void afterEvent();
    // The shown window a dialog belongs to, if any.
    WindowFrame *ownerOf(const ui::Window &window) const;

    // Made first and gone last: the windows hold its renderings.
    PictureStore m_pictures;
    QtTimerDriver m_driver;
    ui::WindowSet m_windows;
    QHash<const ui::Window *, QPointer<WindowFrame>> m_frames;
    // While a box waits, the handler that opened it still runs.
    int m_messagesShowing = 0;
};

} // namespace zb::desktop
