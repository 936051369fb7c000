#pragma once

#include <QRect>
#include <QRectF>

namespace zb::desktop {

// Where a picture lands on the screen's pixels. At a fractional device
// pixel ratio a box whose edges lie on logical pixels can start or end in
// the middle of a device pixel; the picture then covers the device pixels
// its box reaches most of, and is drawn for exactly those.
struct Placement {
    // The device pixels the picture covers, counted from the window's
    // top-left device pixel.
    QRect pixels;
    // The picture's own box on the same device pixels, fractional where
    // the ratio puts its edges between them.
    QRectF box;

    static Placement of(const QRect &logicalBox, qreal devicePixelRatio);
};

} // namespace zb::desktop
