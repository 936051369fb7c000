#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include <algorithm>
#include <cstdlib>

namespace zb::testing {

// How far apart two pixels' colours are: the largest difference of their
// red, green and blue.
inline int channelDistance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)) });
}

// Colour and coverage alike.
inline int pixelDistance(QRgb a, QRgb b)
{
    return std::max(channelDistance(a, b), std::abs(qAlpha(a) - qAlpha(b)));
}

// The pixels inside `box` where two images differ by more than two in a
// channel: rounding aside, where they differ.
inline QList<QPoint> differences(const QImage &a, const QImage &b, const QRect &box)
{
    QList<QPoint> differ;
    const QRect inside = box & a.rect() & b.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (pixelDistance(a.pixel(x, y), b.pixel(x, y)) > 2)
                differ << QPoint(x, y);
    return differ;
}

// How a shot differs from what was expected, for a failure's message:
// empty when they are the same.
inline QString howTheyDiffer(const QImage &shot, const QImage &expected)
{
    if (shot.size() != expected.size())
        return QStringLiteral("%1x%2 pixels where %3x%4 were expected")
            .arg(shot.width())
            .arg(shot.height())
            .arg(expected.width())
            .arg(expected.height());
    const QList<QPoint> differ = differences(shot, expected, shot.rect());
    if (differ.isEmpty())
        return {};
    const QPoint first = differ.first();
    return QStringLiteral("%1 pixels differ, the first at %2,%3: %4 where %5 was expected")
        .arg(differ.size())
        .arg(first.x())
        .arg(first.y())
        .arg(shot.pixel(first), 8, 16, QLatin1Char('0'))
        .arg(expected.pixel(first), 8, 16, QLatin1Char('0'));
}

} // namespace zb::testing
