#include "shell.h"

#include "accessibility.h"
#include "ui/form2.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace zb::desktop {

Shell::Shell()
    : m_driver([this](const std::function<void()> &handler) { enter(handler); })
    , m_windows(m_driver)
{
    // Before the first widget exists, so that Qt asks the game about all
    // of them.
    installAccessibility();
    m_windows.setView(this);
}

Shell::~Shell()
{
    m_windows.setView(nullptr);
    for (const QPointer<WindowFrame> &frame : std::as_const(m_frames)) {
        if (frame) {
            frame->detach();
            delete frame.data();
        }
    }
}

WindowFrame *Shell::frameOf(const QString &windowName) const
{
    const ui::Window *window = m_windows.find(windowName);
    return window ? m_frames.value(window).data() : nullptr;
}

void Shell::bringToFront()
{
    // The windows in the order they were opened: the main window first.
    for (const auto &window : m_windows.windows()) {
        WindowFrame *frame = m_frames.value(window.get());
        if (!window->isShown() || !frame)
            continue;
        if (frame->isMinimized())
            frame->showNormal();
        frame->raise();
        frame->activateWindow();
        return;
    }
}

// Qt's event loop cannot carry an exception: one that left a handler would
// end the game with an abort and no word why. The game's handlers catch
// what they expect themselves; anything else is told here in one line, and
// the game goes on with the next event.
void Shell::enter(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &error) {
        qCritical("Zechbold: an event handler was cut short by an error: %s", error.what());
    } catch (...) {
        qCritical("Zechbold: an event handler was cut short by an unknown error");
    }
    afterEvent();
}

void Shell::afterEvent()
{
    // The timers go on while a message box waits; the windows they run in
    // are discarded only once the handler that opened the box has returned.
    if (m_messagesShowing == 0)
        m_windows.collectClosed();
}

void Shell::windowOpened(ui::Window &window)
{
    // The pictures are rendered on a worker while the window's widgets are
    // made, which takes as long. A window opens on the primary screen.
    const QScreen *screen = QGuiApplication::primaryScreen();
    FormCanvas::prefetchPictures(window, screen ? screen->devicePixelRatio() : 1.0);
    auto *frame
        = new WindowFrame(window, [this](const std::function<void()> &handler) { enter(handler); });
    frame->onCloseControl = [this, &window] {
        enter([this, &window] {
            if (window.onCloseControl)
                window.onCloseControl();
            else
                m_windows.close(window.name());
        });
    };
    m_frames.insert(&window, frame);
}

void Shell::windowShown(ui::Window &window, bool shown)
{
    WindowFrame *frame = m_frames.value(&window);
    if (!frame)
        return;
    if (shown)
        frame->showCentred(ownerOf(window));
    else
        frame->hide();
}

WindowFrame *Shell::ownerOf(const ui::Window &window) const
{
    // A dialog belongs to the shown window of the task bar: the main window.
    if (window.frame().inTaskBar)
        return nullptr;
    for (const auto &other : m_windows.windows()) {
        if (other.get() != &window && other->frame().inTaskBar && other->isShown())
            return m_frames.value(other.get()).data();
    }
    return nullptr;
}

void Shell::windowRaised(ui::Window &window)
{
    if (WindowFrame *frame = m_frames.value(&window)) {
        frame->raise();
        frame->activateWindow();
    }
}

void Shell::windowClosed(ui::Window &window)
{
    if (QPointer<WindowFrame> frame = m_frames.take(&window)) {
        frame->detach();
        frame->hide();
        frame->deleteLater();
    }
}

void Shell::programEnded()
{
    QCoreApplication::exit(0);
}

std::unique_ptr<QMessageBox> Shell::messageBox(const ui::Message &message)
{
    auto box = std::make_unique<QMessageBox>(
        message.icon == ui::Message::Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
        message.caption, message.text, QMessageBox::Ok);
    // Whatever the text holds is shown as it stands.
    box->setTextFormat(Qt::PlainText);
    // The buttons are plain like every other button of the game, whatever
    // icons the platform's theme likes to put on them.
    for (QAbstractButton *button : box->buttons())
        button->setIcon(QIcon());
    return box;
}

void Shell::tellRunningCopyIsSilent()
{
    const ui::Message message { ui::applicationTitle,
        QStringLiteral("Zechbold läuft schon, antwortet aber nicht. Es läuft mit demselben "
                       "Spielstand, vielleicht in einer anderen Sitzung, und lässt sich von "
                       "hier aus nicht nach vorn holen."),
        ui::Message::Icon::Warning };
    qWarning("%s", qPrintable(message.text));
    messageBox(message)->exec();
}

void Shell::showMessage(const ui::Message &message)
{
    const std::unique_ptr<QMessageBox> box = messageBox(message);
    ++m_messagesShowing;
    box->exec();
    --m_messagesShowing;
}

} // namespace zb::desktop
