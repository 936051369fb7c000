#include "geometry.h"

#include <QApplication>

#include <cmath>

namespace zb::desktop {

// To the nearest pixel, in whole numbers: a paint converts a few dozen
// boxes. With an odd number of twips to a pixel none lies halfway.
int toPixels(int twips)
{
    static_assert(twipsPerPixel % 2 == 1);
    const int pixels = twips / twipsPerPixel, rest = twips % twipsPerPixel;
    return pixels + (rest > twipsPerPixel / 2) - (rest < -twipsPerPixel / 2);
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
    // sizes; its outline successor is the one that scales. Arial, with
    // nearly its proportions, is on every Windows; Wine may offer only the
    // Linux system's fonts, of which Liberation Sans has Arial's metrics.
    if (family == QLatin1String("MS Sans Serif"))
        return { QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
            QStringLiteral("Liberation Sans") };
    if (family == QLatin1String("Trebuchet MS"))
        return { family, QStringLiteral("Verdana"), QStringLiteral("Tahoma"),
            QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans") };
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
    // Windows has both fonts of the design; familiesFor names what stands
    // in where one is missing. The artwork's few words are drawn in
    // Liberation Sans, which Windows lacks; Arial has its very metrics.
    QFont::insertSubstitution(QStringLiteral("Liberation Sans"), QStringLiteral("Arial"));
#else
    // MS Sans Serif is a Helvetica-like grotesque with Arial's proportions;
    // Liberation Sans is metric-compatible with Arial, so the texts take the
    // room the layout was made for. Trebuchet MS, for the one question mark,
    // has no free look-alike with its metrics: the game keeps to one family.
    // Arimo is the same design; DejaVu Sans, wider, is the last resort.
    const QStringList nearest = { QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
        QStringLiteral("DejaVu Sans") };
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), nearest);
    QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"), nearest);
#endif
    // Everything without a font of its own, the menu bar and the message
    // boxes too, speaks in the standard font of the windows.
    QApplication::setFont(toQFont(ui::FontSpec {}));
}

Qt::Alignment toQt(ui::Align align)
{
    switch (align) {
    case ui::Align::Left:
        return Qt::AlignLeft;
    case ui::Align::Right:
        return Qt::AlignRight;
    case ui::Align::Center:
        return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

} // namespace zb::desktop
