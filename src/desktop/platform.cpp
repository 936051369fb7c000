#include "platform.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace zb::desktop {

namespace {

QtMessageHandler previousHandler = nullptr;

#ifndef Q_OS_WIN
void sayNoSession(const char *why)
{
    std::fprintf(stderr,
        "zechbold: Zechbold braucht eine grafische Desktop-Sitzung (X11 oder Wayland), %s.\n", why);
}

// While the application object is being made, the only fatal message is
// Qt's own "no platform plugin could be initialized", whose advice to
// reinstall the program helps nobody: the display could not be reached.
void reportUnreachableSession(
    QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        sayNoSession("aber die Anzeige ist nicht erreichbar");
        std::_Exit(1);
    }
    // The plugin loader's own account of the failure would only repeat it.
    if (context.category && qstrcmp(context.category, "qt.qpa.plugin") == 0)
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
#endif

constexpr Qt::WindowStates fillingStates = Qt::WindowMaximized | Qt::WindowFullScreen;

bool isFixedSize(const QWidget &window)
{
    return window.minimumSize() == window.maximumSize();
}

// Takes back a request to maximise a window of fixed size.
void unfill(QWidget &window)
{
    QWindow *handle = window.windowHandle();
    if (!handle || !(handle->windowStates() & fillingStates) || !isFixedSize(window))
        return;
    const Qt::WindowStates normal = handle->windowStates() & ~fillingStates;
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        window.setWindowState(normal);
        return;
    }
    // A Wayland compositor answers the request with the size of the whole
    // screen, and a client that acknowledges it but keeps its own size is
    // disconnected (Weston does so). The request cannot be recalled; only a
    // surface withdrawn before the answer arrives escapes it, so the window
    // is shown anew on a fresh one.
    window.hide();
    handle->setWindowStates(normal);
    window.show();
}

// Watches every top-level window from the moment it is first shown. The
// request arrives while Qt's title bar still handles the click; it is taken
// back once that has returned, and before the compositor's answer is read.
class FixedSizeKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow())
                watch(*widget);
        }
        return false;
    }

private:
    static void watch(QWidget &window)
    {
        QWindow *handle = window.windowHandle();
        if (!handle || handle->property(watchedProperty).toBool())
            return;
        handle->setProperty(watchedProperty, true);
        QObject::connect(
            handle, &QWindow::windowStateChanged, &window,
            [guarded = QPointer<QWidget>(&window)](Qt::WindowState state) {
                if (guarded && (state & fillingStates))
                    unfill(*guarded);
            },
            Qt::QueuedConnection);
    }

    static constexpr const char *watchedProperty = "zechbold_keptFixed";
};

} // namespace

bool prepareWindowSystem()
{
#ifdef Q_OS_WIN
    // A Windows program always has the user's desktop.
    return true;
#else
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // A platform the player named is used as named.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (!x11 && !wayland) {
            sayNoSession("aber weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt");
            return false;
        }
        // XWayland first, native Wayland if it does not answer.
        qputenv("QT_QPA_PLATFORM", x11 ? (wayland ? "xcb;wayland" : "xcb") : "wayland");
    }
    previousHandler = qInstallMessageHandler(reportUnreachableSession);
    return true;
#endif
}

void keepFixedWindowsFixed(QApplication &app)
{
    qInstallMessageHandler(previousHandler);
    app.installEventFilter(new FixedSizeKeeper(&app));
}

} // namespace zb::desktop
