// The Qt timers behind the model's timers, and the door through which
// timer and input events enter the model.
#include "desktop/app/qttimerdriver.h"
#include "desktop/app/shell.h"
#include "ui/window.h"

#include <QDeadlineTimer>
#include <QTest>

#include <stdexcept>

using namespace zb;

namespace {

struct OneTimer : ui::Window {
    OneTimer()
        : ui::Window("W", "W", { 100, 100 }, {})
    { }
    ui::Timer timer { *this, "Timer", 10 };
};

// A 10 ms timer that counts its ticks, started on a Qt driver.
struct CountingTimer {
    CountingTimer()
    {
        window.timer.onTick = [this] { ++ticks; };
        window.timer.setDriver(&driver);
        driver.attach(window.timer);
    }
    desktop::QtTimerDriver driver { [](const std::function<void()> &handler) { handler(); } };
    OneTimer window;
    int ticks = 0;
};

// A window whose timer and icon fail the way a faulty handler would.
struct FaultyWindow : ui::Window {
    FaultyWindow()
        : ui::Window("Faulty", "Faulty", { 1500, 1500 }, {})
    { }
    ui::Timer timer { *this, "Timer", 10 };
    ui::Picture icon { *this, "icon", { 0, 0, 1500, 1500 }, true, QStringLiteral("") };
};

} // namespace

class TestTimerDriver : public QObject {
    Q_OBJECT
private slots:
    void timersTickAtTheirIntervalAndRestartWhenItChanges()
    {
        CountingTimer counting;
        auto &[driver, window, ticks] = counting;
        QTRY_VERIFY(ticks >= 2);
        window.timer.setInterval(100000);
        const int before = ticks;
        QTest::qWait(50);
        QCOMPARE(ticks, before);
        driver.detach(window.timer);
        QVERIFY(!driver.isCounting(window.timer));
    }

    // The clock's second and the smoke's second and a half start on a grid
    // of half seconds, so that every second puff comes with a clock tick
    // and wakes the game once; a short step keeps its own time.
    void slowTicksComeOnAGridOfHalfSeconds()
    {
        CountingTimer counting;
        auto &[driver, window, ticks] = counting;
        const auto dueOnTheGrid = [&driver = driver, &window = window](int interval) {
            // The driver reads the clock somewhere between `asked` and
            // `answered`; on a loaded machine that may take a while.
            const auto now = [] { return QDeadlineTimer::current().deadline(); };
            const qint64 set = now();
            window.timer.setInterval(interval);
            const qint64 asked = now();
            const int left = driver.msUntilTick(window.timer);
            const qint64 answered = now();
            const qint64 earliest = asked + left, latest = answered + left;
            QVERIFY2(latest >= set + interval - 2 && earliest < answered + interval + 500,
                qPrintable(QString::number(left)));
            // A multiple of 500 ms within 2 ms of that span.
            QVERIFY2((latest + 2) / 500 * 500 >= earliest - 2,
                qPrintable(QString("%1 to %2").arg(earliest).arg(latest)));
        };
        dueOnTheGrid(1000);
        dueOnTheGrid(1500);
        window.timer.setInterval(200);
        QVERIFY(driver.msUntilTick(window.timer) <= 200);

        // After its first tick on the grid, the timer keeps its interval.
        window.timer.setInterval(1000);
        const int before = ticks;
        QTRY_VERIFY_WITH_TIMEOUT(ticks > before, 3000);
        QVERIFY(driver.msUntilTick(window.timer) > 500);
        QVERIFY(driver.msUntilTick(window.timer) <= 1000);
    }

    // The status colour check runs whenever its inputs change; its 10 ms
    // timer must not keep waking the idle game up, even when the handlers
    // were wired after the timer had started.
    void aTimerThatRunsOnInputChangeStopsCounting()
    {
        CountingTimer counting;
        auto &[driver, window, ticks] = counting;
        window.timer.setRunsOnInputChange(true);
        QTRY_VERIFY(!driver.isCounting(window.timer));
        QCOMPARE(ticks, 0);
        window.timer.setInterval(10);
        QVERIFY(!driver.isCounting(window.timer));
    }

    // Qt's event loop cannot carry an exception and would abort the game.
    // One that escapes a handler is told in one line instead, the windows
    // the handler closed are still discarded, and the game goes on.
    void anErrorEscapingAHandlerIsLoggedAndTheGameGoesOn()
    {
        desktop::Shell shell;
        auto &window = shell.windows().add(std::make_unique<FaultyWindow>());
        shell.windows().show(window);
        int ticks = 0;
        window.timer.onTick = [&ticks] {
            if (++ticks == 1)
                throw std::runtime_error("the tick broke");
        };
        QTest::ignoreMessage(
            QtCriticalMsg, "Zechbold: an event handler was cut short by an error: the tick broke");
        QTRY_VERIFY(ticks >= 2);

        window.icon.onClick = [&shell] {
            shell.windows().close("Faulty");
            throw 42;
        };
        QTest::ignoreMessage(
            QtCriticalMsg, "Zechbold: an event handler was cut short by an unknown error");
        QTest::mouseClick(&shell.frameOf("Faulty")->canvas(), Qt::LeftButton, {}, QPoint(50, 50));
        QVERIFY(shell.windows().hasEnded());
    }
};

QTEST_MAIN(TestTimerDriver)
#include "tst_timerdriver.moc"
