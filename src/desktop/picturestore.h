#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

class QSvgRenderer;

namespace zb::desktop {

// Where a picture lands on the screen's pixels. At a fractional device
// pixel ratio a box whose edges lie on logical pixels can start or end in
// the middle of a device pixel; the picture then covers the device pixels
// its box reaches most of, and is drawn for exactly those.
struct Placement {
    // The device pixels the picture covers, counted from the window's
    // top-left device pixel.
    QRect pixels;
    // The picture's own box on the same device pixels, fractional where
    // the ratio puts its edges between them.
    QRectF box;

    static Placement of(const QRect &logicalBox, qreal devicePixelRatio);
};

// Renders the artwork. Every picture is an SVG in the resources under
// ":/art/<name>.svg", rendered for the device pixels it covers. A picture
// is drawn where its box lies to a fraction of a device pixel, and whatever
// its SVG draws around its box fills the device pixels that its box only
// partly covers: the patches show the room around them there, so they
// continue the background at every ratio. A picture that is missing is
// drawn as a plainly marked placeholder.
//
// A rendering lives as long as someone holds its pixmap, and a while
// after: the windows hold the pictures they show, and the store lets go of
// the others once they have rested (letGo), so that close-ups of a few
// megabytes do not stay for the rest of the pet's life while a smoke frame
// that comes back every few seconds is rendered only once.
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

    // The picture for its placement, as device pixels (ratio 1). Opaque
    // pictures come without an alpha channel, as the screen takes them.
    QPixmap picture(const QString &name, const Placement &placement);
    // The same, as an image, for checks and for the review renderings.
    QImage render(const QString &name, const Placement &placement) const;
    static bool exists(const QString &name);

    // Renders an SVG so that its view box fills the placement's box, on an
    // image of the placement's pixels.
    static QImage renderSvg(QSvgRenderer &renderer, const Placement &placement);

    // Drops the renderings that nobody but the store holds and that have
    // not been asked for in the last `rested`, and gives their memory back
    // to the system.
    void letGo(std::chrono::milliseconds rested);

    struct Request {
        QString name;
        QRect logicalBox;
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
    PictureStore();
    ~PictureStore();
    // Joins the workers that have rendered all they were given.
    void joinFinishedWorkers();

    // A rendering is the same when the picture, its pixels and where its
    // box lies on them are.
    struct Key {
        QString name;
        QSize pixels;
        QRectF box; // relative to the pixels' top-left corner
        bool operator==(const Key &) const = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.name, key.pixels.width(), key.pixels.height(), key.box.x(),
                key.box.y(), key.box.width(), key.box.height());
        }
    };
    static Key keyOf(const QString &name, const Placement &placement);

    struct Rendering {
        QPixmap pixmap;
        std::chrono::steady_clock::time_point asked;
    };
    QHash<Key, Rendering> m_cache;
    QHash<Key, std::shared_future<QImage>> m_rendering;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> m_workers;
    std::atomic<bool> m_cancelled = false;
};

} // namespace zb::desktop
