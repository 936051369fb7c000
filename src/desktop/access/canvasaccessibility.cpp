#include "canvasaccessibility.h"

#include "accessibility.h"
#include "desktop/canvas/formcanvas.h"
#include "elementaccessible.h"
#include "seen.h"

#include <QWidget>

#include <algorithm>

namespace zb::desktop {

namespace {

// The one made for each canvas.
QHash<const FormCanvas *, CanvasAccessibility *> &madeFor()
{
    static QHash<const FormCanvas *, CanvasAccessibility *> all;
    return all;
}

// The notifications kept for a screen reader that asks for one late.
constexpr size_t notificationsKept = 16;

} // namespace

CanvasAccessibility::CanvasAccessibility(FormCanvas &canvas, ui::Window &window)
    : m_canvas(canvas)
{
    madeFor().insert(&canvas, this);
    canvas.addListener(*this);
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
    m_canvas.removeListener(*this);
    madeFor().remove(&m_canvas);
}

CanvasAccessibility *CanvasAccessibility::of(const FormCanvas &canvas)
{
    return madeFor().value(&canvas);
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
    auto *made = new ElementAccessible(m_canvas, *this, element);
    m_interfaces.insert(&element, QAccessible::registerAccessibleInterface(made));
    return made;
}

CanvasAccessibility::Told CanvasAccessibility::toldOf(const ui::Element &element)
{
    return { seen::isSeen(element), ui::absoluteBox(element), seen::told(element.accessibleName),
        seen::told(element.accessibleDescription), seen::told(element.accessibleValue) };
}

void CanvasAccessibility::elementChanged(const ui::Element &)
{
    // Nobody listens: nothing to tell, and nothing to spend.
    if (m_changed || !anyoneListens())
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

void CanvasAccessibility::focusAboutToFollow()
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
        if (!element->accessibleNews || !seen::isSeen(*element))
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
            return element->accessibleNews && seen::isShown(*element)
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
        auto *notification = new NotificationAccessible(m_canvas, *this, m_statusBar, line);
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
    if (!anyoneListens())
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

void CanvasAccessibility::detached()
{
    detach();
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
