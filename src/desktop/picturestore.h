#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace zb::desktop {

// Renders the artwork. Every picture is an SVG in the resources under
// ":/art/<name>.svg", rendered at the device pixel ratio of the widget
// that shows it and kept for the next paint. A picture that is missing is
// drawn as a plainly marked placeholder of the same size.
//
// The store belongs to the running application: it is made on first use
// and ends when the application object is destroyed, before the fonts and
// the window system go. A rendering still running then is waited for, and
// the ones not yet begun are dropped.
class PictureStore {
public:
    static PictureStore &instance();
    PictureStore(const PictureStore &) = delete;
    PictureStore &operator=(const PictureStore &) = delete;

    // The picture at its logical size in pixels, for a device pixel ratio.
    QPixmap picture(const QString &name, QSize logicalSize, qreal devicePixelRatio);
    // The same, as an image, for checks and for the review renderings.
    QImage render(const QString &name, QSize logicalSize, qreal devicePixelRatio) const;
    static bool exists(const QString &name);

    struct Request {
        QString name;
        QSize logicalSize;
    };
    // Starts rendering pictures on a worker thread, so that a window that
    // is about to be shown finds them ready at its first paint. The
    // workers bear the name workerName.
    void prefetch(const std::vector<Request> &requests, qreal devicePixelRatio);
    static constexpr const char *workerName = "Bildermaler";

    // Ends the store of the running application now, as its destruction
    // does; the next use makes a new one.
    static void release();

private:
    PictureStore() = default;
    ~PictureStore();
    static QString keyOf(const QString &name, QSize logicalSize, qreal devicePixelRatio);
    // Joins the workers that have rendered all they were given.
    void joinFinishedWorkers();

    QHash<QString, QPixmap> m_cache;
    QHash<QString, std::shared_future<QImage>> m_rendering;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> m_workers;
    std::atomic<bool> m_cancelled = false;
};

} // namespace zb::desktop
