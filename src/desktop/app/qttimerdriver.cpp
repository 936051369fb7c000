#include "qttimerdriver.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace zb::desktop {

namespace {

// The game's slow ticks (the clock, the simulation, the smoke) fall on a
// shared grid of half seconds of the system's clock, so that ticks due at
// the same moment wake the game once: every second puff of smoke comes
// with a tick of the clock. Qt's coarse timers keep a timer on that grid
// once it is there; a countdown that starts off it reaches the grid with
// its first tick, up to half a second later than its interval.
constexpr int gridMs = 500;

bool keepsToTheGrid(int interval)
{
    return interval >= 1000 && interval % gridMs == 0;
}

int firstDelay(int interval)
{
    const qint64 due = QDeadlineTimer::current().deadline() + interval;
    return interval + int((gridMs - due % gridMs) % gridMs);
}

} // namespace

QtTimerDriver::QtTimerDriver(EventEntry enter)
    : m_enter(std::move(enter))
{ }

QtTimerDriver::~QtTimerDriver()
{
    qDeleteAll(m_timers);
}

void QtTimerDriver::attach(ui::Timer &timer)
{
    auto *qtimer = new QTimer;
    connect(qtimer, &QTimer::timeout, this, [this, &timer, qtimer] {
        // The first tick on the grid: the next ones come at the interval.
        if (qtimer->interval() != timer.interval())
            qtimer->setInterval(timer.interval());
        m_enter([&timer] { timer.tick(); });
    });
    m_timers.insert(&timer, qtimer);
    restart(timer);
}

void QtTimerDriver::detach(ui::Timer &timer)
{
    if (QTimer *qtimer = m_timers.take(&timer)) {
        qtimer->stop();
        // The timer may be detached from inside its own tick.
        qtimer->disconnect();
        qtimer->deleteLater();
    }
}

bool QtTimerDriver::isCounting(const ui::Timer &timer) const
{
    const QTimer *qtimer = m_timers.value(&timer);
    return qtimer && qtimer->isActive();
}

void QtTimerDriver::restart(ui::Timer &timer)
{
    QTimer *qtimer = m_timers.value(&timer);
    if (!qtimer)
        return;
    if (timer.runsOnInputChange()) {
        qtimer->stop();
        return;
    }
    // The game's ticks are a second or more apart, and a few milliseconds
    // of slack let the system bundle their wake-ups. The short vomit step
    // keeps its precision.
    qtimer->setTimerType(timer.interval() >= 1000 ? Qt::CoarseTimer : Qt::PreciseTimer);
    qtimer->start(
        keepsToTheGrid(timer.interval()) ? firstDelay(timer.interval()) : timer.interval());
}

int QtTimerDriver::msUntilTick(const ui::Timer &timer) const
{
    const QTimer *qtimer = m_timers.value(&timer);
    return qtimer && qtimer->isActive() ? qtimer->remainingTime() : -1;
}

} // namespace zb::desktop
