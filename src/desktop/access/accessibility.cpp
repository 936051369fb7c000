#include "accessibility.h"

#include "desktop/canvas/canvasfocus.h"
#include "desktop/canvas/formcanvas.h"
#include "desktop/canvas/geometry.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>

namespace zb::desktop {

namespace {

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
        if (above == &element)
            return false;
        const auto *picture = ui::as<ui::Picture>(above);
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

QString told(const std::function<QString()> &text)
{
    return text ? text() : QString();
}

// Whether anybody listens: a screen reader on the platform's bridge, or
// whoever else switched accessibility on, as Qt tells its activation
// observers.
class Listeners : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { m_switchedOn = active; }
    bool any() const { return m_switchedOn || QAccessible::isActive(); }

private:
    bool m_switchedOn = false;
};

Listeners &listeners()
{
    static Listeners all;
    return all;
}

// The notifications kept for a screen reader that asks for one late.
constexpr size_t notificationsKept = 16;

// A text of the game as a screen reader reads it: what the element is
// told by, as one run in the game's language. The language is what the
// text interface is here for: Qt 6.4's bridge to AT-SPI passes on no other
// language than the one the player's locale gives the application.
class GameText : public QAccessibleTextInterface {
public:
    virtual QString toldText() const = 0;

    QString text(int startOffset, int endOffset) const override
    {
        return toldText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(toldText().size()); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return QStringLiteral("language:") + ui::textLanguage;
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        for (int at = 0; at < characterCount(); ++at) {
            if (characterRect(at).contains(point))
                return at;
        }
        return -1;
    }
    // Read only, without a cursor or a selection.
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void scrollToSubstring(int, int) override { }
};

// An element the canvas paints: a label, a picture or a panel. It has no
// object of its own; the canvas stands for it.
class ElementAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public GameText {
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
        if (const ui::Panel *panel = m_element.parent())
            return m_canvas->accessibility().interfaceOf(*panel);
        return QAccessible::queryAccessibleInterface(m_canvas.data());
    }
    int childCount() const override
    {
        return isValid() ? m_canvas->accessibility().childCountOf(&m_element) : 0;
    }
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
        const QRect local = toPixels(ui::absoluteBox(m_element));
        return QRect(m_canvas->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        switch (m_element.kind()) {
        case ui::ElementKind::Label:
            return m_element.accessibleRole == ui::Element::Role::StatusBar
                ? QAccessible::StatusBar
                : QAccessible::StaticText;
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
        if (type == QAccessible::ActionInterface && role() == QAccessible::Button)
            return static_cast<QAccessibleActionInterface *>(this);
        if (type == QAccessible::TextInterface && ui::as<ui::Label>(&m_element))
            return static_cast<QAccessibleTextInterface *>(this);
        return nullptr;
    }

    // A label is read by its name, which is its text or, where the label is
    // part of a whole, the whole: the age, a level with its unit. It lies
    // on one line in the label's font, placed as its alignment places it.
    QString toldText() const override { return text(QAccessible::Name); }
    QRect characterRect(int offset) const override
    {
        const auto *label = ui::as<ui::Label>(&m_element);
        const QString shown = toldText();
        if (!label || offset < 0 || offset >= shown.size())
            return {};
        const QFontMetrics metrics(toQFont(label->look().font));
        QRect box = rect();
        if (label->look().border)
            box.adjust(2, 2, -2, -2);
        const int width = metrics.horizontalAdvance(shown);
        int left = box.left();
        if (label->look().align == ui::Align::Right)
            left = box.right() + 1 - width;
        else if (label->look().align == ui::Align::Center)
            left = box.left() + (box.width() - width) / 2;
        left += metrics.horizontalAdvance(shown.left(offset));
        return QRect(
            left, box.top(), metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    }

    // A screen reader's "press" is a click, as from the mouse or the keys.
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && isSeen(m_element))
            m_canvas->click(m_element);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<FormCanvas> m_canvas;
    const ui::Element &m_element;
};

// Something the game says unasked: a notification in the status bar (or,
// in a window without one, on the canvas). It shows as it is said, and
// goes with the next change.
class NotificationAccessible : public QAccessibleInterface, public GameText {
public:
    NotificationAccessible(FormCanvas &canvas, const ui::Element *statusBar, QString said)
        : m_canvas(&canvas)
        , m_statusBar(statusBar)
        , m_said(std::move(said))
    { }

    void setShown(bool shown) { m_shown = shown; }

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
        if (m_statusBar)
            return m_canvas->accessibility().interfaceOf(*m_statusBar);
        return QAccessible::queryAccessibleInterface(m_canvas.data());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_said : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        const QAccessibleInterface *where = parent();
        return where ? where->rect() : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invalid = !isValid();
        state.invisible = state.offscreen = !m_shown;
        state.readOnly = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                                  : nullptr;
    }

    QString toldText() const override { return m_said; }
    QRect characterRect(int) const override { return {}; }

private:
    QPointer<FormCanvas> m_canvas;
    const ui::Element *m_statusBar;
    QString m_said;
    bool m_shown = false;
};

// The canvas, whose children are its told elements in reading order, the
// widgets among them.
class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(FormCanvas *canvas)
        : QAccessibleWidget(canvas, QAccessible::Client)
    { }

    int childCount() const override
    {
        return canvas()->model() ? canvas()->accessibility().childCountOf(nullptr) : 0;
    }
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
        if (const ui::Element *current = focus.current(); current && focus.shows(*current))
            return canvas()->accessibility().interfaceOf(*current);
        return QAccessibleWidget::focusChild();
    }

private:
    FormCanvas *canvas() const { return static_cast<FormCanvas *>(widget()); }
};

// A gauge tells its caption, its level as the game shows it beside the bar
// and the level on its own scale, not the bar's fine steps. Qt's bridge to
// AT-SPI carries a value only as a number, so the words go into the
// description as well, and are the bar's text: a screen reader that reviews
// the screen line by line reads a bar's text rather than its share of the
// range.
class GaugeAccessible : public QAccessibleWidget,
                        public QAccessibleValueInterface,
                        public GameText {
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
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return gauge() ? gauge()->value() : QVariant(); }
    // The player changes a level only through the actions.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return gauge() ? gauge()->maximum() : QVariant(); }
    QVariant minimumValue() const override { return gauge() ? gauge()->minimum() : QVariant(); }
    QVariant minimumStepSize() const override { return 0; }

    QString toldText() const override { return text(QAccessible::Value); }
    // The words stand across the bar, each character an equal share.
    QRect characterRect(int offset) const override
    {
        const int count = characterCount();
        if (offset < 0 || offset >= count)
            return {};
        const QRect bar = rect();
        const int left = bar.left() + bar.width() * offset / count;
        const int right = bar.left() + bar.width() * (offset + 1) / count;
        return QRect(left, bar.top(), std::max(1, right - left), bar.height());
    }

private:
    const ui::Gauge *gauge() const
    {
        const auto *canvas = qobject_cast<const FormCanvas *>(widget()->parentWidget());
        if (!canvas || !canvas->model())
            return nullptr;
        return ui::as<ui::Gauge>(canvas->model()->find(widget()->objectName()));
    }
};

QAccessibleInterface *gameInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(FormCanvas::staticMetaObject.className()))
        return new CanvasAccessible(static_cast<FormCanvas *>(object));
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
    static const bool installed = [] {
        QAccessible::installFactory(gameInterface);
        QAccessible::installActivationObserver(&listeners());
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
        if (!element->isTold() && !widget)
            continue;
        m_children[element->parent()].push_back(element);
        m_toldElements.push_back(element);
        if (element->accessibleRole == ui::Element::Role::StatusBar)
            m_statusBar = element;
        const Told now = toldOf(*element);
        m_told.insert(element, now);
        if (widget) {
            widget->setAccessibleName(now.name);
            widget->setAccessibleDescription(now.description);
        }
    }
    for (auto &children : m_children) {
        std::stable_sort(children.begin(), children.end(), [](const auto *a, const auto *b) {
            const QRect boxA = a->box();
            const QRect boxB = b->box();
            return std::pair(boxA.top(), boxA.left()) < std::pair(boxB.top(), boxB.left());
        });
    }
    // What the window opens with is no news.
    m_news = newsInView();
}

CanvasAccessibility::~CanvasAccessibility()
{
    detach();
}

const std::vector<const ui::Element *> &CanvasAccessibility::childrenOf(
    const ui::Element *panel) const
{
    static const std::vector<const ui::Element *> none;
    const auto found = m_children.constFind(panel);
    return found == m_children.cend() ? none : *found;
}

int CanvasAccessibility::childCountOf(const ui::Element *parent) const
{
    const size_t notifications = parent == m_statusBar ? m_notifications.size() : 0;
    return int(childrenOf(parent).size() + notifications);
}

QAccessibleInterface *CanvasAccessibility::childOf(const ui::Element *parent, int index)
{
    const auto &all = childrenOf(parent);
    if (index < 0 || index >= childCountOf(parent))
        return nullptr;
    if (size_t(index) < all.size())
        return interfaceOf(*all[size_t(index)]);
    return QAccessible::accessibleInterface(m_notifications[size_t(index) - all.size()]);
}

int CanvasAccessibility::indexAmongChildrenOf(
    const ui::Element *parent, const QAccessibleInterface *child)
{
    for (int i = 0; i < childCountOf(parent); ++i) {
        if (childOf(parent, i) == child)
            return i;
    }
    return -1;
}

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
    if (m_changed || !listeners().any())
        return;
    m_changed = true;
    QMetaObject::invokeMethod(
        &m_canvas,
        [this] {
            if (m_changed)
                tellChanges();
        },
        Qt::QueuedConnection);
}

void CanvasAccessibility::tellChangesNow()
{
    if (m_changed)
        tellChanges();
}

// Told once the handler has run, as Qt's widgets tell their changes: a text
// written twice in one tick is told once, as it ends.
void CanvasAccessibility::tellChanges()
{
    m_changed = false;
    if (!m_canvas.model())
        return;
    for (auto it = m_told.begin(); it != m_told.end(); ++it) {
        const ui::Element &element = *it.key();
        const Told now = toldOf(element);
        const Told before = std::exchange(*it, now);
        if (now == before)
            continue;
        if (QWidget *widget = m_canvas.widgetOf(element)) {
            // Qt's widgets tell their own showing, hiding and values.
            if (now.name != before.name)
                widget->setAccessibleName(now.name);
            if (now.description != before.description)
                widget->setAccessibleDescription(now.description);
            // A gauge's words stand in its description as well. Its value
            // is not told as it changes: screen readers say a bar's value
            // as a share of its range, which is not how the game shows a
            // level; its readout says the change (see tellNews).
            if (now.value != before.value) {
                QAccessibleEvent description(widget, QAccessible::DescriptionChanged);
                QAccessible::updateAccessibility(&description);
            }
            continue;
        }
        if (now.shown != before.shown)
            send(element, now.shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        if (now.name != before.name)
            send(element, QAccessible::NameChanged);
        if (now.description != before.description)
            send(element, QAccessible::DescriptionChanged);
        if (now.box != before.box)
            send(element, QAccessible::LocationChanged);
    }
    tellNews();
}

QHash<QString, std::vector<const ui::Element *>> CanvasAccessibility::newsInView() const
{
    QHash<QString, std::vector<const ui::Element *>> inView;
    for (const ui::Element *element : m_toldElements) {
        if (!element->accessibleNews || !isSeen(*element))
            continue;
        if (const QStringList news = element->accessibleNews();
            !news.isEmpty() && !news.front().isEmpty())
            inView[news.front()].push_back(element);
    }
    return inView;
}

// The news of the elements that came into view or changed in view since the
// last look, in reading order; then what was taken out of view. Nothing is
// seen of a hidden window, and it is not looked at: what changed there is
// news once it shows.
void CanvasAccessibility::tellNews()
{
    if (!m_canvas.isVisible())
        return;
    QHash<QString, std::vector<const ui::Element *>> inView = newsInView();

    struct Said {
        QRect box;
        QString line;
    };
    std::vector<Said> said;
    for (auto it = inView.cbegin(); it != inView.cend(); ++it) {
        if (m_news.contains(it.key()))
            continue;
        const ui::Element *first = *std::min_element(
            it->begin(), it->end(), [](const ui::Element *a, const ui::Element *b) {
                const QRect boxA = ui::absoluteBox(*a);
                const QRect boxB = ui::absoluteBox(*b);
                return std::pair(boxA.top(), boxA.left()) < std::pair(boxB.top(), boxB.left());
            });
        const QStringList news = first->accessibleNews();
        QStringList line { news.front() };
        QStringList &before = m_newsDetails[first];
        const QStringList details = news.mid(1);
        for (qsizetype i = 0; i < details.size(); ++i) {
            if (i >= before.size() || before[i] != details[i])
                line << details[i];
        }
        before = details;
        said.push_back({ ui::absoluteBox(*first), line.join(QStringLiteral(", ")) });
    }
    std::stable_sort(said.begin(), said.end(), [](const Said &a, const Said &b) {
        return std::pair(a.box.top(), a.box.left()) < std::pair(b.box.top(), b.box.left());
    });
    QStringList lines;
    for (const Said &one : said)
        lines << one.line;
    // Taken away, not covered by another picture: the sleeping pet wakes
    // up, while a pet that died in his sleep lies under the death picture,
    // whichever of the two pictures of his sleep shows there.
    for (auto it = m_news.cbegin(); it != m_news.cend(); ++it) {
        if (inView.contains(it.key()))
            continue;
        const auto stillThere = [&](const ui::Element *element) {
            return element->accessibleNews && isShown(*element)
                && element->accessibleNews().value(0) == it.key();
        };
        const bool away = std::none_of(m_toldElements.begin(), m_toldElements.end(), stillThere);
        const auto farewell = std::find_if(it->begin(), it->end(),
            [](const ui::Element *element) { return bool(element->accessibleNewsWhenGone); });
        if (away && farewell != it->end())
            lines << (*farewell)->accessibleNewsWhenGone();
    }
    m_news = std::move(inView);
    announce(lines);
}

// Each line a notification of its own, shown in that order, after those
// shown before have gone.
void CanvasAccessibility::announce(const QStringList &said)
{
    for (const QAccessible::Id id : m_notifications) {
        auto *notification
            = static_cast<NotificationAccessible *>(QAccessible::accessibleInterface(id));
        if (notification->state().invisible)
            continue;
        notification->setShown(false);
        QAccessibleEvent hidden(notification, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }
    for (const QString &line : said) {
        if (line.isEmpty())
            continue;
        while (m_notifications.size() >= notificationsKept) {
            const QAccessible::Id old = m_notifications.front();
            m_notifications.pop_front();
            QAccessibleEvent destroyed(
                QAccessible::accessibleInterface(old), QAccessible::ObjectDestroyed);
            QAccessible::updateAccessibility(&destroyed);
            QAccessible::deleteAccessibleInterface(old);
        }
        auto *notification = new NotificationAccessible(m_canvas, m_statusBar, line);
        m_notifications.push_back(QAccessible::registerAccessibleInterface(notification));
        QAccessibleEvent created(notification, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
        notification->setShown(true);
        QAccessibleEvent shown(notification, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}

void CanvasAccessibility::send(const ui::Element &element, QAccessible::Event type)
{
    QAccessibleEvent event(interfaceOf(element), type);
    QAccessible::updateAccessibility(&event);
}

void CanvasAccessibility::focusMoved(const ui::Element &element)
{
    if (!listeners().any())
        return;
    // After Qt has told that the canvas took the focus, which it does once
    // the canvas has handled its focus event.
    QMetaObject::invokeMethod(
        &m_canvas,
        [this, element = &element] {
            if (m_canvas.model() && m_canvas.focus().shows(*element))
                send(*element, QAccessible::Focus);
        },
        Qt::QueuedConnection);
}

void CanvasAccessibility::detach()
{
    for (const QAccessible::Id id : std::as_const(m_interfaces))
        QAccessible::deleteAccessibleInterface(id);
    for (const QAccessible::Id id : m_notifications)
        QAccessible::deleteAccessibleInterface(id);
    m_notifications.clear();
    m_news.clear();
    m_newsDetails.clear();
    m_statusBar = nullptr;
    m_toldElements.clear();
    m_interfaces.clear();
    m_told.clear();
    m_children.clear();
}

} // namespace zb::desktop
