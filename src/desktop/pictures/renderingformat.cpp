// The form in which a rendering is kept on disk.
#include "rendering.h"

#include "renderingpixels.h"
#include "tilecodec.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <zlib.h>

namespace zb::desktop {

namespace {

// A saved rendering: this mark, its format, width, height and number of
// tiles, where each tile's packed bytes end, the packed bytes, and a CRC-32
// of all that comes before it. Numbers are 32 bits, little-endian.
constexpr qsizetype savedHeader = Rendering::savedMark.size() + 4 * 4;
constexpr qsizetype formatAt = Rendering::savedMark.size();
constexpr int largestSaved = 16384;

void appendNumber(QByteArray &bytes, quint32 number)
{
    const quint32 little = qToLittleEndian(number);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

quint32 numberAt(QByteArrayView bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.data() + at);
}

// Asks the system for the memory of an image all at once, where it can:
// the image is written whole next, and page by page each first write would
// be a fault of its own, which on a virtual machine costs as much as the
// unpacking. Elsewhere, or on a kernel without it, the pages come as they
// are written.
void prefault(QImage &image)
{
#ifdef MADV_POPULATE_WRITE
    const auto pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image.bits());
    const std::uintptr_t first = (begin + pageSize - 1) & ~(pageSize - 1);
    const std::uintptr_t end = (begin + std::uintptr_t(image.sizeInBytes())) & ~(pageSize - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(image);
#endif
}

quint32 checkSum(QByteArrayView bytes)
{
    return quint32(crc32(
        crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size())));
}

} // namespace

QByteArray Rendering::saved() const
{
    // A small rendering is packed for the disk alone.
    std::optional<Pixels> made;
    if (!d->isPacked()) {
        made.emplace(d->size, d->format);
        if (!made->pack(d->pixels))
            return {};
    }
    const Pixels &tiles = made ? *made : *d;
    QByteArray bytes;
    bytes.reserve(savedHeader + qsizetype(tiles.tileEnds.size()) * 4 + tiles.packed.size() + 4);
    bytes.append(savedMark);
    appendNumber(bytes, quint32(d->format));
    appendNumber(bytes, quint32(d->size.width()));
    appendNumber(bytes, quint32(d->size.height()));
    appendNumber(bytes, quint32(tiles.tileEnds.size()));
    for (quint32 end : tiles.tileEnds)
        appendNumber(bytes, end);
    bytes.append(tiles.packed);
    appendNumber(bytes, checkSum(bytes));
    return bytes;
}

std::shared_ptr<const Rendering> Rendering::fromSaved(QByteArrayView bytes)
{
    if (bytes.size() < savedHeader + 4 || !bytes.startsWith(savedMark)
        || numberAt(bytes, bytes.size() - 4) != checkSum(bytes.first(bytes.size() - 4)))
        return nullptr;
    // The format is a number until it is known to be one of the two: any
    // other is no format of Qt's.
    const quint32 formatNumber = numberAt(bytes, formatAt);
    const qint64 width = numberAt(bytes, formatAt + 4);
    const qint64 height = numberAt(bytes, formatAt + 8);
    const qint64 count = numberAt(bytes, formatAt + 12);
    if ((formatNumber != quint32(QImage::Format_RGB32)
            && formatNumber != quint32(QImage::Format_ARGB32_Premultiplied))
        || width < 1 || width > largestSaved || height < 1 || height > largestSaved)
        return nullptr;
    auto pixels
        = std::make_unique<Pixels>(QSize(int(width), int(height)), QImage::Format(formatNumber));
    pixels->columns = int((width + tileSize - 1) / tileSize);
    const qsizetype packedAt = savedHeader + qsizetype(count) * 4;
    if (count != pixels->tileCount() || packedAt > bytes.size() - 4)
        return nullptr;
    std::vector<quint32> ends(static_cast<size_t>(count));
    quint32 previous = 0;
    for (qint64 index = 0; index < count; ++index) {
        ends[size_t(index)] = numberAt(bytes, savedHeader + qsizetype(index) * 4);
        if (ends[size_t(index)] < previous)
            return nullptr;
        previous = ends[size_t(index)];
    }
    if (previous != quint32(bytes.size() - 4 - packedAt))
        return nullptr;
    pixels->packed = bytes.sliced(packedAt, bytes.size() - 4 - packedAt).toByteArray();
    pixels->tileEnds = std::move(ends);

    // Every tile must unpack to its size, or the picture would show a hole
    // at every later start: it is rendered afresh instead. A small one is
    // kept as pixels, as when it was rendered; a large one keeps what was
    // unpacked for its first draw.
    const bool small = width * height * 4 < packedFrom;
    QImage whole(pixels->size, pixels->format);
    if (whole.isNull())
        return nullptr;
    prefault(whole);
    TileUnpacker unpacker;
    QByteArray raw;
    for (int index = 0; index < pixels->tileCount(); ++index) {
        const QRect rect = pixels->tileRect(index);
        const qsizetype lineBytes = qsizetype(rect.width()) * 4;
        raw.resize(lineBytes * rect.height());
        if (!unpacker.unpack(pixels->packedTile(index), raw))
            return nullptr;
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(whole.scanLine(rect.top() + y) + qsizetype(rect.left()) * 4,
                raw.constData() + y * lineBytes, size_t(lineBytes));
    }
    if (small) {
        pixels->packed.clear();
        pixels->tileEnds.clear();
        pixels->columns = 0;
        pixels->pixels = std::move(whole);
    } else {
        pixels->lastDrawnInSmallPart.assign(pixels->tileEnds.size(), {});
        pixels->firstSight = std::move(whole);
    }
    return std::shared_ptr<const Rendering>(new Rendering(std::move(pixels)));
}

} // namespace zb::desktop
