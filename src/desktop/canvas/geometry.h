#pragma once

#include "ui/element.h"

#include <QColor>
#include <QFont>
#include <QRect>

// The windows are laid out in twips at 15 to the logical pixel; Qt's device
// pixel ratio takes it from there to the screen.
namespace zb::desktop {

inline constexpr int twipsPerPixel = 15;

int toPixels(int twips);
QRect toPixels(const QRect &twips);
QPoint toTwips(QPoint pixels);

// A text's alignment across its box.
Qt::Alignment toQt(ui::Align align);

// The font an element asks for, or the nearest one this system has, sized
// in pixels as at 96 dots per inch so the layout does not depend on the
// screen's idea of its density.
QFont toQFont(const ui::FontSpec &spec);

inline QColor toQColor(ui::Rgb rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

// Fonts of the original design that a system lacks, mapped to the closest
// ones it has (free ones on Linux, newer ones on Windows), and the design's
// standard font made the program's font, so that the menu bar and the
// message boxes use the same family as the windows.
void installFontSubstitutions();

} // namespace zb::desktop
