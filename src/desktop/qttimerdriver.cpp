#include "qttimerdriver.h"

#include <QTimer>

namespace zb::desktop {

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
    connect(
        qtimer, &QTimer::timeout, this, [this, &timer] { m_enter([&timer] { timer.tick(); }); });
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
    qtimer->start(timer.interval());
}

} // namespace zb::desktop
