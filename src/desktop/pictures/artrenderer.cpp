/*
 * Turns a named SVG resource into an image of exactly the device pixels its placement covers. The
 * overload that takes only a name loads the bytes and passes them to the other, which parses them
 * and hands a valid document to the SVG drawing step. Empty or unparsable bytes lead to the
 * hatched placeholder instead, so a caller gets an image either way. Nothing is kept between
 * calls.
 */
#include "artrenderer.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace zb::desktop::art {

namespace {

QString pathOf(const QString &name)
{
    return QStringLiteral(":/art/%1.svg").arg(name);
}

void drawPlaceholder(QPainter &painter, const QString &name, QSize size)
{
    const QRect box(QPoint(0, 0), size);
    painter.fillRect(box, QColor(255, 236, 160));
    painter.setPen(QPen(QColor(200, 120, 0), 1));
    // Starts one height left of the box, since each line leans right by that much; from 0 the top
    // left corner would stay bare.
    for (int x = -size.height(); x < size.width(); x += 8)
        painter.drawLine(x, size.height(), x + size.height(), 0);
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, name);
}

// Every pixel covered, nothing shining through.
bool isOpaque(const QImage &image)
{
    // Reading lines as QRgb needs a 32-bit format, which renderSvg supplies.
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

bool exists(const QString &name)
{
    return QFile::exists(pathOf(name));
}

QByteArray source(const QString &name)
{
    QFile file(pathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage render(const QByteArray &svg, const QString &name, const Placement &placement)
{
    QSvgRenderer renderer(svg);
    if (!svg.isEmpty() && renderer.isValid()) {
        QImage image = renderSvg(renderer, placement);
        // An opaque picture is stored as the screen takes it, so that
        // neither the pixmap nor each paint has to convert it.
        if (isOpaque(image))
            image.reinterpretAsFormat(QImage::Format_RGB32);
        return image;
    }
    QImage image(placement.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(placement.box.topLeft() - QPointF(placement.pixels.topLeft()));
    drawPlaceholder(painter, name, placement.box.size().toSize());
    return image;
}

QImage render(const QString &name, const Placement &placement)
{
    return render(source(name), name, placement);
}

QImage renderSvg(QSvgRenderer &renderer, const Placement &placement)
{
    QImage image(placement.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF own = renderer.viewBoxF();
    const QRectF box = placement.box.translated(-QPointF(placement.pixels.topLeft()));
    // An empty view box or box would make the scales below zero or divide by zero.
    if (image.isNull() || own.isEmpty() || box.isEmpty())
        return image;
    // The view box widened to the whole image: the pixels the box only
    // partly covers show what the SVG draws next to its view box.
    const qreal sx = box.width() / own.width();
    const qreal sy = box.height() / own.height();
    // For example, a view box 0 to 10 wide, drawn 12.5 pixels wide from 0.25 on a 13 pixel image,
    // has scale 1.25 and becomes -0.2 to 10.2.
    renderer.setViewBox(QRectF(
        own.x() - box.x() / sx, own.y() - box.y() / sy, image.width() / sx, image.height() / sy));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(image.rect()));
    painter.end();
    // The renderer belongs to the caller, and a second call would otherwise start from the widened
    // box.
    renderer.setViewBox(own);
    return image;
}

} // namespace zb::desktop::art
