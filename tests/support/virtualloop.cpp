/*
 * Runs timers on a simulated clock that jumps, without waiting, to the earliest due time in one
 * list, fires that timer and repeats until the span is used up or the program has ended.
 */
#include "virtualloop.h"

#include <algorithm>

namespace zb::testing {

void VirtualLoop::attach(ui::Timer &timer)
{
    m_entries.push_back({ &timer, m_now + timer.interval(), m_nextOrder++ });
}

void VirtualLoop::detach(ui::Timer &timer)
{
    std::erase_if(m_entries, [&](const Entry &entry) { return entry.timer == &timer; });
}

void VirtualLoop::restart(ui::Timer &timer)
{
    for (Entry &entry : m_entries)
        if (entry.timer == &timer)
            entry.due = m_now + timer.interval();
}

void VirtualLoop::afterEvent()
{
    if (m_windows)
        m_windows->collectClosed();
}

void VirtualLoop::advance(std::int64_t ms)
{
    const std::int64_t end = m_now + ms;
    for (;;) {
        Entry *next = nullptr;
        for (Entry &entry : m_entries) {
            if (!m_fireInputDriven && entry.timer->runsOnInputChange())
                continue;
            if (!next || entry.due < next->due
                || (entry.due == next->due && entry.order < next->order))
                next = &entry;
        }
        // A timer due exactly at the end still fires: from 0, advance(1000) runs a 500 ms timer at
        // 500 and at 1000.
        if (!next || next->due > end)
            break;
        m_now = next->due;
        // Copied out because tick() may attach or detach timers, which changes m_entries and can
        // leave next dangling.
        ui::Timer *timer = next->timer;
        // The next countdown starts when this one ran out, whatever the
        // handler does; a new interval set inside it starts from now.
        next->due = m_now + std::max(1, timer->interval());
        ++m_fired;
        timer->tick();
        afterEvent();
        if (m_windows && m_windows->hasEnded())
            break;
    }
    // Reached after an early end too; max keeps the clock from going back if a handler advanced it
    // further.
    m_now = std::max(m_now, end);
}

} // namespace zb::testing
