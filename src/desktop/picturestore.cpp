#include "picturestore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <zlib.h>

#ifdef Q_OS_LINUX
#include <pthread.h>
#endif
#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zb::desktop {

namespace {

QString pathOf(const QString &name)
{
    return QStringLiteral(":/art/%1.svg").arg(name);
}

// The SVG of a picture, or nothing if it is missing.
QByteArray readArt(const QString &name)
{
    QFile file(pathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes of a kept rendering, at most `limit` of them: only from a
// regular file, never through a link, and without waiting on a pipe.
std::optional<QByteArray> readKeptFile(const QString &path, qint64 limit)
{
    QFile file;
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return std::nullopt;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
#else
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
#endif
    if (file.size() > limit)
        return std::nullopt;
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > limit)
        return std::nullopt;
    return bytes;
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

// From this size on a rendering is packed: the room and the close-ups at
// every ratio, the patches and icons up to twice the density stay as they
// are.
constexpr qsizetype packedFrom = 256 * 1024;

// Unpacked tiles a packed rendering keeps: enough for what changes while
// the pet idles (the clock, the smoke's edges) to be drawn without
// unpacking anything, 256 KiB at most.
constexpr int unpackedTilesKept = 64;

// The longest a kept tile waits for its next draw: past a few minutes it is
// no longer part of what comes back.
constexpr std::chrono::minutes longestTileRest { 3 };

int devicePixel(qreal at)
{
    return static_cast<int>(std::lround(at));
}

PictureStore *runningStore = nullptr;

// The workers can be told apart in a debugger and in the system's list of
// threads.
void nameThisThread()
{
#ifdef Q_OS_LINUX
    pthread_setname_np(pthread_self(), PictureStore::workerName);
#endif
}

// Hands memory that the renderings no longer use back to the system: the
// SVG documents and painters leave many small blocks free behind them, in
// the arena of the thread that rendered.
void giveBackFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Every pixel covered, nothing shining through.
bool isOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// The picture from its SVG; a plainly marked placeholder if it has none.
QImage renderArt(const QByteArray &svg, const QString &name, const Placement &placement)
{
    QSvgRenderer renderer(svg);
    if (!svg.isEmpty() && renderer.isValid()) {
        QImage image = PictureStore::renderSvg(renderer, placement);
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

// Packs the tiles of one rendering, each into a zlib stream of its own. One
// compressor serves all the tiles, reset between them: setting one up per
// tile (as qCompress does) allocates and clears a quarter of a megabyte of
// state for each 4 KiB tile, which made packing the room at twice the
// density take longer than rendering it. A tile fits in a window of 4 KiB.
class TilePacker {
public:
    TilePacker()
    {
        // The fastest level: the artwork's flat colours pack some twenty
        // to one all the same.
        m_ready = deflateInit2(&m_stream, 1, Z_DEFLATED, 12, 4, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~TilePacker()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    TilePacker(const TilePacker &) = delete;
    TilePacker &operator=(const TilePacker &) = delete;

    bool isReady() const { return m_ready; }

    // Appends the packed bytes to `packed`; false if zlib failed.
    bool pack(const QByteArray &raw, QByteArray &packed)
    {
        if (deflateReset(&m_stream) != Z_OK)
            return false;
        const qsizetype start = packed.size();
        packed.resize(start + qsizetype(deflateBound(&m_stream, uLong(raw.size()))));
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        m_stream.avail_in = uInt(raw.size());
        m_stream.next_out = reinterpret_cast<Bytef *>(packed.data() + start);
        m_stream.avail_out = uInt(packed.size() - start);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            return false;
        packed.resize(packed.size() - qsizetype(m_stream.avail_out));
        return true;
    }

private:
    z_stream m_stream {};
    bool m_ready = false;
};

// Unpacks tiles, one stream for all the tiles of a paint.
class TileUnpacker {
public:
    TileUnpacker() { m_ready = inflateInit(&m_stream) == Z_OK; }
    ~TileUnpacker()
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }
    TileUnpacker(const TileUnpacker &) = delete;
    TileUnpacker &operator=(const TileUnpacker &) = delete;

    // Unpacks a tile into `raw`, which has the tile's size. What pack made
    // unpacks; should memory have failed, the tile shows nothing rather
    // than garbage, and the answer is false.
    bool unpack(QByteArrayView packed, QByteArray &raw)
    {
        if (m_ready && inflateReset(&m_stream) == Z_OK) {
            m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
            m_stream.avail_in = uInt(packed.size());
            m_stream.next_out = reinterpret_cast<Bytef *>(raw.data());
            m_stream.avail_out = uInt(raw.size());
            if (inflate(&m_stream, Z_FINISH) == Z_STREAM_END && m_stream.avail_out == 0
                && m_stream.avail_in == 0)
                return true;
        }
        raw.fill(0);
        return false;
    }

private:
    z_stream m_stream {};
    bool m_ready = false;
};

} // namespace

Rendering::Rendering(QImage image)
    : m_size(image.size())
    , m_format(image.format())
    , m_pixelBytes(image.depth() / 8)
    , m_unpacked(unpackedTilesKept)
{
    if (image.sizeInBytes() >= packedFrom) {
        m_columns = (m_size.width() + tileSize - 1) / tileSize;
        if (Tiles tiles = packTiles(image); !tiles.ends.empty()) {
            m_packed = std::move(tiles.packed);
            m_tileEnds = std::move(tiles.ends);
            m_lastDrawnInSmallPart.assign(m_tileEnds.size(), {});
            return;
        }
        // Kept as it is rather than lost.
        m_columns = 0;
    }
    m_pixels = std::move(image);
}

Rendering::Rendering(QSize size, QImage::Format format)
    : m_size(size)
    , m_format(format)
    , m_pixelBytes(QImage::toPixelFormat(format).bitsPerPixel() / 8)
    , m_unpacked(unpackedTilesKept)
{ }

namespace {

// A saved rendering: this mark, its format, width, height and number of
// tiles, where each tile's packed bytes end, the packed bytes, and a CRC-32
// of all that comes before it. Numbers are 32 bits, little-endian.
constexpr char savedMark[8] = { 'Z', 'B', 'T', 'I', 'L', 'E', 'S', '1' };
constexpr qsizetype savedHeader = sizeof(savedMark) + 4 * 4;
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

quint32 checkSum(QByteArrayView bytes)
{
    return quint32(crc32(
        crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.data()), uInt(bytes.size())));
}

} // namespace

QByteArray Rendering::saved() const
{
    Tiles made;
    if (!isPacked())
        made = packTiles(m_pixels);
    const QByteArray &packed = isPacked() ? m_packed : made.packed;
    const std::vector<quint32> &ends = isPacked() ? m_tileEnds : made.ends;
    if (ends.empty())
        return {};
    QByteArray bytes;
    bytes.reserve(savedHeader + qsizetype(ends.size()) * 4 + packed.size() + 4);
    bytes.append(savedMark, sizeof savedMark);
    appendNumber(bytes, quint32(m_format));
    appendNumber(bytes, quint32(m_size.width()));
    appendNumber(bytes, quint32(m_size.height()));
    appendNumber(bytes, quint32(ends.size()));
    for (quint32 end : ends)
        appendNumber(bytes, end);
    bytes.append(packed);
    appendNumber(bytes, checkSum(bytes));
    return bytes;
}

std::shared_ptr<const Rendering> Rendering::fromSaved(QByteArrayView bytes)
{
    if (bytes.size() < savedHeader + 4
        || QByteArrayView(bytes.data(), sizeof savedMark)
            != QByteArrayView(savedMark, sizeof savedMark)
        || numberAt(bytes, bytes.size() - 4) != checkSum(bytes.first(bytes.size() - 4)))
        return nullptr;
    // The format is a number until it is known to be one of the two: any
    // other is no format of Qt's.
    const quint32 formatNumber = numberAt(bytes, sizeof savedMark);
    const qint64 width = numberAt(bytes, sizeof savedMark + 4);
    const qint64 height = numberAt(bytes, sizeof savedMark + 8);
    const qint64 count = numberAt(bytes, sizeof savedMark + 12);
    if ((formatNumber != quint32(QImage::Format_RGB32)
            && formatNumber != quint32(QImage::Format_ARGB32_Premultiplied))
        || width < 1 || width > largestSaved || height < 1 || height > largestSaved)
        return nullptr;
    const auto format = QImage::Format(formatNumber);
    const qint64 columns = (width + tileSize - 1) / tileSize;
    const qint64 rows = (height + tileSize - 1) / tileSize;
    const qsizetype packedAt = savedHeader + qsizetype(count) * 4;
    if (count != columns * rows || packedAt > bytes.size() - 4)
        return nullptr;
    const QByteArrayView packed = bytes.sliced(packedAt, bytes.size() - 4 - packedAt);
    std::vector<quint32> ends(static_cast<size_t>(count));
    quint32 previous = 0;
    for (qint64 index = 0; index < count; ++index) {
        ends[size_t(index)] = numberAt(bytes, savedHeader + qsizetype(index) * 4);
        if (ends[size_t(index)] < previous)
            return nullptr;
        previous = ends[size_t(index)];
    }
    if (previous != quint32(packed.size()))
        return nullptr;

    std::shared_ptr<Rendering> rendering(new Rendering(QSize(int(width), int(height)), format));
    rendering->m_columns = int(columns);
    if (width * height * 4 >= packedFrom) {
        // Every tile must unpack to its size, or the picture would show a
        // hole at every later start: it is rendered afresh instead.
        TileUnpacker unpacker;
        QByteArray raw;
        for (qint64 index = 0; index < count; ++index) {
            const QRect rect = rendering->tileRect(int(index), int(columns));
            raw.resize(qsizetype(rect.width()) * 4 * rect.height());
            const quint32 begin = index > 0 ? ends[size_t(index) - 1] : 0;
            if (!unpacker.unpack(packed.sliced(begin, ends[size_t(index)] - begin), raw))
                return nullptr;
        }
        rendering->m_packed = packed.toByteArray();
        rendering->m_tileEnds = std::move(ends);
        rendering->m_lastDrawnInSmallPart.assign(rendering->m_tileEnds.size(), {});
        return rendering;
    }
    // A small one is kept as pixels, as when it was rendered.
    QImage pixels(rendering->m_size, format);
    if (pixels.isNull())
        return nullptr;
    TileUnpacker unpacker;
    QByteArray raw;
    for (qint64 index = 0; index < count; ++index) {
        const QRect rect = rendering->tileRect(int(index), int(columns));
        const qsizetype lineBytes = qsizetype(rect.width()) * 4;
        raw.resize(lineBytes * rect.height());
        const quint32 begin = index > 0 ? ends[size_t(index) - 1] : 0;
        if (!unpacker.unpack(packed.sliced(begin, ends[size_t(index)] - begin), raw))
            return nullptr;
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(pixels.scanLine(rect.top() + y) + qsizetype(rect.left()) * 4,
                raw.constData() + y * lineBytes, size_t(lineBytes));
    }
    rendering->m_columns = 0;
    rendering->m_pixels = std::move(pixels);
    return rendering;
}

Rendering::Tiles Rendering::packTiles(const QImage &image) const
{
    TilePacker packer;
    if (!packer.isReady())
        return {};
    const int columns = (m_size.width() + tileSize - 1) / tileSize;
    const int rows = (m_size.height() + tileSize - 1) / tileSize;
    // All tiles in one block: a block for each would leave hundreds of
    // small ones behind, between which the heap could not shrink.
    Tiles tiles;
    tiles.ends.reserve(size_t(columns) * size_t(rows));
    QByteArray raw;
    for (int index = 0; index < columns * rows; ++index) {
        const QRect rect = tileRect(index, columns);
        const qsizetype lineBytes = qsizetype(rect.width()) * m_pixelBytes;
        raw.resize(lineBytes * rect.height());
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(raw.data() + y * lineBytes,
                image.constScanLine(rect.top() + y) + qsizetype(rect.left()) * m_pixelBytes,
                size_t(lineBytes));
        if (!packer.pack(raw, tiles.packed))
            return {};
        tiles.ends.push_back(quint32(tiles.packed.size()));
    }
    tiles.packed.squeeze();
    return tiles;
}

QRect Rendering::tileRect(int index, int columns) const
{
    const QRect whole(QPoint(0, 0), m_size);
    return QRect((index % columns) * tileSize, (index / columns) * tileSize, tileSize, tileSize)
        & whole;
}

void Rendering::draw(
    QPainter &painter, const QRect &part, std::chrono::steady_clock::time_point now) const
{
    const QRect wanted = part & QRect(QPoint(0, 0), m_size);
    if (wanted.isEmpty())
        return;
    // In bands no taller than a tile: the raster engine spreads an image of
    // a hundred rows or more over Qt's thread pool, whose workers would
    // then wake for every smoke frame at twice the density, for a few
    // microseconds of work.
    if (!isPacked()) {
        for (int top = wanted.top(); top <= wanted.bottom(); top += tileSize) {
            const QRect band(
                wanted.left(), top, wanted.width(), std::min(tileSize, wanted.bottom() + 1 - top));
            painter.drawImage(band.topLeft(), m_pixels, band);
        }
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
    QImage band(wanted.width(), std::min(tileSize, wanted.height()), m_format);
    if (band.isNull())
        return; // out of memory: the part stays as it was
    uchar *const bandPixels = band.bits();
    const qsizetype bandLineBytes = band.bytesPerLine();
    QByteArray fresh;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect rowPart = QRect(0, row * tileSize, m_size.width(), tileSize) & wanted;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int index = row * m_columns + column;
            const QRect rect = tileRect(index, m_columns);
            const qsizetype lineBytes = qsizetype(rect.width()) * m_pixelBytes;
            const QByteArray *pixels = nullptr;
            if (UnpackedTile *kept = m_unpacked.object(index)) {
                kept->longestWait = std::max(kept->longestWait, now - kept->drawn);
                kept->drawn = now;
                pixels = &kept->pixels;
            } else {
                fresh = QByteArray(lineBytes * rect.height(), Qt::Uninitialized);
                if (!unpacker)
                    unpacker.emplace();
                const quint32 begin = index > 0 ? m_tileEnds[size_t(index) - 1] : 0;
                unpacker->unpack(QByteArrayView(m_packed.constData() + begin,
                                     qsizetype(m_tileEnds[size_t(index)] - begin)),
                    fresh);
                if (small) {
                    auto &before = m_lastDrawnInSmallPart[size_t(index)];
                    if (before != std::chrono::steady_clock::time_point()) {
                        m_unpacked.insert(index, new UnpackedTile { fresh, now, now - before });
                        m_nextRestedTile = std::min(m_nextRestedTile, now);
                    }
                    before = now;
                }
                pixels = &fresh;
            }
            const QRect drawn = rect & rowPart;
            const char *from = pixels->constData() + (drawn.top() - rect.top()) * lineBytes
                + qsizetype(drawn.left() - rect.left()) * m_pixelBytes;
            uchar *to = bandPixels + (drawn.top() - rowPart.top()) * bandLineBytes
                + qsizetype(drawn.left() - wanted.left()) * m_pixelBytes;
            for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
                std::memcpy(to, from, size_t(drawn.width() * m_pixelBytes));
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
    if (now < m_nextRestedTile && rest == m_restAskedFor)
        return false;
    using Duration = std::chrono::steady_clock::duration;
    m_restAskedFor = rest;
    m_nextRestedTile = std::chrono::steady_clock::time_point::max();
    bool any = false;
    for (const int index : m_unpacked.keys()) {
        const UnpackedTile &tile = *m_unpacked.object(index);
        const Duration wait = std::min<Duration>(2 * tile.longestWait, longestTileRest);
        if (const auto rested = tile.drawn + std::max<Duration>(rest, wait); now < rested) {
            m_nextRestedTile = std::min(m_nextRestedTile, rested);
            continue;
        }
        m_unpacked.remove(index);
        m_lastDrawnInSmallPart[size_t(index)] = {};
        any = true;
    }
    return any;
}

std::optional<QRect> Rendering::differenceFrom(const Rendering &other) const
{
    if (isPacked() || other.isPacked() || m_size != other.m_size || m_format != other.m_format
        || m_pixels.isNull() || other.m_pixels.isNull())
        return std::nullopt;
    const auto lineBytes = size_t(m_size.width()) * size_t(m_pixelBytes);
    const auto differs = [&](int y) {
        return std::memcmp(m_pixels.constScanLine(y), other.m_pixels.constScanLine(y), lineBytes)
            != 0;
    };
    int top = 0, bottom = m_size.height() - 1;
    while (top <= bottom && !differs(top))
        ++top;
    if (top > bottom)
        return QRect();
    while (!differs(bottom))
        --bottom;
    // The columns, narrowed line by line from both ends.
    int left = m_size.width() - 1, right = 0;
    for (int y = top; y <= bottom; ++y) {
        const uchar *a = m_pixels.constScanLine(y), *b = other.m_pixels.constScanLine(y);
        const auto pixelDiffers = [&](int x) {
            return std::memcmp(a + x * m_pixelBytes, b + x * m_pixelBytes, size_t(m_pixelBytes))
                != 0;
        };
        for (int x = 0; x < left; ++x) {
            if (pixelDiffers(x)) {
                left = x;
                break;
            }
        }
        for (int x = m_size.width() - 1; x > right; --x) {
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
        return m_pixels;
    QImage whole(m_size, m_format);
    QPainter painter(&whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    draw(painter, whole.rect());
    painter.end();
    return whole;
}

PictureStore::PictureStore()
{
#ifdef __GLIBC__
    // Renderings are large and come and go. A fixed threshold keeps each
    // one in memory of its own that returns to the system when it is let
    // go; by default the allocator raises the threshold after the first
    // large block is freed and then carves the next ones from a heap that
    // rarely shrinks.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // A worker would otherwise get an allocator arena of its own, which
    // outlives it with the renderings it made and the free space around
    // them: a megabyte at twice the density. The workers render a few
    // pictures now and then, and contend for nothing.
    mallopt(M_ARENA_MAX, 1);
#endif
}

PictureStore &PictureStore::instance()
{
    if (runningStore == nullptr) {
        runningStore = new PictureStore;
        // The workers paint text with the application's fonts: they must be
        // done before the application takes its fonts and window system
        // away, and its destruction runs the post routines first.
        qAddPostRoutine(&PictureStore::release);
    }
    return *runningStore;
}

void PictureStore::release()
{
    if (runningStore != nullptr) {
        qRemovePostRoutine(&PictureStore::release);
        delete std::exchange(runningStore, nullptr);
    }
}

bool PictureStore::exists(const QString &name)
{
    return QFile::exists(pathOf(name));
}

Placement Placement::of(const QRect &logicalBox, qreal ratio)
{
    const QRectF box(logicalBox.x() * ratio, logicalBox.y() * ratio, logicalBox.width() * ratio,
        logicalBox.height() * ratio);
    // Neighbouring boxes share their edges, so they share the device pixel
    // where one ends and the next begins.
    const QPoint first(devicePixel(box.left()), devicePixel(box.top()));
    const QPoint end(devicePixel(box.left() + box.width()), devicePixel(box.top() + box.height()));
    return { QRect(first, end - QPoint(1, 1)), box };
}

QImage PictureStore::renderSvg(QSvgRenderer &renderer, const Placement &placement)
{
    QImage image(placement.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF own = renderer.viewBoxF();
    const QRectF box = placement.box.translated(-QPointF(placement.pixels.topLeft()));
    if (image.isNull() || own.isEmpty() || box.isEmpty())
        return image;
    // The view box widened to the whole image: the pixels the box only
    // partly covers show what the SVG draws next to its view box.
    const qreal sx = box.width() / own.width();
    const qreal sy = box.height() / own.height();
    renderer.setViewBox(QRectF(
        own.x() - box.x() / sx, own.y() - box.y() / sy, image.width() / sx, image.height() / sy));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(image.rect()));
    painter.end();
    renderer.setViewBox(own);
    return image;
}

QImage PictureStore::render(const QString &name, const Placement &placement) const
{
    return renderArt(readArt(name), name, placement);
}

PictureStore::Key PictureStore::keyOf(const QString &name, const Placement &placement)
{
    return { name, placement.pixels.size(),
        placement.box.translated(-QPointF(placement.pixels.topLeft())) };
}

std::shared_ptr<const Rendering> PictureStore::picture(
    const QString &name, const Placement &placement)
{
    const Key key = keyOf(name, placement);
    const auto now = std::chrono::steady_clock::now();
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        it->asked = now;
        return it->rendering;
    }
    std::shared_ptr<const Rendering> rendering;
    if (auto pending = m_rendering.find(key); pending != m_rendering.end()) {
        rendering = pending->get();
        m_rendering.erase(pending);
    } else {
        rendering = make(name, placement);
    }
    return m_cache.insert(key, { std::move(rendering), now })->rendering;
}

std::shared_ptr<const Rendering> PictureStore::make(
    const QString &name, const Placement &placement) const
{
    const QByteArray svg = readArt(name);
    const QString file = diskFileOf(name, placement, svg);
    if (!file.isEmpty()) {
        // No rendering of the game's comes near this size.
        constexpr qint64 largest = 64 * 1024 * 1024;
        if (const auto saved = readKeptFile(file, largest)) {
            auto rendering = Rendering::fromSaved(*saved);
            if (rendering && rendering->size() == placement.pixels.size())
                return rendering;
        }
    }
    auto rendering = std::make_shared<const Rendering>(renderArt(svg, name, placement));
    if (!file.isEmpty())
        saveToDisk(file, *rendering);
    return rendering;
}

namespace {

// A folder for each version of Qt and of the saved form: a rendering is
// only the same with the same rasteriser.
QString diskFolderName()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(savedMark, sizeof savedMark));
    hash.addData(QByteArrayView(qVersion()));
    return QString::fromLatin1(hash.result().toHex().left(16));
}

bool isDiskFolderName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{16}$"));
    return pattern.match(name).hasMatch();
}

bool isDiskFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{40}\\.tiles$"));
    return pattern.match(name).hasMatch();
}

} // namespace

void PictureStore::keepOnDisk(const QString &directory)
{
    m_diskFolder = directory.isEmpty() ? QString() : directory + u'/' + diskFolderName();
}

QString PictureStore::diskFileOf(
    const QString &name, const Placement &placement, const QByteArray &svg) const
{
    if (m_diskFolder.isEmpty() || svg.isEmpty())
        return {};
    const Key key = keyOf(name, placement);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                     .arg(name)
                     .arg(key.pixels.width())
                     .arg(key.pixels.height())
                     .arg(key.box.x(), 0, 'g', 17)
                     .arg(key.box.y(), 0, 'g', 17)
                     .arg(key.box.width(), 0, 'g', 17)
                     .arg(key.box.height(), 0, 'g', 17)
                     .toUtf8());
    hash.addData(svg);
    return m_diskFolder + u'/' + QString::fromLatin1(hash.result().toHex())
        + QStringLiteral(".tiles");
}

void PictureStore::saveToDisk(const QString &file, const Rendering &rendering) const
{
    std::call_once(m_diskFolderMade, [this] {
        const QFileInfo folder(m_diskFolder);
        if (folder.isDir())
            return;
        // The renderings of other versions are of no more use. Only what
        // the store itself made there goes, and a link is never followed:
        // it could lead to files of the same names elsewhere.
        QDir parent = folder.dir();
        for (const QString &old :
            parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            if (!isDiskFolderName(old))
                continue;
            QDir stale(parent.filePath(old));
            for (const QString &saved : stale.entryList(QDir::Files | QDir::NoSymLinks))
                if (isDiskFileName(saved))
                    stale.remove(saved);
            parent.rmdir(old);
        }
        parent.mkdir(folder.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    const QByteArray bytes = rendering.saved();
    if (bytes.isEmpty())
        return;
    // Whole or not at all, also when two games save the same one. Written
    // unbuffered, so that a full disk fails the write itself and no empty
    // file takes the name.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = out.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            out.cancelWriting();
            return;
        }
        done += written;
    }
    out.commit();
}

void PictureStore::letGo(std::chrono::milliseconds rested)
{
    const auto now = std::chrono::steady_clock::now();
    const auto dropped = m_cache.removeIf([&](const auto &entry) {
        // A rendering that someone else holds is shown by a window.
        const Kept &kept = entry.value();
        return kept.rendering.use_count() == 1 && now - kept.asked >= rested;
    });
    // Of the ones that stay, the tiles that have rested.
    bool tilesWent = false;
    for (const Kept &kept : std::as_const(m_cache))
        tilesWent |= kept.rendering->letGoOfRestedTiles(now, rested);
    if (dropped > 0 || tilesWent)
        giveBackFreeMemory();
}

void PictureStore::prefetch(const std::vector<Request> &requests, qreal ratio)
{
    struct Job {
        QString name;
        Placement placement;
    };
    std::vector<Job> missing;
    for (const Request &request : requests) {
        const Placement placement = Placement::of(request.logicalBox, ratio);
        const Key key = keyOf(request.name, placement);
        if (!m_cache.contains(key) && !m_rendering.contains(key))
            missing.push_back({ request.name, placement });
    }
    // One worker renders them in order, biggest first, while the window
    // builds its widgets; the paint waits for whatever is not done yet.
    std::sort(missing.begin(), missing.end(), [](const Job &a, const Job &b) {
        return a.placement.pixels.width() * a.placement.pixels.height()
            > b.placement.pixels.width() * b.placement.pixels.height();
    });
    auto promises = std::make_shared<std::vector<std::promise<std::shared_ptr<const Rendering>>>>(
        missing.size());
    for (size_t i = 0; i < missing.size(); ++i) {
        m_rendering.insert(
            keyOf(missing[i].name, missing[i].placement), (*promises)[i].get_future().share());
    }
    if (missing.empty())
        return;
    joinFinishedWorkers();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, missing, promises, finished] {
        nameThisThread();
        for (size_t i = 0; i < missing.size() && !m_cancelled; ++i)
            (*promises)[i].set_value(make(missing[i].name, missing[i].placement));
        giveBackFreeMemory();
        *finished = true;
    });
    m_workers.push_back({ std::move(thread), std::move(finished) });
}

void PictureStore::joinFinishedWorkers()
{
    std::erase_if(m_workers, [](Worker &worker) {
        if (!*worker.finished)
            return false;
        worker.thread.join();
        return true;
    });
}

PictureStore::~PictureStore()
{
    m_cancelled = true;
    for (Worker &worker : m_workers)
        worker.thread.join();
}

} // namespace zb::desktop
