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

} // namespace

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
    if (renderer.isValid())
        return renderSvg(renderer, placement);
    QImage image(placement.pixels.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(placement.box.topLeft() - QPointF(placement.pixels.topLeft()));
    drawPlaceholder(painter, name, placement.box.size().toSize());
    return image;
}

QString PictureStore::keyOf(const QString &name, const Placement &placement)
{
    const QRectF box = placement.box.translated(-QPointF(placement.pixels.topLeft()));
    return QStringLiteral("%1@%2x%3:%4,%5,%6x%7")
        .arg(name)
        .arg(placement.pixels.width())
        .arg(placement.pixels.height())
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height());
}

QPixmap PictureStore::picture(const QString &name, const Placement &placement)
{
    const QString key = keyOf(name, placement);
    auto it = m_cache.find(key);
    if (it != m_cache.end())
        return *it;
    QImage image;
    if (auto pending = m_rendering.find(key); pending != m_rendering.end()) {
        image = pending->get();
        m_rendering.erase(pending);
    } else {
        image = render(name, placement);
    }
    return *m_cache.insert(key, QPixmap::fromImage(std::move(image)));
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
        const QString key = keyOf(request.name, placement);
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
