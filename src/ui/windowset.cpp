/*
 * Keeps the open windows and passes their changes on to the view, if one is set. close() only
 * moves a window from m_open to m_closed, so a handler may close its own window; collectClosed()
 * destroys it later and ends the program when none is left.
 */
#include "windowset.h"

#include <algorithm>

namespace zb::ui {

WindowSet::~WindowSet()
{
    // The driver is only referenced here and must outlive the set, since detaching calls into it.
    for (auto &window : m_open)
        detachTimers(*window);
}

void WindowSet::adopt(std::unique_ptr<Window> window)
{
    Window &added = *window;
    m_open.push_back(std::move(window));
    if (m_view)
        m_view->windowOpened(added);
    for (Timer *timer : added.timers()) {
        timer->setDriver(&m_driver);
        m_driver.attach(*timer);
    }
}

void WindowSet::detachTimers(Window &window)
{
    for (Timer *timer : window.timers()) {
        m_driver.detach(*timer);
        timer->setDriver(nullptr);
    }
}

Window *WindowSet::find(const QString &name) const
{
    for (const auto &window : m_open)
        if (window->name() == name)
            return window.get();
    return nullptr;
}

void WindowSet::show(Window &window)
{
    if (window.isShown()) {
        if (m_view)
            m_view->windowRaised(window);
        return;
    }
    window.setShown(true);
    if (m_view)
        m_view->windowShown(window, true);
}

void WindowSet::hide(Window &window)
{
    if (!window.isShown())
        return;
    window.setShown(false);
    if (m_view)
        m_view->windowShown(window, false);
}

void WindowSet::close(const QString &name)
{
    auto it = std::find_if(
        m_open.begin(), m_open.end(), [&](const auto &window) { return window->name() == name; });
    if (it == m_open.end())
        return;
    // Taken out of the list first, so find() no longer returns the window while the view is told.
    std::unique_ptr<Window> window = std::move(*it);
    m_open.erase(it);
    detachTimers(*window);
    window->setShown(false);
    if (m_view)
        m_view->windowClosed(*window);
    // The name passed in may refer into this window, as it does from quit(), so the window has to
    // outlast the call.
    m_closed.push_back(std::move(window));
}

void WindowSet::collectClosed()
{
    m_closed.clear();
    // Checked only between events: a restart closes every window and opens
    // the main window anew within one handler, and the program lives on.
    if (m_open.empty() && !m_ended) {
        m_ended = true;
        if (m_view)
            m_view->programEnded();
    }
}

void WindowSet::quit()
{
    // With this set, a later collectClosed() does not report the end a second time.
    m_ended = true;
    while (!m_open.empty())
        close(m_open.back()->name());
    if (m_view)
        m_view->programEnded();
}

void WindowSet::showMessage(const Message &message)
{
    if (m_view)
        m_view->showMessage(message);
}

} // namespace zb::ui
