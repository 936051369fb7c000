#include "windowframe.h"

#include "desktop/app/titlebar.h"
#include "desktop/canvas/geometry.h"
#include "desktop/pictures/artrenderer.h"
#include "desktop/platform/compositorframes.h"
#include "desktop/platform/x11hints.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSizeGrip>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace zb::desktop {

namespace {

// The program icon in the sizes window managers ask for, rendered once.
// An icon made from the SVG file would load Qt's SVG icon engine and every
// image format plugin to read it, and keep renderings of its own in four
// sizes at the screen's ratio.
QIcon programIcon()
{
    QIcon icon;
    for (int size : { 16, 32, 48 }) {
        icon.addPixmap(QPixmap::fromImage(
            art::render(QStringLiteral("icon"), Placement::of(QRect(0, 0, size, size), 1.0))));
    }
    return icon;
}

} // namespace

WindowFrame::WindowFrame(ui::Window &window, const EventEntry &enter, PictureStore &pictures)
    : QWidget(nullptr)
    , m_canvas(new FormCanvas(window, enter, pictures, this))
    , m_accessibility(std::make_unique<CanvasAccessibility>(*m_canvas, window))
{
    setObjectName(window.name());
    setWindowTitle(window.caption());
    const ui::Frame &frame = window.frame();
    // A title bar with the close control only. The windows that stay out of
    // the task bar are the dialogs, and they say so: window managers give
    // the keyboard to a dialog when it opens and let Alt+Tab reach it, but
    // treat a tool window as a helper of another window that does neither.
    // The task bar is left out by its own hint.
    m_inTaskBar = frame.inTaskBar;
    Qt::WindowFlags flags = frame.inTaskBar ? Qt::Window : Qt::Dialog;
    if (compositorDrawsTitleBars()) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    } else {
        // Drawn by the game above the contents, which the layout and the
        // canvas place below it. (A frameless window asks for no title.)
        flags |= Qt::FramelessWindowHint;
        m_titleBar = new TitleBar(this);
        m_titleBar->onClose = [this] { close(); };
    }
    setWindowFlags(flags);
    // The icon is rendered once the window has shown its contents: the
    // first paint neither waits for it nor shares the processor with it.
    if (frame.hasIcon && art::exists(QStringLiteral("icon")))
        m_canvas->installEventFilter(this);

    if (frame.resizable) {
        // The elements keep their places when the window is made smaller or
        // larger; whatever falls outside is cut off.
        m_canvas->move(0, 0);
        resize(m_canvas->size());
        setMinimumSize(1, 1);
        if (m_titleBar) {
            // Without the compositor's frame, its edges to drag are gone.
            m_sizeGrip = new QSizeGrip(this);
            m_sizeGrip->resize(m_sizeGrip->sizeHint());
        }
    } else {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        if (!window.menuBar().empty())
            buildMenuBar(window, enter);
        layout->addWidget(m_canvas);
    }
    if (m_titleBar)
        fitTitleBar();
    onCloseControl = [] {};
}

void WindowFrame::buildMenuBar(ui::Window &window, const EventEntry &enter)
{
    auto *bar = new QMenuBar(this);
    bar->setNativeMenuBar(false);
    bar->setAccessibleName(QStringLiteral("Menüleiste"));
    for (const ui::Menu *menu : window.menuBar()) {
        // Captions without access keys: an ampersand would be shown as is.
        QString caption = menu->caption;
        QMenu *dropDown = bar->addMenu(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        dropDown->setObjectName(menu->name);
        // A screen reader names the open menu by its title.
        dropDown->setWindowTitle(menu->caption);
        for (const ui::MenuEntry *entry : menu->entries) {
            QAction *action = dropDown->addAction(entry->caption);
            action->setObjectName(entry->name);
            connect(action, &QAction::triggered, this, [this, entry, enter] {
                if (m_attached)
                    enter([entry] { entry->click(); });
            });
        }
    }
    static_cast<QVBoxLayout *>(layout())->setMenuBar(bar);
}

void WindowFrame::detach()
{
    m_attached = false;
    m_canvas->detach();
}

void WindowFrame::showCentred(WindowFrame *owner)
{
    if (!m_placed) {
        m_placed = true;
        // A window of fixed size takes the size of its layout; one that can
        // be resized has its size from the start.
        if (layout())
            adjustSize();
#ifndef Q_OS_WIN
        // Windows keeps an owned window above its owner, which the dialogs
        // there have never been.
        if (owner) {
            create();
            windowHandle()->setTransientParent(owner->windowHandle());
        }
#endif
        if (m_titleBar) {
            // On the screen it opens on, and on any it is moved to.
            create();
            connect(windowHandle(), &QWindow::screenChanged, this, &WindowFrame::fitTitleBar);
            fitTitleBar();
        }
        if (!m_inTaskBar)
            keepOutOfTaskBar(*this);
        const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect placed(QPoint(0, 0), size());
            placed.moveCenter(
                owner ? owner->frameGeometry().center() : screen->availableGeometry().center());
            // Never off the screen, title bar first.
            const QRect area = screen->availableGeometry();
            placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() - width())));
            placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() - height())));
            move(placed.topLeft());
        }
    }
    show();
}

bool WindowFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The frame watches its canvas only until that first paint.
    if (watched == m_canvas && event->type() == QEvent::Paint) {
        m_canvas->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { setWindowIcon(programIcon()); });
    }
    return QWidget::eventFilter(watched, event);
}

void WindowFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_titleBar)
        m_titleBar->setGeometry(0, 0, width(), contentsMargins().top());
    if (m_sizeGrip)
        m_sizeGrip->move(width() - m_sizeGrip->width(), height() - m_sizeGrip->height());
}

void WindowFrame::fitTitleBar()
{
    const int barHeight = m_titleBar->heightOn(devicePixelRatio());
    const int before = contentsMargins().top();
    if (barHeight == before)
        return;
    setContentsMargins(0, barHeight, 0, 0);
    if (!layout()) {
        // A window that can be resized places its canvas itself and grows
        // by what the bar grew.
        m_canvas->move(0, barHeight);
        resize(width(), height() + barHeight - before);
        setMinimumSize(1, 1 + barHeight);
    }
    m_titleBar->setGeometry(0, 0, width(), barHeight);
}

void WindowFrame::closeEvent(QCloseEvent *event)
{
    // The model decides what closing means; it closes the frame itself.
    event->ignore();
    if (m_attached && onCloseControl)
        onCloseControl();
}

} // namespace zb::desktop
