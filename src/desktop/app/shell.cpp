#include "shell.h"

#include "desktop/access/accessibility.h"
#include "ui/form2.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace zb::desktop {

namespace {

// Qt breaks a message longer than about half the screen's width at that
// width, word by word, so that the last words of a text a little longer
// stand on a line of their own. Its text takes instead as few lines as the
// widest box Qt allows can hold, each as full as the others: a short
// message on one line.
void fitInFewestLines(QMessageBox &box, const QString &text)
{
    QLabel *label = nullptr;
    for (QLabel *candidate : box.findChildren<QLabel *>()) {
        if (candidate->text() == text)
            label = candidate;
    }
    const QScreen *screen = box.screen();
    if (!label || !screen || !box.layout())
        return;
    // The widths Qt allows a message box on this screen: beyond the widest
    // it would break the words themselves, below the narrowest it would
    // not break the text at all.
    const int screenWidth = screen->availableGeometry().width();
    const int widest = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    const int narrowest = std::min(screenWidth / 2, 500);
    // What the box puts around the text, and the label around its lines.
    const bool wrapped = label->wordWrap();
    label->setWordWrap(false);
    const QFontMetrics metrics(label->font());
    const QSize oneLine = label->minimumSizeHint();
    const int around = box.layout()->totalMinimumSize().width() - oneLine.width();
    const int margins = oneLine.width() - metrics.boundingRect(QRect(), 0, text).width();
    label->setWordWrap(wrapped);
    const auto lines = [&](int width) {
        const QRect used
            = metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, text);
        return std::lround(double(used.height()) / metrics.lineSpacing());
    };
    const int room = widest - around - margins;
    if (room <= 0)
        return;
    const long fewest = lines(room);
    int width = room;
    for (int low = 1, high = room; low <= high;) {
        const int middle = low + (high - low) / 2;
        if (lines(middle) <= fewest) {
            width = middle;
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    if (around + margins + width > narrowest)
        label->setMinimumWidth(margins + width);
}

} // namespace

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
    FormCanvas::prefetchPictures(m_pictures, window, screen ? screen->devicePixelRatio() : 1.0);
    auto *frame = new WindowFrame(
        window, [this](const std::function<void()> &handler) { enter(handler); }, m_pictures);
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
    fitInFewestLines(*box, message.text);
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
