#include "picturestore.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace zb::desktop {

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
    for (int x = -size.height(); x < size.width(); x += 8)
        painter.drawLine(x, size.height(), x + size.height(), 0);
    painter.setPen(Qt::black);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, name);
}

} // namespace

PictureStore &PictureStore::instance()
{
    static PictureStore store;
    return store;
}

bool PictureStore::exists(const QString &name)
{
    return QFile::exists(pathOf(name));
}

QImage PictureStore::render(const QString &name, QSize logicalSize, qreal ratio) const
{
    const QSize device(static_cast<int>(std::ceil(logicalSize.width() * ratio)),
                       static_cast<int>(std::ceil(logicalSize.height() * ratio)));
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer renderer(pathOf(name));
    if (renderer.isValid())
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(logicalSize)));
    else
        drawPlaceholder(painter, name, logicalSize);
    return image;
}

QPixmap PictureStore::picture(const QString &name, QSize logicalSize, qreal ratio)
{
    const QString key = QStringLiteral("%1@%2x%3@%4")
                            .arg(name)
                            .arg(logicalSize.width())
                            .arg(logicalSize.height())
                            .arg(ratio);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.insert(key, QPixmap::fromImage(render(name, logicalSize, ratio)));
    return *it;
}

} // namespace zb::desktop
