/*
 * Gives the whole application its style and a light palette. installGameStyle() puts in a proxy
 * style that changes nothing but the two toolbar extension icons, then replaces the palette if its
 * text is lighter than its window colour. The icons take their colour from the application's
 * palette at each paint, so they follow whatever palette is set by then. The luminance behind that
 * dark test also serves contrastRatio().
 */
#include "gamestyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>

#include <algorithm>
#include <cmath>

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
        // Read at each paint and not kept, so an icon made before a palette change still draws in
        // the new colours.
        const QPalette palette = QApplication::palette();
        const QColor color = palette.color(
            mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Normal, QPalette::ButtonText);
        // The path is laid out around (0, 0) in units of the shorter side, so a rectangle that
        // isn't square doesn't stretch it. The pen scales too: at 20 pixels its 0.1 is 2 pixels
        // wide.
        const qreal side = std::min(rect.width(), rect.height());
        const QPointF centre = QRectF(rect).center();
        QPainterPath arrows;
        // The first head spans x from -0.28 to -0.03, the second from 0.02 to 0.27, so the pair
        // sits about centred.
        for (const qreal offset : { -0.18, 0.12 }) {
            arrows.moveTo(offset - 0.1, -0.25);
            arrows.lineTo(offset + 0.15, 0);
            arrows.lineTo(offset - 0.1, 0.25);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(centre);
        painter->scale(side, side);
        // The path points right. The y axis runs down, so a quarter turn points it down; a half
        // turn serves as a mirror image because the heads are symmetric about their axis.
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
        // Painted at full pixel size while the ratio is still 1. With the ratio set first, the
        // painter would count in logical pixels and the arrows would come out too large by that
        // factor.
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        painter.end();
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
            return QIcon(new MoreArrowEngine(Qt::Horizontal));
        case SP_ToolBarVerticalExtensionButton:
            return QIcon(new MoreArrowEngine(Qt::Vertical));
        default:
            return QProxyStyle::standardIcon(icon, option, widget);
        }
    }
};

// From 0 for black to 1 for white, by the WCAG formula; alpha is ignored. Channels are made linear
// before weighting: a grey of 128 gives about 0.22, not 0.5.
double relativeLuminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
        + 0.0722 * linear(colour.blueF());
}

} // namespace

// The order of the colours doesn't matter. Equal colours give 1, black on white 1.05 / 0.05 = 21;
// the added 0.05 also keeps black from dividing by zero.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Compares the two colours with each other, not with a fixed threshold; equal luminance counts as
// light.
bool isDarkPalette(const QPalette &palette)
{
    return relativeLuminance(palette.color(QPalette::WindowText))
        > relativeLuminance(palette.color(QPalette::Window));
}

QPalette lightPalette()
{
    // The colours of Qt's own light palette, which its style would give
    // here only where the platform's theme names none: under a dark theme
    // the style hands out the theme's.
    const QColor face(239, 239, 239);
    const QColor dark = face.darker(150);
    const QColor shadow = dark.darker(135);
    const QColor disabledText(190, 190, 190);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);
    // This fills all three colour groups, as does each setBrush() without a group. The Disabled
    // brushes must therefore come after those, or they would be overwritten.
    QPalette palette(
        Qt::black, face, face.lighter(150), dark, face.darker(130), Qt::black, Qt::white);
    palette.setBrush(QPalette::Midlight, face.darker(130).lighter(110));
    palette.setBrush(QPalette::Button, face);
    palette.setBrush(QPalette::Shadow, shadow);
    palette.setBrush(QPalette::HighlightedText, Qt::white);
    palette.setBrush(QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setBrush(QPalette::ToolTipText, Qt::black);
    palette.setBrush(QPalette::Link, QColor(0, 0, 255));
    palette.setBrush(QPalette::LinkVisited, QColor(255, 0, 255));
    palette.setBrush(QPalette::PlaceholderText, placeholder);
    palette.setBrush(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setBrush(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setBrush(QPalette::Disabled, QPalette::Base, face);
    palette.setBrush(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    palette.setBrush(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    // The same colour in both groups, so a selection looks alike when its window is inactive.
    palette.setBrush(QPalette::Active, QPalette::Highlight, QColor(48, 140, 198));
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, QColor(48, 140, 198));
    palette.setBrush(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    return palette;
}

void installGameStyle()
{
    // The application owns the style and ends it.
    QApplication::setStyle(new GameStyle);
    // Read after setStyle(), which can itself change the application's palette.
    QPalette palette
        = isDarkPalette(QApplication::palette()) ? lightPalette() : QApplication::palette();
    QApplication::setPalette(palette);
}

} // namespace zb::desktop
