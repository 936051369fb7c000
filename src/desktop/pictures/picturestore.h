#pragma once

#include "placement.h"
#include "rendering.h"

#include <QHash>
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace zb::desktop {

class KeptRenderings;

// Renders the game's pictures (see artrenderer.h) for the placements the
// windows ask for, and keeps them.
//
// A rendering lives as long as someone holds it, and a while after: the
// windows hold the pictures they show, and the store lets go of the others
// once they have rested (letGo), so that close-ups do not stay for the
// rest of the pet's life while a smoke frame that comes back every few
// seconds is rendered only once.
//
// The game's windows share one store, which lives as long as they do; its
// workers paint text with the application's fonts, so it ends before the
// application object does. A rendering still running then is waited for,
// and the ones not yet begun are dropped.
class PictureStore {
public:
    PictureStore();
    ~PictureStore();
    PictureStore(const PictureStore &) = delete;
    PictureStore &operator=(const PictureStore &) = delete;

    // The picture for its placement, in device pixels (ratio 1). Opaque
    // pictures come without an alpha channel, as the screen takes them.
    std::shared_ptr<const Rendering> picture(const QString &name, const Placement &placement);

    // Drops the renderings that nobody but the store holds and that have
    // not been asked for in the last `rested`, and gives their memory back
    // to the system. The store does so itself as it is asked for pictures,
    // with the rest below.
    void letGo(std::chrono::milliseconds rested);
    static constexpr std::chrono::seconds rest { 5 };

    struct Request {
        QString name;
        QRect logicalBox;
    };
    // Starts rendering pictures on a worker thread, so that a window that
    // is about to be shown finds them ready at its first paint. The
    // workers bear the name workerName.
    void prefetch(const std::vector<Request> &requests, qreal devicePixelRatio);
    static constexpr const char *workerName = "Bildermaler";

    // Keeps the renderings on disk too (KeptRenderings), in a folder of
    // `directory`, which exists and only this user can write. Called
    // before the first picture is asked for; without it, or with an empty
    // directory, nothing is kept on disk.
    void keepOnDisk(const QString &directory);
    // Reads renderings from `directory` too, before those kept on disk and
    // before rendering, and never writes there: the ones made when the game
    // was built, for the densities most screens have, so that even the
    // first start finds them ready. Called before the first picture is
    // asked for.
    void readMadeAtBuild(const QString &directory);

private:
    // The picture for its placement: read from disk, or rendered (and then
    // saved). Safe on any thread.
    std::shared_ptr<const Rendering> make(const QString &name, const Placement &placement) const;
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

    struct Kept {
        std::shared_ptr<const Rendering> rendering;
        std::chrono::steady_clock::time_point asked;
    };
    QHash<Key, Kept> m_cache;
    std::chrono::steady_clock::time_point m_lookedForRested;
    QHash<Key, std::shared_future<std::shared_ptr<const Rendering>>> m_rendering;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> m_workers;
    std::atomic<bool> m_cancelled = false;
    std::unique_ptr<const KeptRenderings> m_kept; // null: nothing kept on disk
    std::unique_ptr<const KeptRenderings> m_madeAtBuild; // null: none
};

} // namespace zb::desktop
