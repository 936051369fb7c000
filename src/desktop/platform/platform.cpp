#include "platform.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

// Takes back a request to maximise a window that offers no maximise
// control: openbox, for one, offers it for every window it may resize.
void unfill(QWidget &window)
{
    QWindow *handle = window.windowHandle();
    if (!handle || !(handle->windowStates() & fillingStates)
        || (window.windowFlags() & Qt::WindowMaximizeButtonHint))
        return;
    const Qt::WindowStates normal = handle->windowStates() & ~fillingStates;
    if (!isFixedSize(window)
        || !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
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

// A dialog stays out of the task bar, so once minimised on its own nothing
// would bring it back: it comes back at once. One minimised with the window
// it belongs to comes back with that window.
void unminimise(QWidget &window)
{
    QWindow *handle = window.windowHandle();
    if (!handle || !(handle->windowStates() & Qt::WindowMinimized)
        || window.windowType() != Qt::Dialog)
        return;
    const QWindow *parent = handle->transientParent();
    if (parent && parent->isVisible() && (parent->windowStates() & Qt::WindowMinimized))
        return;
    window.setWindowState(handle->windowStates() & ~Qt::WindowMinimized);
}

// Watches every top-level window from the moment it is first shown. A
// request may arrive while a title bar still handles the click that made
// it; it is taken back once that has returned, and before the compositor's
// answer is read.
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
                if (!guarded)
                    return;
                if (state & fillingStates)
                    unfill(*guarded);
                else if (state & Qt::WindowMinimized)
                    unminimise(*guarded);
            },
            Qt::QueuedConnection);
    }

    static constexpr const char *watchedProperty = "zechbold_keptFixed";
};

} // namespace

Session Session::fromEnvironment()
{
    Session session;
    session.x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    session.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    session.desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    session.sway = !qEnvironmentVariableIsEmpty("SWAYSOCK");
    return session;
}

QByteArray platformsFor(const Session &session, const std::function<bool()> &mutterScalesX11)
{
    if (!session.wayland)
        return session.x11 ? "xcb" : "";
    if (!session.x11)
        return "wayland";
    const QStringList desktops = session.desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const bool gnome
        = !session.sway && desktops.contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
    // The other platform only if the first does not answer.
    if (gnome && !mutterScalesX11())
        return "xcb;wayland";
    return "wayland;xcb";
}

bool mutterScalesX11(const QString &currentState)
{
    // The properties at the end: 'layout-mode': <uint32 1> is the logical
    // layout, 2 the physical one, where X11 windows are drawn unscaled.
    static const QRegularExpression layoutMode(QStringLiteral("'layout-mode': <uint32 (\\d+)>"));
    const QRegularExpressionMatch mode = layoutMode.match(currentState);
    if (!mode.hasMatch() || mode.captured(1) != QLatin1String("1"))
        return false;
    // Each logical monitor: (x, y, scale, uint32 transform, primary, ...).
    static const QRegularExpression logicalMonitor(
        QStringLiteral("\\((-?\\d+), (-?\\d+), ([0-9.]+), uint32 \\d+, (?:true|false),"));
    for (auto monitor = logicalMonitor.globalMatch(currentState); monitor.hasNext();) {
        bool ok = false;
        const double scale = monitor.next().captured(3).toDouble(&ok);
        if (ok && !qFuzzyCompare(scale, 1.0))
            return true;
    }
    return false;
}

#ifndef Q_OS_WIN
namespace {

// What gdbus says mutter's screens look like, or nothing if it does not
// answer within a second. The game asks before Qt exists, so it asks
// through GLib's command-line tool, which every GNOME session has.
QString mutterCurrentState()
{
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *const arguments[] = { const_cast<char *>("gdbus"), const_cast<char *>("call"),
        const_cast<char *>("--session"), const_cast<char *>("--timeout=1"),
        const_cast<char *>("--dest=org.gnome.Mutter.DisplayConfig"),
        const_cast<char *>("--object-path=/org/gnome/Mutter/DisplayConfig"),
        const_cast<char *>("--method=org.gnome.Mutter.DisplayConfig.GetCurrentState"), nullptr };
    pid_t child = -1;
    const int failed = posix_spawnp(&child, "gdbus", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    QByteArray answer;
    if (failed == 0) {
        pollfd readable { output[0], POLLIN, 0 };
        char buffer[4096];
        QDeadlineTimer deadline(2000);
        while (answer.size() < 1 << 20 && poll(&readable, 1, int(deadline.remainingTime())) > 0) {
            const ssize_t got = read(output[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            answer.append(buffer, got);
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    close(output[0]);
    return QString::fromUtf8(answer);
}

} // namespace
#endif

bool prepareWindowSystem()
{
#ifdef Q_OS_WIN
    // A Windows program always has the user's desktop.
    return true;
#else
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QByteArray platforms = platformsFor(
            Session::fromEnvironment(), [] { return mutterScalesX11(mutterCurrentState()); });
        if (platforms.isEmpty()) {
            sayNoSession("aber weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt");
            return false;
        }
        qputenv("QT_QPA_PLATFORM", platforms);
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
