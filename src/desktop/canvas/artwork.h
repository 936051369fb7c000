#pragma once

#include <QMarginsF>
#include <QRect>
#include <QSize>

// What the artwork in assets/ promises the code that lays it out, in
// logical pixels. The places of the pictures are those of their elements.
namespace zb::desktop::artwork {

// The background is a little larger than the main window: its right and
// bottom edges lie outside.
inline constexpr QSize backgroundSize(507, 477);

// The framed scene of the background, which the close-ups cover.
inline constexpr QRect scene(63, 47, 375, 329);

// An action icon is a white key with rounded corners on the grey field: the
// outer edge of its rim lies this far inside the icon's box, and its
// corners are rounded with this radius.
inline constexpr QMarginsF keyRim(1.5, 1.5, 2.5, 2.5);
inline constexpr qreal keyRadius = 8.5;

// A patch is cut from the same scene as the background, so along its border
// it differs from the background below it by antialiasing noise only: at
// most this much in any colour channel, at every ratio. The same holds for
// a close-up where it reaches over the scene's frame.
inline constexpr int seamTolerance = 8;

} // namespace zb::desktop::artwork
