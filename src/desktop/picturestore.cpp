#include "picturestore.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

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

} // namespace

PictureStore::PictureStore()
{
#ifdef __GLIBC__
    // Renderings are large and come and go. A fixed threshold keeps each
    // one in memory of its own that returns to the system when it is let
    // go; by default the allocator raises the threshold after the first
    // large block is freed and then carves the next ones from a heap that
    // rarely shrinks.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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

QPixmap PictureStore::picture(const QString &name, const Placement &placement)
{
    const Key key = keyOf(name, placement);
    const auto now = std::chrono::steady_clock::now();
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        it->asked = now;
        return it->pixmap;
    }
    QImage image;
    if (auto pending = m_rendering.find(key); pending != m_rendering.end()) {
        image = pending->get();
        m_rendering.erase(pending);
    } else {
        image = render(name, placement);
    }
    return m_cache.insert(key, { QPixmap::fromImage(std::move(image)), now })->pixmap;
}

void PictureStore::letGo(std::chrono::milliseconds rested)
{
    const auto now = std::chrono::steady_clock::now();
    const auto dropped = m_cache.removeIf([&](const auto &entry) {
        // A pixmap that is shared is held by a window that shows it.
        const Rendering &rendering = entry.value();
        return rendering.pixmap.isDetached() && now - rendering.asked >= rested;
    });
    if (dropped > 0)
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
    auto promises = std::make_shared<std::vector<std::promise<QImage>>>(missing.size());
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
            (*promises)[i].set_value(render(missing[i].name, missing[i].placement));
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
