#include "picturestore.h"

#include "artrenderer.h"
#include "keptrenderings.h"

#include <algorithm>
#include <utility>

#ifdef Q_OS_LINUX
#include <pthread.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zb::desktop {

namespace {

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

} // namespace

PictureStore::PictureStore() = default;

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
    // The windows ask for pictures every second while the game runs, and
    // then the ones out of view for a while go: the close-ups of an action
    // a few seconds after it, while the smoke frames, each out of view for
    // a moment at a time, stay.
    if (now - m_lookedForRested >= std::chrono::seconds(1)) {
        m_lookedForRested = now;
        letGo(rest);
    }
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
    const QByteArray svg = art::source(name);
    // A rendering is named by what it shows, the same on disk wherever
    // it lies: made at build time, or kept by an earlier start.
    const QString fileName = (m_madeAtBuild || m_kept) && !svg.isEmpty()
        ? KeptRenderings::fileNameOf(name, placement, svg)
        : QString();
    if (m_madeAtBuild && !fileName.isEmpty()) {
        if (auto made
            = m_madeAtBuild->read(m_madeAtBuild->fileOf(fileName), placement.pixels.size()))
            return made;
    }
    QString file;
    if (m_kept && !fileName.isEmpty()) {
        file = m_kept->fileOf(fileName);
        if (auto kept = m_kept->read(file, placement.pixels.size()))
            return kept;
    }
    auto rendering = std::make_shared<const Rendering>(art::render(svg, name, placement));
    if (!file.isEmpty())
        m_kept->save(file, *rendering);
    return rendering;
}

void PictureStore::keepOnDisk(const QString &directory)
{
    m_kept = directory.isEmpty() ? nullptr : std::make_unique<const KeptRenderings>(directory);
}

void PictureStore::readMadeAtBuild(const QString &directory)
{
    m_madeAtBuild
        = directory.isEmpty() ? nullptr : std::make_unique<const KeptRenderings>(directory);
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
