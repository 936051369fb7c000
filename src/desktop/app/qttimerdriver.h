#pragma once

#include "desktop/canvas/evententry.h"
#include "ui/element.h"

#include <QHash>
#include <QObject>

class QTimer;

namespace zb::desktop {

// Backs the model's timers with QTimers. The QTimer of a timer whose handler
// already runs whenever its inputs change stands still, so the idle game
// wakes up only for the clock, the simulation and the smoke.
class QtTimerDriver : public QObject, public ui::TimerDriver {
    Q_OBJECT
public:
    explicit QtTimerDriver(EventEntry enter);
    ~QtTimerDriver() override;

    void attach(ui::Timer &timer) override;
    void detach(ui::Timer &timer) override;
    void restart(ui::Timer &timer) override;

    // Whether a QTimer is counting down for the timer.
    bool isCounting(const ui::Timer &timer) const;
    // How long until its next tick, or -1 if it is not counting.
    int msUntilTick(const ui::Timer &timer) const;

private:
    EventEntry m_enter;
    QHash<const ui::Timer *, QTimer *> m_timers;
};

} // namespace zb::desktop
