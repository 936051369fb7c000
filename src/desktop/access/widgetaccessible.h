#pragma once

#include "gametext.h"

#include <QAccessibleWidget>

class QProgressBar;

namespace zb::desktop {

class FormCanvas;

// The canvas, whose children are its told elements in reading order, the
// widgets among them.
class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(FormCanvas *canvas);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    FormCanvas *canvas() const;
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
    explicit GaugeAccessible(QProgressBar *bar);

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;
    QVariant currentValue() const override;
    // The player changes a level only through the actions.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 0; }

    QString toldText() const override { return text(QAccessible::Value); }
    // The words stand across the bar, each character an equal share.
    QRect characterRect(int offset) const override;

private:
    const ui::Gauge *gauge() const;
};

} // namespace zb::desktop
