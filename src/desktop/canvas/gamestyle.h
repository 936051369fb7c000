#pragma once

class QColor;
class QPalette;

namespace zb::desktop {

// Once the application exists: the platform's own style, with the one
// icon the main window asks for at its start, the menu bar's arrow for
// menus that do not fit, drawn by the game. The style would read it from
// an image file, and reading one without naming its format loads every
// image format plugin, with their libraries, to ask whether they know it:
// a few milliseconds of the start and a quarter of a megabyte that stays.
//
// The game keeps its light look in a dark desktop theme, a dark one of high
// contrast included: its rooms, labels and named colours are drawn for
// light faces, and a dark theme's light text on the light grey room could
// hardly be read. A light theme, of high contrast or not, is kept as it is.
void installGameStyle();

// The light palette the game keeps under a dark theme.
QPalette lightPalette();
// Whether a palette is dark: its text lighter than the faces it is on.
bool isDarkPalette(const QPalette &palette);
// The contrast ratio of two colours as WCAG defines it, 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

} // namespace zb::desktop
