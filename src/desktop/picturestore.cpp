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

QString PictureStore::keyOf(const QString &name, QSize logicalSize, qreal ratio)
{
    return QStringLiteral("%1@%2x%3@%4")
        .arg(name)
        .arg(logicalSize.width())
        .arg(logicalSize.height())
        .arg(ratio);
}

QPixmap PictureStore::picture(const QString &name, QSize logicalSize, qreal ratio)
{
    const QString key = keyOf(name, logicalSize, ratio);
    auto it = m_cache.find(key);
    if (it != m_cache.end())
        return *it;
    QImage image;
    if (auto pending = m_rendering.find(key); pending != m_rendering.end()) {
        image = pending->get();
        m_rendering.erase(pending);
    } else {
        image = render(name, logicalSize, ratio);
    }
    return *m_cache.insert(key, QPixmap::fromImage(std::move(image)));
}

void PictureStore::prefetch(const std::vector<Request> &requests, qreal ratio)
{
    std::vector<Request> missing;
    for (const Request &request : requests) {
        const QString key = keyOf(request.name, request.logicalSize, ratio);
        if (!m_cache.contains(key) && !m_rendering.contains(key))
            missing.push_back(request);
    }
    // One worker renders them in order, biggest first, while the window
    // builds its widgets; the paint waits for whatever is not done yet.
    std::sort(missing.begin(), missing.end(), [](const Request &a, const Request &b) {
        return a.logicalSize.width() * a.logicalSize.height()
            > b.logicalSize.width() * b.logicalSize.height();
    });
    auto promises = std::make_shared<std::vector<std::promise<QImage>>>(missing.size());
    for (size_t i = 0; i < missing.size(); ++i) {
        m_rendering.insert(keyOf(missing[i].name, missing[i].logicalSize, ratio),
            (*promises)[i].get_future().share());
    }
    if (missing.empty())
        return;
    joinFinishedWorkers();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([this, missing, promises, ratio, finished] {
        nameThisThread();
        for (size_t i = 0; i < missing.size() && !m_cancelled; ++i)
            (*promises)[i].set_value(render(missing[i].name, missing[i].logicalSize, ratio));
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
