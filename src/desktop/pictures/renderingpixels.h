#pragma once

#include "rendering.h"

#include <QCache>

#include <vector>

// Of the picture library's own: what a rendering holds, for the units that
// make, draw and save renderings.
namespace zb::desktop {

// From this size on a rendering is packed: the room and the close-ups at
// every ratio, the patches and icons up to twice the density stay as they
// are.
inline constexpr qsizetype packedFrom = 256 * 1024;

struct Rendering::Pixels {
    Pixels(QSize sizeOfIt, QImage::Format formatOfIt);

    bool isPacked() const { return !tileEnds.empty(); }
    int tileCount() const { return columns * ((size.height() + tileSize - 1) / tileSize); }
    // A tile's pixels within the rendering.
    QRect tileRect(int index) const;
    // The packed bytes of a tile.
    QByteArrayView packedTile(int index) const;
    // Packs the image, of the rendering's size and format, into tiles;
    // false when zlib failed.
    bool pack(const QImage &image);

    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    int pixelBytes = 0;
    QImage pixels; // a small rendering as it is
    int columns = 0;
    // A large one packed, tile after tile row by row, and where each
    // tile's bytes end.
    QByteArray packed;
    std::vector<quint32> tileEnds;

    // A packed one's whole picture as it was rendered or unpacked on the
    // worker, for its first draw alone: the window's first paint then
    // unpacks nothing on the way to the screen. It goes at that draw, or
    // once it has rested if it is never drawn.
    mutable QImage firstSight;
    std::chrono::steady_clock::time_point made = std::chrono::steady_clock::now();

    // The pixels of tiles drawn lately in small parts, with when they were
    // drawn last and the longest wait between two draws since they were
    // kept; and when a small part last drew a tile that is not kept.
    struct UnpackedTile {
        QByteArray pixels;
        std::chrono::steady_clock::time_point drawn;
        std::chrono::steady_clock::duration longestWait;
    };
    mutable QCache<int, UnpackedTile> unpacked;
    mutable std::vector<std::chrono::steady_clock::time_point> lastDrawnInSmallPart;
    // The earliest a kept tile may have rested, for the rest asked for
    // last: a draw only puts a tile's rest off, and a newly kept tile
    // brings this forward.
    mutable std::chrono::steady_clock::time_point nextRestedTile
        = std::chrono::steady_clock::time_point::min();
    mutable std::chrono::milliseconds restAskedFor { -1 };
};

} // namespace zb::desktop
