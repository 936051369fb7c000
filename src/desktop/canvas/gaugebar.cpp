#include "gaugebar.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <utility>

namespace zb::desktop {

namespace {

// Whether the style draws a horizontal bar as Fusion does: a groove that
// stays as it is, and a fill from the left whose end is the only part that
// moves with the position.
bool fillsFromTheLeftAsFusionDoes(const QProgressBar &bar)
{
    const QStyle *style = bar.style();
    if (const auto *proxy = qobject_cast<const QProxyStyle *>(style))
        style = proxy->baseStyle();
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
        && bar.orientation() == Qt::Horizontal && !bar.invertedAppearance()
        && bar.layoutDirection() == Qt::LeftToRight;
}

// How far from the fill's end Fusion's drawing reaches: the rounded end,
// the two lines beyond it, and their antialiased edges.
constexpr int fillEndReach = 4;

} // namespace

void GaugeBar::setPosition(int position)
{
    position = std::clamp(position, minimum(), maximum());
    if (position == m_position)
        return;
    update(changedBetween(std::exchange(m_position, position), position));
}

QRect GaugeBar::changedBetween(int from, int to) const
{
    if (from == to)
        return {};
    if (!fillsFromTheLeftAsFusionDoes(*this) || maximum() <= minimum())
        return rect();
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    // Where the fill ends, counted as the style counts it.
    const auto end = [&](int position) {
        const qint64 steps = qint64(std::clamp(position, minimum(), maximum())) - minimum();
        return contents.left() + int(steps * contents.width() / (qint64(maximum()) - minimum()));
    };
    const int left = end(std::min(from, to)) - fillEndReach;
    const int right = end(std::max(from, to)) + fillEndReach;
    return QRect(QPoint(left, 0), QPoint(right, height() - 1)) & rect();
}

void GaugeBar::initStyleOption(QStyleOptionProgressBar *option) const
{
    QProgressBar::initStyleOption(option);
    option->progress = std::clamp(m_position, minimum(), maximum());
}

void GaugeBar::paintEvent(QPaintEvent *event)
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QPainter painter(this);
    // Worked out in device pixels: at a fractional ratio the bar may begin
    // in the middle of one, and each tile keeps that offset, so that every
    // tile holds the very pixels the style would paint on the window.
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio = toDevice.m11();
    const QRect wanted = toDevice.mapRect(QRectF(event->rect() & rect())).toAlignedRect();
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    // One tile image serves them all; the last ones in a row or column
    // show only part of it.
    QImage tile(std::min(tileColumns, wanted.width()), std::min(tileRows, wanted.height()),
        QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return; // out of memory: the bar stays as it was
    for (int top = wanted.top(); top <= wanted.bottom(); top += tileRows) {
        for (int left = wanted.left(); left <= wanted.right(); left += tileColumns) {
            // Each tile is painted on its own: the image's edges keep every
            // fill of the style inside the tile, whatever the style clips to.
            const QRect part(0, 0, std::min(tile.width(), wanted.right() + 1 - left),
                std::min(tile.height(), wanted.bottom() + 1 - top));
            tile.setDevicePixelRatio(ratio);
            tile.fill(Qt::transparent);
            QPainter onTile(&tile);
            onTile.setWorldTransform(toDevice * QTransform::fromTranslate(-left, -top)
                * QTransform::fromScale(1 / ratio, 1 / ratio));
            style()->drawControl(QStyle::CE_ProgressBar, &option, &onTile, this);
            onTile.end();
            tile.setDevicePixelRatio(1);
            painter.drawImage(QPoint(left, top), tile, part);
        }
    }
}

} // namespace zb::desktop
