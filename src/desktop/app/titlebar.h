#pragma once

#include <QStyle>
#include <QWidget>

#include <functional>

class QStyleOptionTitleBar;

namespace zb::desktop {

// A title bar the game draws at the top of its own window, where the
// compositor leaves that to each program: the window's caption and a close
// control, nothing else, in the style's colours. Dragging it moves the
// window through the compositor.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    explicit TitleBar(QWidget *window);

    // The close control was clicked.
    std::function<void()> onClose;

    QSize sizeHint() const override;
    // Where the close control is drawn.
    QRect closeControl() const;
    // How tall the bar is on a screen of that density: as the style asks,
    // or a little taller, so that what lies below it starts on a whole
    // pixel of the screen. Text that starts between two is drawn blurred.
    int heightOn(qreal devicePixelRatio) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QStyleOptionTitleBar option() const;
    QStyle::SubControl controlAt(const QPoint &point) const;

    QStyle::SubControl m_hovered = QStyle::SC_None;
    QStyle::SubControl m_pressed = QStyle::SC_None;
};

} // namespace zb::desktop
