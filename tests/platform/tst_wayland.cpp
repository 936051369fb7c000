// The game's windows on a real Wayland compositor: a headless Weston that
// the test starts itself, which leaves the title bars to each program.
// Every window is asked to fill the screen the way a maximise button asks;
// Weston disconnects a client that answers with a window of another size,
// which would end this process.
#include "desktop/app/shell.h"
#include "desktop/app/titlebar.h"
#include "desktop/canvas/geometry.h"
#include "desktop/platform/compositorframes.h"
#include "desktop/platform/platform.h"
#include "life/game.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#ifdef Q_OS_LINUX
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace zb;

#ifdef Q_OS_LINUX
namespace {

constexpr auto socketName = "zechbold-test";

// A Weston with no screen and no input, on its own runtime directory.
class HeadlessWeston {
public:
    explicit HeadlessWeston(const QString &runtimeDirectory)
    {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDirectory));
        const QByteArray socket = QByteArray("--socket=") + socketName;
        m_pid = fork();
        if (m_pid == 0) {
            // Weston shares this test's output; it must not outlive a test
            // that the compositor has disconnected.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            execlp("weston", "weston", "--backend=headless-backend.so", "--idle-time=0",
                "--width=1024", "--height=768", socket.constData(), nullptr);
            _exit(127);
        }
        if (m_pid < 0)
            return;
        const QString socketPath = QDir(runtimeDirectory).filePath(socketName);
        for (int waited = 0; waited < 600 && !QFile::exists(socketPath); ++waited)
            QTest::qSleep(50);
        m_ready = QFile::exists(socketPath);
    }
    ~HeadlessWeston()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool ready() const { return m_ready; }

private:
    pid_t m_pid = 0;
    bool m_ready = false;
};

} // namespace
#endif

class TestWayland : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
#ifndef Q_OS_LINUX
        QSKIP("Wayland is a window system of Linux");
#endif
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
        QVERIFY(m_saves.isValid());
    }

    void westonLeavesTheTitleBarsToTheGame()
    {
        QVERIFY(!desktop::compositorDrawsTitleBars());
    }

    void everyWindowOfFixedSizeStaysAsItIsWhenAskedToFillTheScreen()
    {
        desktop::Shell shell;
        life::Game game(shell.windows(), life::SaveFiles(m_saves.path()));
        game.start();

        askToFillTheScreen(shell, "Form3");
        auto *name = shell.frameOf("Form3")->findChild<QLineEdit *>("txtName");
        QVERIFY(name);
        name->setText("Rex");
        shell.frameOf("Form3")->findChild<QPushButton *>("cmdEintragen")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        askToFillTheScreen(shell, "Form1");
        triggerMenuEntry(shell, "info");
        askToFillTheScreen(shell, "Form2");
        triggerMenuEntry(shell, "Neu");
        askToFillTheScreen(shell, "Form4");
    }

private:
    static void triggerMenuEntry(desktop::Shell &shell, const char *entry)
    {
        auto *action = shell.frameOf("Form1")->findChild<QAction *>(entry);
        QVERIFY(action);
        action->trigger();
    }

    // What a maximise button does, where a title bar offers one.
    static void askToFillTheScreen(desktop::Shell &shell, const char *windowName)
    {
        desktop::WindowFrame *frame = shell.frameOf(windowName);
        QVERIFY2(frame, windowName);
        // The game's own title bar offers none.
        QVERIFY(frame->findChild<desktop::TitleBar *>());
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        const QSize before = frame->size();
        const bool fixed = frame->minimumSize() == frame->maximumSize();
        QWindow *window = frame->windowHandle();
        window->setWindowStates(window->windowStates() ^ Qt::WindowMaximized);

        // The compositor's answer arrives within a few round trips; a client
        // it disconnects does not live to see the end of this wait.
        QTest::qWait(1500);
        QTRY_VERIFY_WITH_TIMEOUT(frame->isVisible() && window->isExposed(), 10000);
        if (fixed) {
            QCOMPARE(frame->size(), before);
            QVERIFY(!(window->windowStates() & Qt::WindowMaximized));
        }
        QTest::qWait(500);
    }

    QTemporaryDir m_saves;
};

int main(int argc, char *argv[])
{
#ifndef Q_OS_LINUX
    QApplication app(argc, argv);
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
#else
    QTemporaryDir runtime;
    if (!runtime.isValid()
        || !QFile::setPermissions(
            runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return 1;
    const HeadlessWeston weston(runtime.path());
    if (!weston.ready()) {
        std::fprintf(stderr, "tst_wayland: weston did not start\n");
        return 1;
    }
    qputenv("WAYLAND_DISPLAY", socketName);
    qputenv("QT_QPA_PLATFORM", "wayland");
    qunsetenv("DISPLAY");
    QApplication app(argc, argv);
    desktop::keepFixedWindowsFixed(app);
    desktop::installFontSubstitutions();
    TestWayland test;
    return QTest::qExec(&test, argc, argv);
#endif
}

#include "tst_wayland.moc"
