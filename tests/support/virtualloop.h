#pragma once

#include "ui/windowset.h"

#include <cstdint>
#include <vector>

namespace zb::testing {

// An event loop on simulated time that runs the timers as the game's Qt
// driver does. Timers fire when their countdown runs out; timers due at the
// same instant fire in the order they were attached. Changing a timer's
// interval restarts its countdown from the current instant. A timer whose
// handler runs whenever its inputs change (the status colour check) does
// not count down, unless a test asks for it. After every event the window
// set collects the windows closed during it, as the real loop does.
class VirtualLoop : public ui::TimerDriver {
public:
    VirtualLoop() = default;

    void setWindowSet(ui::WindowSet *windows) { m_windows = windows; }

    void attach(ui::Timer &timer) override;
    void detach(ui::Timer &timer) override;
    void restart(ui::Timer &timer) override;

    // Runs every timer due within the next ms milliseconds.
    void advance(std::int64_t ms);
    // Fires the timers that run on input change at their interval as well:
    // the status colour check every 10 ms, for comparing the cost of
    // waking it on schedule with waking it on change.
    void setFireInputDrivenTimers(bool fire) { m_fireInputDriven = fire; }

    std::int64_t now() const { return m_now; }
    std::int64_t firedCount() const { return m_fired; }

    // Runs an input event (a click, a menu command) at the current instant.
    template <class F> void deliver(F &&event)
    {
        event();
        afterEvent();
    }

private:
    struct Entry {
        ui::Timer *timer;
        std::int64_t due;
        std::uint64_t order;
    };
    void afterEvent();

    ui::WindowSet *m_windows = nullptr;
    std::vector<Entry> m_entries;
    std::int64_t m_now = 0;
    std::int64_t m_fired = 0;
    std::uint64_t m_nextOrder = 0;
    bool m_fireInputDriven = false;
};

} // namespace zb::testing
