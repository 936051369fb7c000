#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <chrono>
#include <memory>
#include <optional>
#include <span>

class QPainter;

namespace zb::desktop {

// One picture rendered for one placement, as the store keeps it. A large
// one (the room, a close-up) is packed: its pixels compressed in small
// square tiles, of which the ones drawn lately in small parts are kept
// unpacked. The room at twice the density takes 3.7 MiB as pixels and about
// 0.2 MiB packed, and a paint unpacks only the tiles it repaints.
class Rendering {
public:
    explicit Rendering(QImage image);
    ~Rendering();
    Rendering(const Rendering &) = delete;
    Rendering &operator=(const Rendering &) = delete;

    QSize size() const;
    bool isPacked() const;
    // Whether every pixel covers what lies under it.
    bool isOpaque() const;
    // Draws the part of the rendering that lies in `part`, in its own
    // pixels, with its top-left corner at the painter's origin, at `now`.
    void draw(QPainter &painter, const QRect &part,
        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;
    // Draws the parts of one paint, which may be many where elements cover
    // the rest: the first paint takes them all from the pixels the worker
    // has already.
    void draw(QPainter &painter, std::span<const QRect> parts,
        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;
    // The whole rendering, for checks and reviews.
    QImage image() const;
    // The smallest rectangle of its pixels outside which this rendering
    // and `other` are the same, empty if they are the same everywhere; or
    // nothing if they cannot be compared without unpacking: when either is
    // packed, or they differ in size or format.
    std::optional<QRect> differenceFrom(const Rendering &other) const;
    // How many tiles are kept unpacked.
    int tilesKeptUnpacked() const;
    // Lets go of the unpacked tiles that no part has drawn for `rest`, or
    // for twice the longest wait between their draws if that is longer (up
    // to a few minutes): those of an action that is over go, while those of
    // a readout that changes once a minute stay. A tile that went is kept
    // again from its second draw. Returns whether any went.
    bool letGoOfRestedTiles(
        std::chrono::steady_clock::time_point now, std::chrono::milliseconds rest) const;

    // The rendering as bytes to keep on disk, with a check sum; empty if it
    // cannot be packed. And back: bytes that are not such a rendering, are
    // damaged, or hold a tile that does not unpack, give none.
    QByteArray saved() const;
    static std::shared_ptr<const Rendering> fromSaved(QByteArrayView bytes);

    // The edge of a tile, in pixels.
    static constexpr int tileSize = 32;
    // The mark that begins a saved rendering, which changes with its form.
    static constexpr QByteArrayView savedMark = "ZBTILES1";

    struct Pixels;

private:
    void drawPart(
        QPainter &painter, const QRect &part, std::chrono::steady_clock::time_point now) const;
    explicit Rendering(std::unique_ptr<Pixels> pixels);
    std::unique_ptr<Pixels> d;
};

} // namespace zb::desktop
