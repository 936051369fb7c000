/*
 * Replaces the two toolbar extension icons of the application's style with arrows painted in code
 * and passes every other standard icon on to the base style. The style wraps a new engine in a
 * QIcon for each request; the icon then asks the engine for pixmaps or direct painting, and both
 * end in the same drawing routine. The engine keeps only its orientation, while colour and layout
 * direction are read afresh at each paint.
 */
#include "gamestyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

#include <algorithm>

namespace zb::desktop {

namespace {

// Two arrowheads pointing the way the hidden menus lie, drawn at whatever
// size and density the button asks for.
class MoreArrowEngine : public QIconEngine {
public:
    explicit MoreArrowEngine(Qt::Orientation orientation)
        : m_orientation(orientation)
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QApplication::palette();
        const QColor color = palette.color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Normal, QPalette::ButtonText);
        const qreal side = std::min(rect.width(), rect.height());
        const QPointF centre = QRectF(rect).center();
        QPainterPath arrows;
        // Drawn in a unit square around the origin, pointing right: the arrowheads span x from
        // -0.28 to -0.03 and from 0.02 to 0.27. At a side of 16 each is 8 pixels high, with a pen
        // 1.6 wide, since the pen scales too.
        for (const qreal offset : { -0.18, 0.12 }) {
            arrows.moveTo(offset - 0.1, -0.25);
            arrows.lineTo(offset + 0.15, 0);
            arrows.lineTo(offset - 0.1, 0.25);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(centre);
        painter->scale(side, side);
        // Rotation is clockwise, so 90 turns right into down. Only the horizontal arrow follows
        // the layout direction.
        if (m_orientation == Qt::Vertical)
            painter->rotate(90);
        else if (QApplication::layoutDirection() == Qt::RightToLeft)
            painter->rotate(180);
        painter->setPen(QPen(color, 0.1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->drawPath(arrows);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // The size is in the pixels of the screen the icon is shown on.
    QPixmap scaledPixmap(
        const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        painter.end();
        // Set only after painting: with the ratio in place earlier, the painter would count in
        // logical units and a rect of `size` would overshoot the pixmap.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine *clone() const override { return new MoreArrowEngine(m_orientation); }

private:
    Qt::Orientation m_orientation;
};

class GameStyle : public QProxyStyle {
public:
    QIcon standardIcon(
        StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (icon) {
        case SP_ToolBarHorizontalExtensionButton:
            // The QIcon takes ownership of the engine.
            return QIcon(new MoreArrowEngine(Qt::Horizontal));
        case SP_ToolBarVerticalExtensionButton:
            return QIcon(new MoreArrowEngine(Qt::Vertical));
        default:
            return QProxyStyle::standardIcon(icon, option, widget);
        }
    }
};

} // namespace

void installGameStyle()
{
    // The application owns the style and ends it.
    QApplication::setStyle(new GameStyle);
}

} // namespace zb::desktop
