#pragma once

#include "gametext.h"

#include <QAccessible>
#include <QPointer>

namespace zb::desktop {

class CanvasAccessibility;
class FormCanvas;

// An element the canvas paints, as assistive technology sees it: a label,
// a picture or a panel. It has no object of its own; the canvas stands for
// it.
class ElementAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public GameText {
public:
    ElementAccessible(
        FormCanvas &canvas, CanvasAccessibility &accessibility, const ui::Element &element);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // A label is read by its name, which is its text or, where the label is
    // part of a whole, the whole: the age, a level with its unit. It lies
    // on one line in the label's font, placed as its alignment places it.
    QString toldText() const override { return text(QAccessible::Name); }
    QRect characterRect(int offset) const override;

    // A screen reader's "press" is a click, as from the mouse or the keys.
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<FormCanvas> m_canvas;
    CanvasAccessibility &m_accessibility;
    const ui::Element &m_element;
};

// Something the game says unasked: a notification in the status bar (or,
// in a window without one, on the canvas). It shows as it is said, and
// goes with the next change.
class NotificationAccessible : public QAccessibleInterface, public GameText {
public:
    NotificationAccessible(FormCanvas &canvas, CanvasAccessibility &accessibility,
        const ui::Element *statusBar, QString said);

    void setShown(bool shown) { m_shown = shown; }

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QString toldText() const override { return m_said; }
    QRect characterRect(int) const override { return {}; }

private:
    QPointer<FormCanvas> m_canvas;
    CanvasAccessibility &m_accessibility;
    const ui::Element *m_statusBar;
    QString m_said;
    bool m_shown = false;
};

} // namespace zb::desktop
