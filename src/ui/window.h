#pragma once

#include "element.h"

#include <QSize>

#include <functional>
#include <vector>

namespace zb::ui {

// One entry of a drop-down menu.
struct MenuEntry {
    QString name;
    QString caption;
    std::function<void()> onClick;
    void click() const
    {
        if (onClick)
            onClick();
    }
};

struct Menu {
    QString name;
    QString caption;
    std::vector<MenuEntry *> entries;
};

// The language of every text in the game's windows, whatever the player's
// locale: a screen reader reading them with the voice for the player's
// language would read German words by another language's rules.
inline const QString textLanguage = QStringLiteral("de");

// What a window's frame looks like and how it behaves on the desktop.
struct Frame {
    bool resizable = false;
    bool inTaskBar = false;
    bool hasIcon = false;
};

// The desktop's side of a window: told when something visible changes.
class WindowView {
public:
    virtual ~WindowView() = default;
    // The element may look different now: its place, size, visibility,
    // text or colour changed. The desktop remembers what it last drew.
    virtual void elementChanged(const Element &element) = 0;
    // Measures a label's text in twips, for labels that size themselves.
    virtual QSize measureText(const Label &label) const = 0;
};

// A window of the game: its elements in stacking order (topmost first),
// its menu bar and its frame. The elements are members of the concrete
// window classes and register themselves here as they are constructed.
class Window {
public:
    Window(QString name, QString caption, QSize clientTwips, Frame frame);
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;
    virtual ~Window();

    const QString &name() const { return m_name; }
    const QString &caption() const { return m_caption; }
    QSize clientSize() const { return m_client; }
    const Frame &frame() const { return m_frame; }

    const std::vector<Element *> &elements() const { return m_elements; }
    const std::vector<Timer *> &timers() const { return m_timers; }
    const std::vector<Menu *> &menuBar() const { return m_menus; }
    Element *find(const QString &name) const;

    bool isShown() const { return m_shown; }
    // Set by the window set, which also tells the desktop.
    void setShown(bool shown) { m_shown = shown; }

    // The first visible element in stacking order whose box holds the
    // point (twips), or null for the bare window surface. A panel's
    // children are found only inside the panel's inner area.
    Element *hitTest(QPoint twips) const;

    // Mouse events from the desktop, in twips of the client area. A click
    // is a press and a release of the button on the same element, as on
    // any button: pressing on the background and releasing over an icon
    // clicks nothing. The second press of a double-click is the
    // double-click, and its release no click of its own.
    void mouseMove(QPoint twips);
    void mousePress(QPoint twips);
    void mouseRelease(QPoint twips);
    void doubleClick(QPoint twips);
    // A press and a release at one place.
    void click(QPoint twips)
    {
        mousePress(twips);
        mouseRelease(twips);
    }
    std::function<void()> onSurfaceMouseMove;
    // The close control of the title bar. Without a handler the window
    // simply closes.
    std::function<void()> onCloseControl;

    // The picture under all elements, drawn unscaled at the top-left
    // corner; none by default.
    virtual QString backgroundPicture() const { return {}; }
    // The order in which Tab moves the keyboard focus; the first element
    // has the focus when the window opens. Empty: the creation order.
    virtual std::vector<Element *> tabOrder() { return {}; }

    void setView(WindowView *view) { m_view = view; }
    WindowView *view() const { return m_view; }

    // Called by elements as they are constructed and changed.
    void registerElement(Element &element);
    void registerTimer(Timer &timer) { m_timers.push_back(&timer); }
    void notifyChanged(const Element &element);

protected:
    void addMenu(Menu &menu) { m_menus.push_back(&menu); }

private:
    QString m_name;
    QString m_caption;
    QSize m_client;
    Frame m_frame;
    bool m_shown = false;
    std::vector<Element *> m_elements;
    std::vector<Timer *> m_timers;
    std::vector<Menu *> m_menus;
    WindowView *m_view = nullptr;
    // What the last press fell on, while the button is down.
    Element *m_pressed = nullptr;
};

// Element boxes in absolute client twips (adds the panel offset).
QRect absoluteBox(const Element &element);

} // namespace zb::ui
