#pragma once

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QPainter;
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

// One picture rendered for one placement, as the store keeps it. A large
// one (the room, a close-up) is packed: its pixels compressed in small
// square tiles, of which the ones drawn lately in small parts are kept
// unpacked. The room at twice the density takes 3.7 MiB as pixels and about
// 0.2 MiB packed, and a paint unpacks only the tiles it repaints.
class Rendering {
public:
    explicit Rendering(QImage image);

    QSize size() const { return m_size; }
    bool isPacked() const { return !m_tileEnds.empty(); }
    // Whether every pixel covers what lies under it.
    bool isOpaque() const { return m_format == QImage::Format_RGB32; }
    // Draws the part of the rendering that lies in `part`, in its own
    // pixels, with its top-left corner at the painter's origin, at `now`.
    void draw(QPainter &painter, const QRect &part,
        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;
    // The whole rendering, for checks and reviews.
    QImage image() const;
    // The smallest rectangle of its pixels outside which this rendering
    // and `other` are the same, empty if they are the same everywhere; or
    // nothing if they cannot be compared without unpacking: when either is
    // packed, or they differ in size or format.
    std::optional<QRect> differenceFrom(const Rendering &other) const;
    // How many tiles are kept unpacked.
    int tilesKeptUnpacked() const { return int(m_unpacked.count()); }
    // Lets go of the unpacked tiles that no part has drawn for `rest`, or
    // for twice the longest wait between their draws if that is longer (up
    // to a few minutes): those of an action that is over go, while those of
    // a readout that changes once a minute stay. A tile that went is kept
    // again from its second draw. Returns whether any went.
    bool letGoOfRestedTiles(
        std::chrono::steady_clock::time_point now, std::chrono::milliseconds rest) const;

    // The rendering as bytes to keep on disk, with a check sum; empty if it
    // cannot be packed. And back: bytes that are not such a rendering, or
    // damaged ones, give none.
    QByteArray saved() const;
    static std::shared_ptr<const Rendering> fromSaved(QByteArrayView bytes);

    // The edge of a tile, in pixels.
    static constexpr int tileSize = 32;

private:
    struct Tiles {
        QByteArray packed;
        std::vector<quint32> ends; // empty if packing failed
    };
    Rendering(QSize size, QImage::Format format);
    // Packs an image of the rendering's size and format.
    Tiles packTiles(const QImage &image) const;
    QRect tileRect(int index, int columns) const;

    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    int m_pixelBytes = 0;
    QImage m_pixels; // a small rendering as it is
    int m_columns = 0;
    // A large one packed, tile after tile row by row, and where each
    // tile's bytes end.
    QByteArray m_packed;
    std::vector<quint32> m_tileEnds;
    // The pixels of tiles drawn lately in small parts, with when they were
    // drawn last and the longest wait between two draws since they were
    // kept; and when a small part last drew a tile that is not kept.
    struct UnpackedTile {
        QByteArray pixels;
        std::chrono::steady_clock::time_point drawn;
        std::chrono::steady_clock::duration longestWait;
    };
    mutable QCache<int, UnpackedTile> m_unpacked;
    mutable std::vector<std::chrono::steady_clock::time_point> m_lastDrawnInSmallPart;
    // The earliest a kept tile may have rested, for the rest asked for
    // last: a draw only puts a tile's rest off, and a newly kept tile
    // brings this forward.
    mutable std::chrono::steady_clock::time_point m_nextRestedTile
        = std::chrono::steady_clock::time_point::min();
    mutable std::chrono::milliseconds m_restAskedFor { -1 };
};

// Renders the artwork. Every picture is an SVG in the resources under
// ":/art/<name>.svg", rendered for the device pixels it covers. A picture
// is drawn where its box lies to a fraction of a device pixel, and whatever
// its SVG draws around its box fills the device pixels that its box only
// partly covers: the patches show the room around them there, so they
// continue the background at every ratio. A picture that is missing is
// drawn as a plainly marked placeholder.
//
// A rendering lives as long as someone holds it, and a while after: the
// windows hold the pictures they show, and the store lets go of the others
// once they have rested (letGo), so that close-ups do not stay for the
// rest of the pet's life while a smoke frame that comes back every few
// seconds is rendered only once.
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

    // The picture for its placement, in device pixels (ratio 1). Opaque
    // pictures come without an alpha channel, as the screen takes them.
    std::shared_ptr<const Rendering> picture(const QString &name, const Placement &placement);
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

    // Keeps the renderings on disk too, in a folder of `directory`, so that
    // a later start reads them rather than rendering them again: rendering
    // the room takes longer than the rest of the start. A rendering is
    // found again only for the same picture, placement and artwork, and
    // with the same version of Qt; the folders of other versions are
    // cleared when the first rendering is saved. Called before the first
    // picture is asked for, with a folder that exists and that only this
    // user can write; without it, nothing is kept on disk.
    //
    // The kept renderings are a cache and never a risk: only regular files
    // of a bounded size are read, without following a link or waiting on a
    // pipe, and one that is damaged, of another size than asked for, or
    // whose tiles do not all unpack is rendered afresh.
    void keepOnDisk(const QString &directory);

    // Ends the store of the running application now, as its destruction
    // does; the next use makes a new one.
    static void release();

private:
    PictureStore();
    ~PictureStore();
    // The picture for its placement: read from disk, or rendered (and then
    // saved). Safe on any thread.
    std::shared_ptr<const Rendering> make(const QString &name, const Placement &placement) const;
    // The file of a rendering on disk, or nothing when none is kept.
    QString diskFileOf(
        const QString &name, const Placement &placement, const QByteArray &svg) const;
    void saveToDisk(const QString &file, const Rendering &rendering) const;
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
    QHash<Key, std::shared_future<std::shared_ptr<const Rendering>>> m_rendering;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> m_workers;
    std::atomic<bool> m_cancelled = false;
    QString m_diskFolder; // empty: nothing kept on disk
    mutable std::once_flag m_diskFolderMade;
};

} // namespace zb::desktop
