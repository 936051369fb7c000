#include "gaugebar.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionProgressBar>

#include <algorithm>

namespace zb::desktop {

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
