#include "titlebar.h"

#include <QMouseEvent>
#include <QStyleOptionTitleBar>
#include <QStylePainter>
#include <QWindow>

#include <cmath>

namespace zb::desktop {

TitleBar::TitleBar(QWidget *window)
    : QWidget(window)
{
    setMouseTracking(true); // the close control lights up under the pointer
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The caption is the window's name; the compositor still closes the
    // window from the keyboard.
    setAccessibleName(window->windowTitle());
}

QStyleOptionTitleBar TitleBar::option() const
{
    QStyleOptionTitleBar option;
    option.initFrom(this);
    option.text = window()->windowTitle();
    // Only a window with an icon of its own shows one, not Qt's default.
    if (window()->testAttribute(Qt::WA_SetWindowIcon))
        option.icon = window()->windowIcon();
    // The style draws a close control only for a window with a system menu,
    // whose control shows the icon; it moves the window, as the caption does.
    option.titleBarFlags
        = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    option.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton;
    if (!option.icon.isNull())
        option.subControls |= QStyle::SC_TitleBarSysMenu;
    option.activeSubControls = m_pressed != QStyle::SC_None ? m_pressed : m_hovered;
    if (m_pressed != QStyle::SC_None)
        option.state |= QStyle::State_Sunken;
    // The style reads the window's activity from the title bar's state.
    option.titleBarState = int(window()->windowState());
    if (window()->isActiveWindow())
        option.titleBarState |= QStyle::State_Active;
    // The caption of an active window is white on the selection colour,
    // which is too light for it to be read (3:1 on Fusion's blue).
    option.palette.setColor(
        QPalette::Highlight, option.palette.color(QPalette::Highlight).darker(150));
    option.rect = rect();
    return option;
}

QSize TitleBar::sizeHint() const
{
    const QStyleOptionTitleBar titleBar = option();
    return { window()->width(), style()->pixelMetric(QStyle::PM_TitleBarHeight, &titleBar, this) };
}

QRect TitleBar::closeControl() const
{
    const QStyleOptionTitleBar titleBar = option();
    return style()->subControlRect(
        QStyle::CC_TitleBar, &titleBar, QStyle::SC_TitleBarCloseButton, this);
}

int TitleBar::heightOn(qreal devicePixelRatio) const
{
    const int asked = sizeHint().height();
    // Common fractional scales are quarters: four steps find a whole pixel.
    for (int height = asked; height < asked + 4; ++height) {
        const qreal pixels = height * devicePixelRatio;
        if (std::abs(pixels - std::round(pixels)) < 0.01)
            return height;
    }
    return asked;
}

QStyle::SubControl TitleBar::controlAt(const QPoint &point) const
{
    const QStyleOptionTitleBar titleBar = option();
    return style()->hitTestComplexControl(QStyle::CC_TitleBar, &titleBar, point, this);
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // The style rounds the bar's upper corners; the window shows there.
    painter.fillRect(rect(), palette().window());
    painter.drawComplexControl(QStyle::CC_TitleBar, option());
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QStyle::SubControl control = controlAt(event->position().toPoint());
    if (control == QStyle::SC_TitleBarCloseButton) {
        m_pressed = control;
        update();
    } else if (QWindow *handle = window()->windowHandle()) {
        handle->startSystemMove();
    }
}

void TitleBar::mouseMoveEvent(QMouseEvent *event)
{
    const QStyle::SubControl control = controlAt(event->position().toPoint());
    if (control != m_hovered) {
        m_hovered = control;
        update();
    }
}

void TitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressed == QStyle::SC_None)
        return;
    const bool onIt = controlAt(event->position().toPoint()) == m_pressed;
    m_pressed = QStyle::SC_None;
    update();
    if (onIt && onClose)
        onClose();
}

void TitleBar::leaveEvent(QEvent *)
{
    m_hovered = QStyle::SC_None;
    update();
}

bool TitleBar::event(QEvent *event)
{
    // Drawn as the window is: active or not, under its caption and icon.
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::WindowIconChange:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace zb::desktop
