#include "widgetmirror.h"

#include "gaugebar.h"
#include "geometry.h"

#include <QAccessible>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace zb::desktop {

namespace {

// A bar has a step for each pixel of its width: the style draws its fill
// to whole pixels, so a level change too small to show (a decay of a tenth
// of a percent) does not paint the bar again.
int gaugeSteps(const QProgressBar &bar)
{
    return std::max(1, bar.width());
}

int gaugePosition(const ui::Gauge &gauge, int steps)
{
    const double span = double(gauge.maximum()) - double(gauge.minimum());
    const double share = span > 0 ? (double(gauge.value()) - double(gauge.minimum())) / span : 0;
    return static_cast<int>(std::lround(std::clamp(share, 0.0, 1.0) * steps));
}

} // namespace

WidgetMirror::WidgetMirror(QWidget &canvas, ui::Window &window, HandOver handOver)
    : m_canvas(canvas)
    , m_handOver(std::move(handOver))
{
    for (ui::Element *element : window.elements()) {
        if (!isWidget(element->kind()))
            continue;
        QWidget *widget = create(*element);
        widget->setObjectName(element->name());
        m_widgets.insert(element, widget);
        sync(*element);
    }
    chainFocus(window);
}

bool WidgetMirror::isWidget(ui::ElementKind kind)
{
    switch (kind) {
    case ui::ElementKind::Gauge:
    case ui::ElementKind::Button:
    case ui::ElementKind::TextBox:
        return true;
    case ui::ElementKind::Label:
    case ui::ElementKind::Picture:
    case ui::ElementKind::Panel:
    case ui::ElementKind::Timer:
        return false;
    }
    return false;
}

// What a widget shows that never changes is set here; what changes, in
// sync().
QWidget *WidgetMirror::create(ui::Element &element)
{
    if (ui::as<ui::Gauge>(&element)) {
        auto *bar = new GaugeBar(&m_canvas);
        bar->setTextVisible(false);
        return bar;
    }
    if (auto *button = ui::as<ui::Button>(&element)) {
        auto *push = new QPushButton(button->caption(), &m_canvas);
        push->setFont(toQFont(button->font()));
        push->setAutoDefault(false);
        QObject::connect(push, &QPushButton::clicked, push, [this, button] {
            m_handOver([button] {
                if (button->onClick)
                    button->onClick();
            });
        });
        return push;
    }
    auto *box = ui::as<ui::TextBox>(&element);
    Q_ASSERT(box);
    // Made with its text rather than given it: a text set later, even the
    // same text again as a new length limit sets it, is a change that
    // screen readers speak, before the dialog it stands in.
    auto *edit = new QLineEdit(box->text(), &m_canvas);
    if (edit->maxLength() != box->maxLength())
        edit->setMaxLength(box->maxLength());
    edit->setFont(toQFont(box->font()));
    edit->setAlignment(toQt(box->align()) | Qt::AlignVCenter);
    if (box->foreColor()) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, toQColor(*box->foreColor()));
        edit->setPalette(palette);
    }
    // The player's typing is plain text that goes to the model as is.
    QObject::connect(edit, &QLineEdit::textEdited, edit,
        [this, box](const QString &text) { m_handOver([box, text] { box->setText(text); }); });
    return edit;
}

void WidgetMirror::sync(const ui::Element &element)
{
    QWidget *widget = widgetOf(element);
    if (!widget)
        return;
    widget->setVisible(element.isVisible());
    widget->setGeometry(toPixels(ui::absoluteBox(element)));
    if (const auto *gauge = ui::as<ui::Gauge>(&element)) {
        auto *bar = static_cast<GaugeBar *>(widget);
        const int steps = gaugeSteps(*bar);
        if (bar->maximum() != steps)
            bar->setRange(0, steps);
        bar->setPosition(gaugePosition(*gauge, steps));
    } else if (const auto *box = ui::as<ui::TextBox>(&element)) {
        auto *edit = static_cast<QLineEdit *>(widget);
        if (edit->text() != box->text())
            edit->setText(box->text());
    }
}

void WidgetMirror::chainFocus(ui::Window &window)
{
    QWidget *first = nullptr;
    QWidget *previous = nullptr;
    bool canvasChained = false;
    for (const ui::Element *element : window.tabOrder()) {
        QWidget *widget = widgetOf(*element);
        // The elements the canvas paints (the icons, a panel) take the
        // focus through the canvas, which passes it among them itself.
        if (!widget) {
            if (canvasChained)
                continue;
            canvasChained = true;
            widget = &m_canvas;
        }
        if (first == nullptr)
            first = widget;
        else
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    if (first) {
        first->setFocus(Qt::OtherFocusReason);
        // As when Tab brings the focus there: what the player types first
        // replaces the text the box opens with. Screen readers read the
        // selection with the box once it has the focus; told to them now,
        // as a change of its own, it would be spoken before its dialog.
        if (auto *edit = qobject_cast<QLineEdit *>(first)) {
            const QAccessible::UpdateHandler tell
                = QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
            edit->selectAll();
            QAccessible::installUpdateHandler(tell);
        }
    }
}

} // namespace zb::desktop
