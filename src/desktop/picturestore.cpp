#include "picturestore.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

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
#ifdef __GLIBC__
#include <malloc.h>
#endif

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

// From this size on a rendering is packed: the room and the close-ups at
// every ratio, the patches and icons up to twice the density stay as they
// are.
constexpr qsizetype packedFrom = 256 * 1024;

// Unpacked tiles a packed rendering keeps: enough for what changes while
// the pet idles (the clock, the smoke's edges) to be drawn without
// unpacking anything, 256 KiB at most.
constexpr int unpackedTilesKept = 64;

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
    // than garbage.
    void unpack(QByteArrayView packed, QByteArray &raw)
    {
        if (m_ready && inflateReset(&m_stream) == Z_OK) {
            m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
            m_stream.avail_in = uInt(packed.size());
            m_stream.next_out = reinterpret_cast<Bytef *>(raw.data());
            m_stream.avail_out = uInt(raw.size());
            if (inflate(&m_stream, Z_FINISH) == Z_STREAM_END && m_stream.avail_out == 0)
                return;
        }
        raw.fill(0);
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
    TilePacker packer;
    if (image.sizeInBytes() < packedFrom || !packer.isReady()) {
        m_pixels = std::move(image);
        return;
    }
    m_columns = (m_size.width() + tileSize - 1) / tileSize;
    const int rows = (m_size.height() + tileSize - 1) / tileSize;
    // All tiles in one block: a block for each would leave hundreds of
    // small ones behind, between which the heap could not shrink.
    QByteArray packed;
    std::vector<quint32> ends;
    ends.reserve(size_t(m_columns) * size_t(rows));
    QByteArray raw;
    for (int index = 0; index < m_columns * rows; ++index) {
        const QRect rect = tileRect(index);
        const qsizetype lineBytes = qsizetype(rect.width()) * m_pixelBytes;
        raw.resize(lineBytes * rect.height());
        for (int y = 0; y < rect.height(); ++y)
            std::memcpy(raw.data() + y * lineBytes,
                image.constScanLine(rect.top() + y) + qsizetype(rect.left()) * m_pixelBytes,
                size_t(lineBytes));
        if (!packer.pack(raw, packed)) {
            // Kept as it is rather than lost.
            m_columns = 0;
            m_pixels = std::move(image);
            return;
        }
        ends.push_back(quint32(packed.size()));
    }
    packed.squeeze();
    m_packed = std::move(packed);
    m_tileEnds = std::move(ends);
    m_drawnInSmallPart.assign(m_tileEnds.size(), false);
}

QRect Rendering::tileRect(int index) const
{
    const QRect whole(QPoint(0, 0), m_size);
    return QRect((index % m_columns) * tileSize, (index / m_columns) * tileSize, tileSize, tileSize)
        & whole;
}

void Rendering::draw(QPainter &painter, const QRect &part) const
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
    const auto now = std::chrono::steady_clock::now();
    std::optional<TileUnpacker> unpacker; // made when a tile is not kept
    QImage band(wanted.width(), std::min(tileSize, wanted.height()), m_format);
    if (band.isNull())
        return; // out of memory: the part stays as it was
    QByteArray fresh;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QRect rowPart = QRect(0, row * tileSize, m_size.width(), tileSize) & wanted;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int index = row * m_columns + column;
            const QRect rect = tileRect(index);
            const qsizetype lineBytes = qsizetype(rect.width()) * m_pixelBytes;
            const QByteArray *pixels = nullptr;
            if (UnpackedTile *kept = m_unpacked.object(index)) {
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
                if (small && m_drawnInSmallPart[size_t(index)])
                    m_unpacked.insert(index, new UnpackedTile { fresh, now });
                else if (small)
                    m_drawnInSmallPart[size_t(index)] = true;
                pixels = &fresh;
            }
            const QRect drawn = rect & rowPart;
            const qsizetype from = qsizetype(drawn.left() - rect.left()) * m_pixelBytes;
            for (int y = drawn.top(); y <= drawn.bottom(); ++y)
                std::memcpy(band.scanLine(y - rowPart.top())
                        + qsizetype(drawn.left() - wanted.left()) * m_pixelBytes,
                    pixels->constData() + (y - rect.top()) * lineBytes + from,
                    size_t(drawn.width() * m_pixelBytes));
        }
        painter.drawImage(rowPart.topLeft(), band, QRect(QPoint(0, 0), rowPart.size()));
    }
}

bool Rendering::letGoOfTilesDrawnBefore(std::chrono::steady_clock::time_point time) const
{
    bool any = false;
    for (const int index : m_unpacked.keys()) {
        if (m_unpacked.object(index)->drawn >= time)
            continue;
        m_unpacked.remove(index);
        m_drawnInSmallPart[size_t(index)] = false;
        any = true;
    }
    return any;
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
    QSvgRenderer renderer(pathOf(name));
    if (renderer.isValid()) {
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
        rendering = std::make_shared<const Rendering>(render(name, placement));
    }
    return m_cache.insert(key, { std::move(rendering), now })->rendering;
}

void PictureStore::letGo(std::chrono::milliseconds rested)
{
    const auto now = std::chrono::steady_clock::now();
    const auto dropped = m_cache.removeIf([&](const auto &entry) {
        // A rendering that someone else holds is shown by a window.
        const Kept &kept = entry.value();
        return kept.rendering.use_count() == 1 && now - kept.asked >= rested;
    });
    // Of the ones that stay, the tiles that no part has drawn for as long.
    bool tilesWent = false;
    for (const Kept &kept : std::as_const(m_cache))
        tilesWent |= kept.rendering->letGoOfTilesDrawnBefore(now - rested);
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
            (*promises)[i].set_value(
                std::make_shared<const Rendering>(render(missing[i].name, missing[i].placement)));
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
