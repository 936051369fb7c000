/*
 * Holds the state of a window's elements and passes on the changes that take effect. The setters
 * for place, visibility, text, colour and level drop a write that changes nothing; otherwise they
 * store the value, then notify the window, and only then run the element's own handler, which
 * therefore sees the new state. A timer's settings go to its driver instead.
 */
#include "element.h"

#include "window.h"

#include <cmath>

namespace zb::ui {

Element::Element(Window &owner, ElementKind kind, QString name, QRect twips, bool visible)
    : m_owner(owner)
    , m_kind(kind)
    , m_name(std::move(name))
    , m_box(twips)
    , m_visible(visible)
{
    // The Timer constructor registers it separately, once its interval is set.
    if (kind == ElementKind::Timer)
        return;
    // Only the base part exists at this point, so registration must not rely on the derived class
    // or its overrides.
    owner.registerElement(*this);
}

void Element::setLeft(int twips)
{
    if (m_box.left() == twips)
        return;
    m_box.moveLeft(twips);
    changed();
}

void Element::setTop(int twips)
{
    if (m_box.top() == twips)
        return;
    m_box.moveTop(twips);
    changed();
}

void Element::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed();
}

void Element::tell(const QString &name, const QString &description)
{
    accessibleName = [name] { return name; };
    accessibleDescription = [description] { return description; };
}

void Element::changed()
{
    m_owner.notifyChanged(*this);
}

Label::Label(Window &owner, QString name, QRect twips, bool visible, QString text, Look look)
    : Element(owner, ElementKind::Label, std::move(name), twips, visible)
    , m_text(std::move(text))
    , m_look(std::move(look))
{ }

void Label::setText(const QString &text)
{
    if (m_text == text)
        return;
    // Stored before onChange runs, because a handler may write this same label again, as
    // formatReadout does.
    m_text = text;
    changed();
    if (onChange)
        onChange();
}

// The name is read from the label on each request and follows later texts, while the description
// is a fixed copy.
void Label::tellText(const QString &description)
{
    // The blanks that place a text say nothing.
    accessibleName = [this] { return m_text.trimmed(); };
    accessibleDescription = [description] { return description; };
}

void Label::setBackColor(Rgb colour)
{
    // An unset colour equals no value, so the first colour written counts as a change, even black.
    if (m_look.backColor == colour)
        return;
    m_look.backColor = colour;
    changed();
}

QRect Label::box() const
{
    QRect design = Element::box();
    if (!m_look.autoSize)
        return design;
    if (const WindowView *view = window().view()) {
        // Only the size is replaced; the top left corner stays where the design put it.
        design.setSize(view->measureText(*this));
    }
    return design;
}

// Without a picture name the element's own name serves. It is copied to the base rather than
// moved, because it is still needed here.
Picture::Picture(Window &owner, QString name, QRect twips, bool visible, QString picture)
    : Element(owner, ElementKind::Picture, name, twips, visible)
    , m_picture(picture.isNull() ? name : std::move(picture))
{ }

Gauge::Gauge(Window &owner, QString name, QRect twips, bool visible, float minimum, float maximum,
    float value)
    : Element(owner, ElementKind::Gauge, std::move(name), twips, visible)
    , m_min(minimum)
    , m_max(maximum)
    , m_value(value)
{ }

void Gauge::setValue(float value)
{
    // Written so that NaN fails as well.
    if (!(value >= m_min && value <= m_max))
        throw RangeError("value outside the gauge's range");
    // 0 and -0 compare equal but are written as different texts, so a change of sign alone still
    // counts.
    if (value == m_value && std::signbit(value) == std::signbit(m_value))
        return;
    m_value = value;
    changed();
    if (onValueChanged)
        onValueChanged();
}

Button::Button(
    Window &owner, QString name, QRect twips, bool visible, QString caption, FontSpec font)
    : Element(owner, ElementKind::Button, std::move(name), twips, visible)
    , m_caption(std::move(caption))
    , m_font(std::move(font))
{
    // Uses the member, since the parameter has already been moved from.
    tell(m_caption);
}

TextBox::TextBox(Window &owner, QString name, QRect twips, bool visible, QString text,
    FontSpec font, std::optional<Rgb> foreColor, Align align, int maxLength)
    : Element(owner, ElementKind::TextBox, std::move(name), twips, visible)
    , m_text(text.left(maxLength))
    , m_font(std::move(font))
    , m_foreColor(foreColor)
    , m_align(align)
    , m_maxLength(maxLength)
{ }

void TextBox::setText(const QString &text)
{
    // Cut before comparing: with a limit of 3, writing "abcd" over "abc" changes nothing and
    // notifies nobody.
    const QString kept = text.left(m_maxLength);
    if (m_text == kept)
        return;
    m_text = kept;
    changed();
}

Panel::Panel(Window &owner, QString name, QRect twips, bool visible, Rgb backColor)
    : Element(owner, ElementKind::Panel, std::move(name), twips, visible)
    , m_backColor(backColor)
{ }

QRect Panel::innerBox() const
{
    // A single sunken border is two pixels of 15 twips on every side.
    constexpr int border = 30;
    // A box 300 twips wide leaves 240 inside, still in the coordinates of the panel's own box.
    return box().adjusted(border, border, -border, -border);
}

Timer::Timer(Window &owner, QString name, int intervalMs)
    : Element(owner, ElementKind::Timer, std::move(name), {}, false)
    , m_interval(intervalMs)
{
    owner.registerTimer(*this);
}

void Timer::setRunsOnInputChange(bool on)
{
    // Set before the restart, so that the driver finds the new flag.
    m_runsOnInputChange = on;
    // Its handlers may be wired after the window's timers started.
    if (m_driver)
        m_driver->restart(*this);
}

void Timer::setInterval(int ms)
{
    m_interval = ms;
    // Even the same interval restarts the countdown.
    if (m_driver)
        m_driver->restart(*this);
}

} // namespace zb::ui
