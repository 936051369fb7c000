/*
 * Builds the tree that assistive technology sees of a game window, whose labels, pictures and
 * panels are painted and have no widgets to speak for them. A factory gives Qt the interfaces of
 * the canvas, the gauges and the window frames; CanvasAccessibility makes those of painted
 * elements when they are first asked for. It also keeps the children of each panel and a snapshot
 * of what was last told. A change in the model queues one comparison with that snapshot, and the
 * differences go out as events. detach() withdraws the interfaces, which hold references to the
 * elements.
 */
#include "accessibility.h"

#include "canvasfocus.h"
#include "formcanvas.h"
#include "geometry.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

namespace zb::desktop {

namespace {

// An element in a hidden panel may still be marked visible itself, so the panel is asked as well.
bool isShown(const ui::Element &element)
{
    return element.isVisible() && (!element.parent() || element.parent()->isVisible());
}

// Pictures are opaque: one that is shown hides whatever lies wholly under
// it, as the death picture hides the poses and the upper smoke frame the
// lower one.
bool isCovered(const ui::Element &element)
{
    const QRect box = ui::absoluteBox(element);
    for (const ui::Element *above : element.window().elements()) {
        // The list is read from the top of the stack down: whatever comes before the element lies
        // above it, and reaching the element means that nothing hides it.
        if (above == &element)
            return false;
        const auto *picture = ui::as<ui::Picture>(above);
        // A picture control without an image hides nothing, and neither does one that covers only
        // a part. A picture 200 by 100 at the origin covers a box of 100 by 50 at (50, 50), but
        // not one at (50, 60), which reaches below it.
        if (picture && isShown(*picture) && !picture->picture().isEmpty()
            && ui::absoluteBox(*picture).contains(box))
            return true;
    }
    return false;
}

// Whether a player can see a painted element.
bool isSeen(const ui::Element &element)
{
    return isShown(element) && !isCovered(element);
}

// Calling an empty std::function would throw, so an element without such a text gives a null
// string.
QString told(const std::function<QString()> &text)
{
    return text ? text() : QString();
}

// An element the canvas paints: a label, a picture or a panel. It has no
// object of its own; the canvas stands for it.
class ElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ElementAccessible(FormCanvas &canvas, const ui::Element &element)
        : m_canvas(&canvas)
        , m_element(element)
    { }

    bool isValid() const override { return m_canvas && m_canvas->model(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return isValid() ? m_canvas->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface *parent() const override
    {
        if (!isValid())
            return nullptr;
        // An element in a panel hangs below the panel, any other below the canvas. Asking Qt for
        // the canvas's interface gives the one made by the factory below, so the painted elements
        // join Qt's own tree there.
        if (const ui::Panel *panel = m_element.parent())
            return m_canvas->accessibility().interfaceOf(*panel);
        return QAccessible::queryAccessibleInterface(m_canvas.data());
    }
    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        return m_canvas->accessibility().childOf(&m_element, index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return m_canvas->accessibility().indexAmongChildrenOf(&m_element, child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Children are tried in reading order and the first match wins. Hidden ones are skipped,
        // since they keep their place in the list and their rectangle.
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface *candidate = child(i);
            if (!candidate->state().invisible && candidate->rect().contains(x, y))
                return candidate;
        }
        return nullptr;
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name:
            return told(m_element.accessibleName);
        case QAccessible::Description:
            return told(m_element.accessibleDescription);
        case QAccessible::Value:
            return told(m_element.accessibleValue);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // The model measures in twips and assistive technology in screen pixels: the box is
        // converted first, then its corner is moved from the canvas to the screen.
        const QRect local = toPixels(ui::absoluteBox(m_element));
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        switch (m_element.kind()) {
        case ui::ElementKind::Label:
            return QAccessible::StaticText;
        case ui::ElementKind::Picture:
            // A picture that does something when clicked is a button.
            return m_element.onClick ? QAccessible::Button : QAccessible::Graphic;
        case ui::ElementKind::Panel:
            return QAccessible::Pane;
        default:
            return QAccessible::NoRole;
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !isSeen(m_element);
        // An element may be shown and still lie outside the canvas's area; it is then offscreen
        // but not invisible. One that cannot be seen is both.
        state.offscreen
            = state.invisible || !m_canvas->rect().intersects(toPixels(ui::absoluteBox(m_element)));
        const CanvasFocus &focus = m_canvas->focus();
        state.focusable = focus.isFocusable(m_element);
        state.focused = state.focusable && focus.shows(m_element);
        state.readOnly = m_element.kind() == ui::ElementKind::Label;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only a picture with a click handler has the button role, so labels, panels and plain
        // pictures offer no action at all.
        if (type == QAccessible::ActionInterface && role() == QAccessible::Button)
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    // A screen reader's "press" is a click, as from the mouse or the keys.
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &actionName) override
    {
        // A press can arrive after the picture was hidden or covered. It is then dropped, as a
        // mouse could not have reached the picture either.
        if (actionName == pressAction() && isSeen(m_element))
            m_canvas->click(m_element);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    const std::vector<const ui::Element *> &children() const
    {
        return m_canvas->accessibility().childrenOf(&m_element);
    }

    // The pointer empties itself when the canvas is destroyed, but the reference below cannot show
    // that its element is gone. That is why isValid() comes before the element's texts, box and
    // state are read.
    QPointer<FormCanvas> m_canvas;
    const ui::Element &m_element;
};

// The canvas, whose children are its told elements in reading order, the
// widgets among them.
class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(FormCanvas *canvas)
        : QAccessibleWidget(canvas, QAccessible::Client)
    { }

    int childCount() const override { return int(children().size()); }
    QAccessibleInterface *child(int index) const override
    {
        return canvas()->accessibility().childOf(nullptr, index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return canvas()->accessibility().indexAmongChildrenOf(nullptr, child);
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!canvas()->model())
            return nullptr;
        // The point goes from the screen to the canvas and then into twips, the unit of the hit
        // test. An element in a panel is answered with its panel, the canvas's direct child.
        const QPoint local = canvas()->mapFromGlobal(QPoint(x, y));
        const ui::Element *hit = canvas()->model()->hitTest(toTwips(local));
        if (hit && hit->parent())
            hit = hit->parent();
        if (!hit || !hit->isTold())
            return nullptr;
        return canvas()->accessibility().interfaceOf(*hit);
    }
    QAccessibleInterface *focusChild() const override
    {
        const CanvasFocus &focus = canvas()->focus();
        // A focus that the canvas does not show at the moment is not reported; Qt then looks among
        // the canvas's widgets.
        if (const ui::Element *current = focus.current(); current && focus.shows(*current))
            return canvas()->accessibility().interfaceOf(*current);
        return QAccessibleWidget::focusChild();
    }

private:
    FormCanvas *canvas() const { return static_cast<FormCanvas *>(widget()); }
    const std::vector<const ui::Element *> &children() const
    {
        return canvas()->accessibility().childrenOf(nullptr);
    }
};

// A gauge tells its caption, its level as the game shows it beside the bar
// and the level on its own scale, not the bar's fine steps. Qt's bridge to
// AT-SPI carries a value only as a number, so the words go into the
// description as well.
class GaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(QProgressBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    { }

    QString text(QAccessible::Text t) const override
    {
        const ui::Gauge *shown = gauge();
        if (!shown)
            return QAccessibleWidget::text(t);
        switch (t) {
        case QAccessible::Name:
            return told(shown->accessibleName);
        case QAccessible::Value:
        case QAccessible::Description:
            return told(shown->accessibleValue);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return gauge() ? gauge()->value() : QVariant(); }
    // The player changes a level only through the actions.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return gauge() ? gauge()->maximum() : QVariant(); }
    QVariant minimumValue() const override { return gauge() ? gauge()->minimum() : QVariant(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    const ui::Gauge *gauge() const
    {
        const auto *canvas = qobject_cast<const FormCanvas *>(widget()->parentWidget());
        if (!canvas || !canvas->model())
            return nullptr;
        // The widget's object name is the key to its element in the model. A widget that bears
        // another name loses its gauge, and with it the game's words and scale.
        return ui::as<ui::Gauge>(canvas->model()->find(widget()->objectName()));
    }
};

// Qt calls this with the object's class name and then with those of its base classes, until a
// factory answers. Null leaves the object to Qt's own interfaces.
QAccessibleInterface *gameInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(FormCanvas::staticMetaObject.className()))
        return new CanvasAccessible(static_cast<FormCanvas *>(object));
    // Only a bar placed directly on a canvas is a gauge; any other progress bar keeps Qt's
    // interface.
    if (className == QLatin1String("QProgressBar") && qobject_cast<FormCanvas *>(object->parent()))
        return new GaugeAccessible(static_cast<QProgressBar *>(object));
    // The window frames are plain widgets; to a screen reader the main
    // window is a frame and the others are dialogs.
    if (className == QLatin1String("zb::desktop::WindowFrame")) {
        auto *frame = static_cast<QWidget *>(object);
        return new QAccessibleWidget(
            frame, frame->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // The initialiser of a static runs once, so further calls change nothing.
    static const bool installed = [] {
        QAccessible::installFactory(gameInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

CanvasAccessibility::CanvasAccessibility(FormCanvas &canvas, ui::Window &window)
    : m_canvas(canvas)
{
    canvas.setAccessibleName(window.caption());
    for (const ui::Element *element : window.elements()) {
        QWidget *widget = canvas.widgetOf(*element);
        // A widget is listed even when its element is not told, because a player can reach it in
        // any case.
        if (!element->isTold() && !widget)
            continue;
        // Elements outside any panel have a null parent and gather under the null key, which is
        // the canvas's own list.
        m_children[element->parent()].push_back(element);
        const Told now = toldOf(*element);
        // This first snapshot is what tellChanges() compares with, so the opening state itself is
        // not told as a change.
        m_told.insert(element, now);
        if (widget) {
            widget->setAccessibleName(now.name);
            widget->setAccessibleDescription(now.description);
        }
    }
    for (auto &children : m_children) {
        // Reading order is by top edge, then by left edge. Siblings at (left 300, top 120), (60,
        // 120) and (0, 480) are read as 60, 300, 0. Those with the same corner keep the window's
        // order.
        std::stable_sort(children.begin(), children.end(), [](const auto *a, const auto *b) {
            const QRect boxA = a->box();
            const QRect boxB = b->box();
            return std::pair(boxA.top(), boxA.left()) < std::pair(boxB.top(), boxB.left());
        });
    }
}

CanvasAccessibility::~CanvasAccessibility()
{
    detach();
}

const std::vector<const ui::Element *> &CanvasAccessibility::childrenOf(
    const ui::Element *panel) const
{
    // A panel without told children has no entry; the shared empty list lets a reference be
    // returned all the same. Such a reference must not be kept beyond detach(), which clears the
    // lists.
    static const std::vector<const ui::Element *> none;
    const auto found = m_children.constFind(panel);
    return found == m_children.cend() ? none : *found;
}

QAccessibleInterface *CanvasAccessibility::childOf(const ui::Element *panel, int index)
{
    const auto &all = childrenOf(panel);
    if (index < 0 || index >= int(all.size()))
        return nullptr;
    return interfaceOf(*all[size_t(index)]);
}

int CanvasAccessibility::indexAmongChildrenOf(
    const ui::Element *panel, const QAccessibleInterface *child)
{
    const auto &all = childrenOf(panel);
    // Comparing pointers works because interfaceOf() gives the same object for an element each
    // time. The search also makes the interfaces of the painted siblings it passes.
    for (size_t i = 0; i < all.size(); ++i)
        if (interfaceOf(*all[i]) == child)
            return int(i);
    return -1;
}

// Widgets have interfaces that Qt makes and keeps for them. A painted element gets one on first
// use; once registered it belongs to Qt, and only its id is kept here, for finding it again and
// for detach().
QAccessibleInterface *CanvasAccessibility::interfaceOf(const ui::Element &element)
{
    if (QWidget *widget = m_canvas.widgetOf(element))
        return QAccessible::queryAccessibleInterface(widget);
    if (const auto id = m_interfaces.constFind(&element); id != m_interfaces.cend())
        return QAccessible::accessibleInterface(*id);
    auto *made = new ElementAccessible(m_canvas, element);
    m_interfaces.insert(&element, QAccessible::registerAccessibleInterface(made));
    return made;
}

CanvasAccessibility::Told CanvasAccessibility::toldOf(const ui::Element &element)
{
    return { isSeen(element), ui::absoluteBox(element), told(element.accessibleName),
        told(element.accessibleDescription), told(element.accessibleValue) };
}

void CanvasAccessibility::modelChanged()
{
    // Nobody listens: nothing to tell, and nothing to spend.
    if (m_changed || !QAccessible::isActive())
        return;
    m_changed = true;
    // The canvas is the context of the queued call, so Qt drops the call if the canvas is
    // destroyed first.
    QMetaObject::invokeMethod(
        &m_canvas, [this] { tellChanges(); }, Qt::QueuedConnection);
}

// Told once the handler has run, as Qt's widgets tell their changes: a text
// written twice in one tick is told once, as it ends.
void CanvasAccessibility::tellChanges()
{
    // Cleared before anything is sent, so that a change made during the telling queues another
    // round instead of being lost.
    m_changed = false;
    if (!m_canvas.model())
        return;
    // All elements are compared, not just those that changed: showing one picture can hide another
    // beneath it whose own properties stay the same.
    for (auto it = m_told.begin(); it != m_told.end(); ++it) {
        const ui::Element &element = *it.key();
        const Told now = toldOf(element);
        // The new state is stored before its events go out. An element shown and hidden again
        // between two rounds compares equal and is not told.
        const Told before = std::exchange(*it, now);
        if (now == before)
            continue;
        if (QWidget *widget = m_canvas.widgetOf(element)) {
            // Qt's widgets tell their own showing, hiding and values.
            if (now.name != before.name)
                widget->setAccessibleName(now.name);
            if (now.description != before.description)
                widget->setAccessibleDescription(now.description);
            if (now.value != before.value) {
                // A gauge tells its level on its own scale, and its words
                // stand in its description as well.
                const auto *gauge = ui::as<ui::Gauge>(&element);
                QAccessibleValueChangeEvent value(
                    widget, gauge ? QVariant(gauge->value()) : widget->property("value"));
                QAccessible::updateAccessibility(&value);
                QAccessibleEvent description(widget, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&description);
            }
            continue;
        }
        // Nothing else speaks for a painted element, so its showing, hiding and moving are told
        // here too.
        if (now.shown != before.shown)
            send(element, now.shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        if (now.name != before.name)
            send(element, QAccessible::NameChanged);
        if (now.description != before.description)
            send(element, QAccessible::DescriptionChanged);
        if (now.box != before.box)
            send(element, QAccessible::LocationChanged);
    }
}

void CanvasAccessibility::send(const ui::Element &element, QAccessible::Event type)
{
    // The event is built on the interface, since a painted element has no QObject to name as its
    // source.
    QAccessibleEvent event(interfaceOf(element), type);
    QAccessible::updateAccessibility(&event);
}

void CanvasAccessibility::focusMoved(const ui::Element &element)
{
    if (!QAccessible::isActive())
        return;
    // After Qt has told that the canvas took the focus, which it does once
    // the canvas has handled its focus event.
    QMetaObject::invokeMethod(
        &m_canvas,
        [this, element = &element] {
            // The focus may have moved on before this runs. An element that no longer shows it is
            // passed over, so a quick run through several elements tells only where it ended.
            if (m_canvas.model() && m_canvas.focus().shows(*element))
                send(*element, QAccessible::Focus);
        },
        Qt::QueuedConnection);
}

void CanvasAccessibility::detach()
{
    // Only the painted elements' interfaces are ended here; those of widgets are Qt's to end. The
    // lists are emptied as well, so a later query finds no children, and the destructor may call
    // this again without effect.
    for (const QAccessible::Id id : std::as_const(m_interfaces))
        QAccessible::deleteAccessibleInterface(id);
    m_interfaces.clear();
    m_told.clear();
    m_children.clear();
}

} // namespace zb::desktop
