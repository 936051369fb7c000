#include "geometry.h"

#include <cmath>

namespace zb::desktop {

int toPixels(int twips)
{
    return static_cast<int>(std::lround(twips / double(twipsPerPixel)));
}

QRect toPixels(const QRect &twips)
{
    return { toPixels(twips.left()), toPixels(twips.top()), toPixels(twips.width()),
        toPixels(twips.height()) };
}

QPoint toTwips(QPoint pixels)
{
    // The middle of the pixel.
    return pixels * twipsPerPixel + QPoint(twipsPerPixel / 2, twipsPerPixel / 2);
}

namespace {

// The families to try for a font of the design, best first.
QStringList familiesFor(const QString &family)
{
#ifdef Q_OS_WIN
    // Windows still has "MS Sans Serif", but as a bitmap font in a few
    // sizes; its outline successor is the one that scales.
    if (family == QLatin1String("MS Sans Serif"))
        return { QStringLiteral("Microsoft Sans Serif"), family, QStringLiteral("Tahoma") };
#endif
    return { family };
}

} // namespace

QFont toQFont(const ui::FontSpec &spec)
{
    QFont font(spec.family);
    font.setFamilies(familiesFor(spec.family));
    font.setPixelSize(static_cast<int>(std::lround(spec.points * 96.0 / 72.0)));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    return font;
}

void installFontSubstitutions()
{
#ifdef Q_OS_WIN
    QFont::insertSubstitutions(
        QStringLiteral("Trebuchet MS"), { QStringLiteral("Verdana"), QStringLiteral("Tahoma") });
#else
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") });
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
        { QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans") });
#endif
}

} // namespace zb::desktop
