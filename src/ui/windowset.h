#pragma once

#include "window.h"

#include <memory>
#include <vector>

namespace zb::ui {

// A message box: modal, one "OK" button.
struct Message {
    enum class Icon { None, Warning };
    QString caption;
    QString text;
    Icon icon = Icon::None;
};

// The desktop's side of the window set.
class WindowSetView {
public:
    virtual ~WindowSetView() = default;
    virtual void windowOpened(Window &window) = 0;
    virtual void windowShown(Window &window, bool shown) = 0;
    // Shown again while already shown: to the front.
    virtual void windowRaised(Window &window) = 0;
    // The window is gone from the set; it is destroyed later, when the
    // handler that closed it has returned.
    virtual void windowClosed(Window &window) = 0;
    virtual void programEnded() = 0;
    // Waits until the player has closed the box.
    virtual void showMessage(const Message &message) = 0;
};

// The windows that exist. Each window exists at most once; it is created
// when it is opened and discarded when it is closed. The program ends when
// its last window, shown or hidden, is closed.
class WindowSet {
public:
    explicit WindowSet(TimerDriver &driver)
        : m_driver(driver)
    { }
    WindowSet(const WindowSet &) = delete;
    WindowSet &operator=(const WindowSet &) = delete;
    ~WindowSet();

    void setView(WindowSetView *view) { m_view = view; }

    // Takes a new window into the set and starts its timers. The window is
    // not shown.
    template <class W> W &add(std::unique_ptr<W> window)
    {
        W &added = *window;
        adopt(std::move(window));
        return added;
    }

    Window *find(const QString &name) const;
    // The open window of a class, found by the name the class gives it.
    template <class W> W *get() const { return static_cast<W *>(find(W::windowName)); }
    const std::vector<std::unique_ptr<Window>> &windows() const { return m_open; }

    void show(Window &window);
    void hide(Window &window);
    // Closing a window that is not open does nothing.
    void close(const QString &name);
    // Ends the program at once: every window closes, nothing more runs.
    void quit();
    bool hasEnded() const { return m_ended; }

    void showMessage(const Message &message);

    // Destroys the windows closed since the last call, and ends the program
    // when no window is left. The event loops call this after every event,
    // outside of any handler.
    void collectClosed();

private:
    void adopt(std::unique_ptr<Window> window);
    void detachTimers(Window &window);

    TimerDriver &m_driver;
    WindowSetView *m_view = nullptr;
    std::vector<std::unique_ptr<Window>> m_open;
    std::vector<std::unique_ptr<Window>> m_closed;
    bool m_ended = false;
};

} // namespace zb::ui
