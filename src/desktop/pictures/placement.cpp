#include "placement.h"

#include <cmath>

namespace zb::desktop {

namespace {

int devicePixel(qreal at)
{
    return static_cast<int>(std::lround(at));
}

} // namespace

Placement Placement::of(const QRect &logicalBox, qreal ratio)
{
    const QRectF box(logicalBox.x() * ratio, logicalBox.y() * ratio, logicalBox.width() * ratio,
        logicalBox.height() * ratio);
    // Neighbouring boxes share their edges, so they share the device pixel
    // where one ends and the next begins.
    const QPoint first(devicePixel(box.left()), devicePixel(box.top()));
    const QPoint end(devicePixel(box.left() + box.width()), devicePixel(box.top() + box.height()));
    return { QRect(first, end - QPoint(1, 1)), box };
}

} // namespace zb::desktop
