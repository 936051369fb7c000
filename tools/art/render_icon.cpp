// Renders the program icon, on the build machine:
//   zechbold-render-icon <icon.svg> <size> <out.png>
//       one PNG for the icon theme
//   zechbold-render-icon --ico <icon.svg> <out.ico> <size>...
//       a Windows icon file holding every size
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>
#include <optional>

namespace {

std::optional<QImage> render(QSvgRenderer &renderer, int size)
{
    if (size <= 0 || size > 256)
        return std::nullopt;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

void appendLE16(QByteArray &bytes, quint16 value)
{
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void appendLE32(QByteArray &bytes, quint32 value)
{
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

// One image as an icon resource entry. The 256 px image is stored as PNG,
// as Windows expects at that size; the smaller ones as 32-bit bitmaps with
// their alpha, which every version of Windows reads.
QByteArray iconEntry(const QImage &image)
{
    QByteArray bytes;
    if (image.width() >= 256) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    const int size = image.width();
    // The AND mask: one bit a pixel, rows padded to 32 bits, all clear
    // because the alpha channel decides.
    const int maskRow = ((size + 31) / 32) * 4;
    appendLE32(bytes, 40); // BITMAPINFOHEADER
    appendLE32(bytes, quint32(size));
    appendLE32(bytes, quint32(size * 2)); // the colour rows and the mask rows
    appendLE16(bytes, 1); // planes
    appendLE16(bytes, 32); // bits per pixel
    appendLE32(bytes, 0); // BI_RGB
    appendLE32(bytes, quint32(size * size * 4 + maskRow * size));
    appendLE32(bytes, 0);
    appendLE32(bytes, 0);
    appendLE32(bytes, 0);
    appendLE32(bytes, 0);
    // Bottom row first, each pixel as blue, green, red, alpha.
    for (int y = size - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            bytes.append(char(qBlue(row[x])));
            bytes.append(char(qGreen(row[x])));
            bytes.append(char(qRed(row[x])));
            bytes.append(char(qAlpha(row[x])));
        }
    }
    bytes.append(QByteArray(maskRow * size, '\0'));
    return bytes;
}

QByteArray iconFile(const QList<QImage> &images)
{
    QByteArray header;
    appendLE16(header, 0);
    appendLE16(header, 1); // an icon, not a cursor
    appendLE16(header, quint16(images.size()));
    QByteArray data;
    const int directorySize = 6 + 16 * int(images.size());
    for (const QImage &image : images) {
        const QByteArray entry = iconEntry(image);
        const int size = image.width();
        header.append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        header.append(char(size >= 256 ? 0 : size));
        header.append(char(0)); // no palette
        header.append(char(0));
        appendLE16(header, 1); // planes
        appendLE16(header, 32); // bits per pixel
        appendLE32(header, quint32(entry.size()));
        appendLE32(header, quint32(directorySize + data.size()));
        data += entry;
    }
    return header + data;
}

// Reads the written file back with Qt's own icon reader, so that a broken
// file fails the build rather than the player's desktop.
bool readsBack(const QString &path, const QList<int> &sizes)
{
    QImageReader reader(path, "ico");
    if (reader.imageCount() != sizes.size())
        return false;
    for (int i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        if (!reader.jumpToImage(i))
            return false;
        const QImage image = reader.read();
        if (image.isNull() || image.width() != size || image.height() != size)
            return false;
    }
    return true;
}

int writeIco(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s --ico <icon.svg> <out.ico> <size>...\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[2]));
    if (!renderer.isValid())
        return 1;
    QList<QImage> images;
    QList<int> sizes;
    for (int i = 4; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        const auto image = render(renderer, size);
        if (!image)
            return 1;
        images.append(*image);
        sizes.append(size);
    }
    const QString path = QString::fromLocal8Bit(argv[3]);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(iconFile(images)) < 0 || !file.flush())
        return 1;
    file.close();
    if (!readsBack(path, sizes)) {
        std::fprintf(stderr, "%s does not read back as written\n", argv[3]);
        return 1;
    }
    return 0;
}

int writePng(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon.svg> <size> <out.png>\n", argv[0]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid())
        return 1;
    const auto image = render(renderer, QByteArray(argv[2]).toInt());
    if (!image)
        return 1;
    return image->save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--ico")
        return writeIco(argc, argv);
    return writePng(argc, argv);
}
