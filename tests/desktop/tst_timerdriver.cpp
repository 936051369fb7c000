// The Qt timers behind the model's timers.
#include "qttimerdriver.h"
#include "ui/window.h"

#include <QTest>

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
    desktop::QtTimerDriver driver { [] {} };
    OneTimer window;
    int ticks = 0;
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
};

QTEST_MAIN(TestTimerDriver)
#include "tst_timerdriver.moc"
