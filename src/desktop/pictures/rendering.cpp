#include "rendering.h"

#include "renderingpixels.h"
#include "tilecodec.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zb::desktop {

namespace {

// Unpacked tiles a packed rendering keeps: enough for what changes while
// the pet idles (the clock, the smoke's edges) to be drawn without
// unpacking anything, 256 KiB at most.
constexpr int unpackedTilesKept = 64;

// The longest a kept tile waits for its next draw: past a few minutes it is
// no longer part of what comes back.
constexpr std::chrono::minutes longestTileRest { 3 };

// Draws the part of a whole picture in bands no taller than a tile: the
// raster engine spreads an image of a hundred rows or more over Qt's thread
// pool, whose workers would then wake for every smoke frame at twice the
// density, for a few microseconds of work.
void drawInBands(QPainter &painter, const QImage &image, const QRect &part)
{
    if (part.isEmpty())
        return;
    for (int top = part.top(); top <= part.bottom(); top += Rendering::tileSize) {
        const QRect band(
            part.left(), top, part.width(), std::min(Rendering::tileSize, part.bottom() + 1 - top));
        painter.drawImage(band.topLeft(), image, band);
    }
}

} // namespace

Rendering::Pixels::Pixels(QSize sizeOfIt, QImage::Format formatOfIt)
    : size(sizeOfIt)
    , format(formatOfIt)
    , pixelBytes(QImage::toPixelFormat(formatOfIt).bitsPerPixel() / 8)
    , unpacked(unpackedTilesKept)
{ }

QRect Rendering::Pixels::tileRect(int index) const
{
    const QRect whole(QPoint(0, 0), size);
    return QRect((index % columns) * tileSize, (index / columns) * tileSize, tileSize, tileSize)
        & whole;
}

QByteArrayView Rendering::Pixels::packedTile(int index) const
{
    const quint32 begin = index > 0 ? tileEnds[size_t(index) - 1] : 0;
    return QByteArrayView(packed.constData() + begin, qsizetype(tileEnds[size_t(index)] - begin));
}

bool Rendering::Pixels::pack(const QImage &image)
{
    TilePacker packer;
    if (!packer.isReady())
        return false;
    columns = (size.width() + tileSize - 1) / tileSize;
    // All tiles in one block: a block for each would leave hundreds of
    // small ones behind, between which the heap could not shrink.
    QByteArray packing;
    std::vector<quint32> ends;
    ends.reserve(size_t(tileCount()));
    QByteArray raw;
    for (int index = 0; index < tileCount(); ++index) {
        const QRect rect = tileRect(index);
        const qsizetype lineBytes = qsizetype(rect.width()) * pixelBytes;
        raw.resize(lineBytes * rect.height());
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(raw.data() + y * lineBytes,
                image.constScanLine(rect.top() + y) + qsizetype(rect.left()) * pixelBytes,
                size_t(lineBytes));
        if (!packer.pack(raw, packing))
            return false;
        ends.push_back(quint32(packing.size()));
    }
    packing.squeeze();
    packed = std::move(packing);
    tileEnds = std::move(ends);
    lastDrawnInSmallPart.assign(tileEnds.size(), {});
    return true;
}

Rendering::Rendering(QImage image)
    : d(std::make_unique<Pixels>(image.size(), image.format()))
{
    // One that cannot be packed is kept as it is rather than lost.
    if (image.sizeInBytes() >= packedFrom && d->pack(image)) {
        d->firstSight = std::move(image);
        return;
    }
    d->columns = 0;
    d->pixels = std::move(image);
}

Rendering::Rendering(std::unique_ptr<Pixels> pixels)
    : d(std::move(pixels))
{ }

Rendering::~Rendering() = default;

QSize Rendering::size() const
{
    return d->size;
}

bool Rendering::isPacked() const
{
    return d->isPacked();
}

bool Rendering::isOpaque() const
{
    return d->format == QImage::Format_RGB32;
}

int Rendering::tilesKeptUnpacked() const
{
    return int(d->unpacked.count());
}

void Rendering::draw(
    QPainter &painter, const QRect &part, std::chrono::steady_clock::time_point now) const
{
    draw(painter, std::span(&part, 1), now);
}

void Rendering::draw(QPainter &painter, std::span<const QRect> parts,
    std::chrono::steady_clock::time_point now) const
{
    const QRect whole(QPoint(0, 0), d->size);
    if (!d->firstSight.isNull()) {
        const QImage firstSight = std::exchange(d->firstSight, QImage());
        for (const QRect &part : parts)
            drawInBands(painter, firstSight, part & whole);
        return;
    }
    for (const QRect &part : parts)
        drawPart(painter, part & whole, now);
}

void Rendering::drawPart(
    QPainter &painter, const QRect &wanted, std::chrono::steady_clock::time_point now) const
{
    if (wanted.isEmpty())
        return;
    if (!isPacked()) {
        drawInBands(painter, d->pixels, wanted);
        return;
    }
    // A packed one is unpacked a row of tiles at a time into one band,
    // which is drawn at once. The parts that come back with every tick,
    // the clock and the smoke, keep their tiles unpacked: a tile is kept
    // when a small part draws it for the second time, so that a close-up
    // shown once keeps none. A part with more tiles than are kept (the
    // whole window) would only push them out.
    const int firstColumn = wanted.left() / tileSize, lastColumn = wanted.right() / tileSize;
    const int firstRow = wanted.top() / tileSize, lastRow = wanted.bottom() / tileSize;
    const bool small
        = (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1) <= unpackedTilesKept;
    std::optional<TileUnpacker> unpacker; // made when a tile is not kept
    QImage band(wanted.width(), std::min(tileSize, wanted.height()), d->format);
    if (band.isNull())
        return; // out of memory: the part stays as it was
    uchar *const bandPixels = band.bits();
    const qsizetype bandLineBytes = band.bytesPerLine();
    const int pixelBytes = d->pixelBytes;
    QByteArray fresh;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect rowPart = QRect(0, row * tileSize, d->size.width(), tileSize) & wanted;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int index = row * d->columns + column;
            const QRect rect = d->tileRect(index);
            const qsizetype lineBytes = qsizetype(rect.width()) * pixelBytes;
            const QByteArray *pixels = nullptr;
            if (Pixels::UnpackedTile *kept = d->unpacked.object(index)) {
                kept->longestWait = std::max(kept->longestWait, now - kept->drawn);
                kept->drawn = now;
                pixels = &kept->pixels;
            } else {
                fresh = QByteArray(lineBytes * rect.height(), Qt::Uninitialized);
                if (!unpacker)
                    unpacker.emplace();
                unpacker->unpack(d->packedTile(index), fresh);
                if (small) {
                    auto &before = d->lastDrawnInSmallPart[size_t(index)];
                    if (before != std::chrono::steady_clock::time_point()) {
                        d->unpacked.insert(
                            index, new Pixels::UnpackedTile { fresh, now, now - before });
                        d->nextRestedTile = std::min(d->nextRestedTile, now);
                    }
                    before = now;
                }
                pixels = &fresh;
            }
            const QRect drawn = rect & rowPart;
            const char *from = pixels->constData() + (drawn.top() - rect.top()) * lineBytes
                + qsizetype(drawn.left() - rect.left()) * pixelBytes;
            uchar *to = bandPixels + (drawn.top() - rowPart.top()) * bandLineBytes
                + qsizetype(drawn.left() - wanted.left()) * pixelBytes;
            for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
                std::memcpy(to, from, size_t(drawn.width() * pixelBytes));
                from += lineBytes;
                to += bandLineBytes;
            }
        }
        painter.drawImage(rowPart.topLeft(), band, QRect(QPoint(0, 0), rowPart.size()));
    }
}

bool Rendering::letGoOfRestedTiles(
    std::chrono::steady_clock::time_point now, std::chrono::milliseconds rest) const
{
    // Asked about every second, while a kept tile rests for five at least:
    // the tiles are looked at again only when the first of them may have
    // rested, as far as the last look could tell.
    bool any = false;
    if (!d->firstSight.isNull() && now - d->made >= rest) {
        d->firstSight = QImage();
        any = true;
    }
    if (now < d->nextRestedTile && rest == d->restAskedFor)
        return any;
    using Duration = std::chrono::steady_clock::duration;
    d->restAskedFor = rest;
    d->nextRestedTile = std::chrono::steady_clock::time_point::max();
    for (const int index : d->unpacked.keys()) {
        const Pixels::UnpackedTile &tile = *d->unpacked.object(index);
        const Duration wait = std::min<Duration>(2 * tile.longestWait, longestTileRest);
        if (const auto rested = tile.drawn + std::max<Duration>(rest, wait); now < rested) {
            d->nextRestedTile = std::min(d->nextRestedTile, rested);
            continue;
        }
        d->unpacked.remove(index);
        d->lastDrawnInSmallPart[size_t(index)] = {};
        any = true;
    }
    return any;
}

std::optional<QRect> Rendering::differenceFrom(const Rendering &other) const
{
    const Pixels &a = *d, &b = *other.d;
    if (a.isPacked() || b.isPacked() || a.size != b.size || a.format != b.format
        || a.pixels.isNull() || b.pixels.isNull())
        return std::nullopt;
    const int pixelBytes = a.pixelBytes;
    const auto lineBytes = size_t(a.size.width()) * size_t(pixelBytes);
    const auto differs = [&](int y) {
        return std::memcmp(a.pixels.constScanLine(y), b.pixels.constScanLine(y), lineBytes) != 0;
    };
    int top = 0, bottom = a.size.height() - 1;
    while (top <= bottom && !differs(top))
        ++top;
    if (top > bottom)
        return QRect();
    while (!differs(bottom))
        --bottom;
    // The columns, narrowed line by line from both ends.
    int left = a.size.width() - 1, right = 0;
    for (int y = top; y <= bottom; ++y) {
        const uchar *one = a.pixels.constScanLine(y), *two = b.pixels.constScanLine(y);
        const auto pixelDiffers = [&](int x) {
            return std::memcmp(one + x * pixelBytes, two + x * pixelBytes, size_t(pixelBytes)) != 0;
        };
        for (int x = 0; x < left; ++x) {
            if (pixelDiffers(x)) {
                left = x;
                break;
            }
        }
        for (int x = a.size.width() - 1; x > right; --x) {
            if (pixelDiffers(x)) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage Rendering::image() const
{
    if (!isPacked())
        return d->pixels;
    QImage whole(d->size, d->format);
    QPainter painter(&whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    draw(painter, whole.rect());
    painter.end();
    return whole;
}

} // namespace zb::desktop
