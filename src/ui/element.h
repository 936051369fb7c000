#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zb::ui {

class Window;
class Panel;

// A colour as 0xRRGGBB.
using Rgb = quint32;

enum class ElementKind { Label, Picture, Gauge, Button, TextBox, Panel, Timer };
enum class Align { Left, Right, Center };

// The font an element asks for; the desktop maps the family to one it has.
struct FontSpec {
    QString family = QStringLiteral("MS Sans Serif");
    double points = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

// The refusal of a gauge to take a value outside its range.
class RangeError : public std::range_error {
public:
    using std::range_error::range_error;
};

// Anything that sits on a window: it has a name, a box in twips and a
// visibility, and may handle mouse events. The desktop is told of every
// change that alters what the element looks like. Each element says what
// it is through kind(); as<T>() below is the one way to reach the class of
// that kind.
class Element {
public:
    Element(Window &owner, ElementKind kind, QString name, QRect twips, bool visible);
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;
    virtual ~Element() = default;

    const QString &name() const { return m_name; }
    ElementKind kind() const { return m_kind; }
    Window &window() const { return m_owner; }

    // The box in twips, relative to the client area or to the panel it
    // lies in.
    virtual QRect box() const { return m_box; }
    void setLeft(int twips);
    void setTop(int twips);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    // The panel this element lies in, or null when it lies on the window.
    Panel *parent() const { return m_parent; }
    void setParent(Panel *panel) { m_parent = panel; }

    // Handlers; an empty one means the element drops that event.
    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void()> onMouseMove;
    // The keyboard focus came to the element, after the player had used
    // the keyboard in its window.
    std::function<void()> onKeyboardFocus;

    // What a screen reader tells a player who cannot see the element,
    // beside its text: what it is called, what it does or means, and for
    // a gauge its level in words. Asked anew whenever the desktop needs
    // them, so they follow the texts they are made of. An element without
    // a name is not told at all: the hidden counters are the game's
    // memory, not something on the screen, and the parts of a whole (the
    // clock's labels) are told by the whole.
    std::function<QString()> accessibleName;
    std::function<QString()> accessibleDescription;
    std::function<QString()> accessibleValue;
    bool isTold() const { return bool(accessibleName); }
    // A fixed name and description.
    void tell(const QString &name, const QString &description = {});

    // What a screen reader says unasked, while the window is shown: the
    // first part when it comes into view or, in view, changes; the further
    // parts (what a readout's colour means) only along with the first, and
    // only when they differ from what was last said of them. Parts that
    // several elements say at once are said once: the frames of one pose.
    // Empty: nothing to say.
    std::function<QStringList()> accessibleNews;
    // Said unasked when the element, having said its news, is taken out of
    // view (not merely covered): the sleeping pet wakes up.
    std::function<QString()> accessibleNewsWhenGone;

    // What the element is to a screen reader where its kind does not say
    // it: the help line is the window's status bar.
    enum class Role { OfItsKind, StatusBar };
    Role accessibleRole = Role::OfItsKind;

protected:
    // Tells the desktop that the element looks different now.
    void changed();

private:
    Window &m_owner;
    ElementKind m_kind;
    QString m_name;
    QRect m_box;
    bool m_visible;
    Panel *m_parent = nullptr;
};

// The element as the class of its kind, or null when it is of another
// kind (or null itself).
template <class T> T *as(Element *element)
{
    return element && element->kind() == T::Kind ? static_cast<T *>(element) : nullptr;
}
template <class T> const T *as(const Element *element)
{
    return element && element->kind() == T::Kind ? static_cast<const T *>(element) : nullptr;
}

// A text on the window. Writing a different text raises the change
// notification at once, before the writer goes on; the same text raises
// nothing.
class Label : public Element {
public:
    static constexpr ElementKind Kind = ElementKind::Label;

    struct Look {
        FontSpec font;
        std::optional<Rgb> foreColor; // empty: the system's text colour
        std::optional<Rgb> backColor; // empty: the system's face colour
        bool transparent = false;
        Align align = Align::Left;
        bool border = false;
        bool autoSize = false;
    };

    Label(Window &owner, QString name, QRect twips, bool visible, QString text, Look look);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    std::function<void()> onChange;

    // Told by its text, as any label of the platform is, without the
    // blanks around it.
    void tellText(const QString &description = {});

    const Look &look() const { return m_look; }
    void setBackColor(Rgb colour);

    // An auto-sizing label takes the size of its text once the window
    // can measure it.
    QRect box() const override;

private:
    QString m_text;
    Look m_look;
};

// A picture from the artwork, named after the element that shows it.
class Picture : public Element {
public:
    static constexpr ElementKind Kind = ElementKind::Picture;

    Picture(Window &owner, QString name, QRect twips, bool visible, QString picture = {});
    const QString &picture() const { return m_picture; }

private:
    QString m_picture;
};

// A horizontal bar that holds one single-precision level within a fixed
// range. A value outside the range is refused and the old one kept.
class Gauge : public Element {
public:
    static constexpr ElementKind Kind = ElementKind::Gauge;

    Gauge(Window &owner, QString name, QRect twips, bool visible, float minimum, float maximum,
        float value);

    float minimum() const { return m_min; }
    float maximum() const { return m_max; }
    float value() const { return m_value; }
    // Throws RangeError for a value outside minimum..maximum (or NaN).
    void setValue(float value);

    // Called after every accepted change of the value.
    std::function<void()> onValueChanged;

private:
    float m_min;
    float m_max;
    float m_value;
};

class Button : public Element {
public:
    static constexpr ElementKind Kind = ElementKind::Button;

    Button(Window &owner, QString name, QRect twips, bool visible, QString caption,
        FontSpec font = {});
    const QString &caption() const { return m_caption; }
    const FontSpec &font() const { return m_font; }

private:
    QString m_caption;
    FontSpec m_font;
};

// A single-line text box the player types into, which takes at most
// `maxLength` characters.
class TextBox : public Element {
public:
    static constexpr ElementKind Kind = ElementKind::TextBox;

    TextBox(Window &owner, QString name, QRect twips, bool visible, QString text, FontSpec font,
        std::optional<Rgb> foreColor, Align align, int maxLength);

    const QString &text() const { return m_text; }
    // Both the program and the player's typing write through here; what
    // goes beyond the length limit is cut off.
    void setText(const QString &text);
    int maxLength() const { return m_maxLength; }
    const FontSpec &font() const { return m_font; }
    std::optional<Rgb> foreColor() const { return m_foreColor; }
    Align align() const { return m_align; }

private:
    QString m_text;
    FontSpec m_font;
    std::optional<Rgb> m_foreColor;
    Align m_align;
    int m_maxLength;
};

// A coloured box with a sunken border that holds other elements and cuts
// them off at its inner edge.
class Panel : public Element {
public:
    static constexpr ElementKind Kind = ElementKind::Panel;

    Panel(Window &owner, QString name, QRect twips, bool visible, Rgb backColor);
    Rgb backColor() const { return m_backColor; }
    // The inner area, where the children's places count from.
    QRect innerBox() const;

private:
    Rgb m_backColor;
};

class Timer;

// Whoever makes timers tick: Qt's event loop in the game, a virtual clock
// in the tests.
class TimerDriver {
public:
    virtual ~TimerDriver() = default;
    virtual void attach(Timer &timer) = 0;
    virtual void detach(Timer &timer) = 0;
    // The interval changed, or whether the timer needs its periodic ticks:
    // the countdown starts again from now.
    virtual void restart(Timer &timer) = 0;
};

// A timer of a window. It has no look; it only holds its interval and the
// handler its ticks run.
class Timer : public Element {
public:
    static constexpr ElementKind Kind = ElementKind::Timer;

    Timer(Window &owner, QString name, int intervalMs);

    int interval() const { return m_interval; }
    void setInterval(int ms);

    std::function<void()> onTick;
    void tick()
    {
        if (onTick)
            onTick();
    }

    // A timer whose handler also runs whenever one of its inputs changes
    // needs no periodic wake-up from a driver that wants to save power.
    bool runsOnInputChange() const { return m_runsOnInputChange; }
    void setRunsOnInputChange(bool on);

    void setDriver(TimerDriver *driver) { m_driver = driver; }

private:
    int m_interval;
    bool m_runsOnInputChange = false;
    TimerDriver *m_driver = nullptr;
};

} // namespace zb::ui
