#include "accessibility.h"

#include "desktop/canvas/formcanvas.h"
#include "widgetaccessible.h"

#include <QProgressBar>

namespace zb::desktop {

namespace {

// Who listens, as Qt tells its activation observers.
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

// The game's own interfaces, told by what the object is: Qt asks once for
// each of its classes, the most derived first.
QAccessibleInterface *gameInterface(const QString &, QObject *object)
{
    if (auto *canvas = qobject_cast<FormCanvas *>(object))
        return new CanvasAccessible(canvas);
    if (auto *bar = qobject_cast<QProgressBar *>(object);
        bar && qobject_cast<FormCanvas *>(bar->parent()))
        return new GaugeAccessible(bar);
    // The window frames are plain widgets around a canvas; to a screen
    // reader the main window is a frame and the others are dialogs.
    if (auto *frame = qobject_cast<QWidget *>(object); frame && frame->isWindow()
        && frame->findChild<FormCanvas *>(QString(), Qt::FindDirectChildrenOnly)) {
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

bool anyoneListens()
{
    return listeners().any();
}

} // namespace zb::desktop
