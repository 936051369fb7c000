#pragma once

#include "placement.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QSvgRenderer;

namespace zb::desktop::art {

// The game's pictures: every one an SVG in the resources under
// ":/art/<name>.svg", rendered for the device pixels it covers. A picture is
// drawn where its box lies to a fraction of a device pixel, and whatever its
// SVG draws around its box fills the device pixels that its box only partly
// covers: the patches show the room around them there, so they continue the
// background at every ratio. A picture that is missing is drawn as a
// plainly marked placeholder.

bool exists(const QString &name);
// The SVG of a picture, or nothing if it is missing.
QByteArray source(const QString &name);

// The picture for its placement, in device pixels (ratio 1), from its SVG
// (`source`) or as the placeholder. Opaque pictures come without an alpha
// channel, as the screen takes them.
QImage render(const QByteArray &svg, const QString &name, const Placement &placement);
QImage render(const QString &name, const Placement &placement);

// Renders an SVG so that its view box fills the placement's box, on an
// image of the placement's pixels.
QImage renderSvg(QSvgRenderer &renderer, const Placement &placement);

} // namespace zb::desktop::art
