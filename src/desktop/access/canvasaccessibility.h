#pragma once

#include "desktop/canvas/canvaslistener.h"
#include "ui/window.h"

#include <QAccessible>
#include <QHash>
#include <QRect>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

namespace zb::desktop {

class FormCanvas;

// What a screen reader learns of one canvas: every element the model tells
// (see ui::Element::accessibleName), as a child of the canvas or of its
// panel, in reading order; and, once the handler that changed the model
// has run, what changed in what it is told: name, description, words,
// place, shown or hidden. The widgets among the elements are Qt's own and
// only take their names and descriptions from here.
//
// What the model says unasked (ui::Element::accessibleNews) goes out as
// notifications in the window's status bar, one for each thing said, in
// reading order. Screen readers speak a notification as it shows, and one
// in a status bar without naming its kind; they queue what they speak, so
// the notifications are heard in full and in order, before the focus that
// a change moves (see focusAboutToFollow).
//
// It follows its canvas as the canvas's listener, from the moment it is made
// for it until it goes, and is found by the canvas's own interface.
class CanvasAccessibility : public CanvasListener {
public:
    CanvasAccessibility(FormCanvas &canvas, ui::Window &window);
    ~CanvasAccessibility() override;
    CanvasAccessibility(const CanvasAccessibility &) = delete;
    CanvasAccessibility &operator=(const CanvasAccessibility &) = delete;

    // The one made for a canvas, or null.
    static CanvasAccessibility *of(const FormCanvas &canvas);

    // The told elements on the window (panel null) or in a panel, top to
    // bottom and left to right as the window was designed.
    const std::vector<const ui::Element *> &childrenOf(const ui::Element *panel) const;
    // How many children a screen reader finds under the window (null) or
    // an element: the told elements, and in the status bar its recent
    // notifications. The interface of one of them by its place, or null;
    // and the place of an interface among them, or -1.
    int childCountOf(const ui::Element *parent) const;
    QAccessibleInterface *childOf(const ui::Element *parent, int index);
    int indexAmongChildrenOf(const ui::Element *parent, const QAccessibleInterface *child);
    // The interface of a told element: a widget's is Qt's, a painted
    // element's is made here.
    QAccessibleInterface *interfaceOf(const ui::Element &element);

    // CanvasListener: something in the model changed; the keyboard focus
    // came to a painted element; what changed is told now rather than once
    // the handler has run, so that what made the focus move is heard before
    // the focus: the death before the restart button; the model window is
    // gone, and nothing is told of it any more.
    void elementChanged(const ui::Element &element) override;
    void focusMoved(const ui::Element &element) override;
    void focusAboutToFollow() override;
    void detached() override;

private:
    struct Told {
        bool shown = false;
        QRect box;
        QString name;
        QString description;
        QString value;
        bool operator==(const Told &) const = default;
    };
    static Told toldOf(const ui::Element &element);
    void tellChanges();
    void send(const ui::Element &element, QAccessible::Event type);

    // The news of the elements in view: each first part with the elements
    // that say it.
    QHash<QString, std::vector<const ui::Element *>> newsInView() const;
    void tellNews();
    void announce(const QStringList &said);

    void detach();

    FormCanvas &m_canvas;
    QHash<const ui::Element *, std::vector<const ui::Element *>> m_children;
    // Every told element, in the window's order.
    std::vector<const ui::Element *> m_toldElements;
    QHash<const ui::Element *, QAccessible::Id> m_interfaces;
    // What a screen reader was last told of each element.
    QHash<const ui::Element *, Told> m_told;
    bool m_changed = false;

    // The first parts of the news in view when last looked, with who said
    // them; and the further parts each element last said.
    QHash<QString, std::vector<const ui::Element *>> m_news;
    QHash<const ui::Element *, QStringList> m_newsDetails;
    // The status bar, where the notifications show, or null; and the
    // latest notifications, oldest first, kept a while for a screen reader
    // that reads one late.
    const ui::Element *m_statusBar = nullptr;
    std::deque<QAccessible::Id> m_notifications;
};

} // namespace zb::desktop
