#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

struct z_stream_s;

// Of the picture library's own: the tiles of a packed rendering, each a
// zlib stream of its own.
namespace zb::desktop {

// Packs the tiles of one rendering. One compressor serves all the tiles,
// reset between them: setting one up per tile (as qCompress does)
// allocates and clears a quarter of a megabyte of state for each 4 KiB
// tile, which made packing the room at twice the density take longer than
// rendering it. A tile fits in a window of 4 KiB.
class TilePacker {
public:
    TilePacker();
    ~TilePacker();
    TilePacker(const TilePacker &) = delete;
    TilePacker &operator=(const TilePacker &) = delete;

    bool isReady() const { return m_ready; }
    // Appends the packed bytes to `packed`; false if zlib failed.
    bool pack(const QByteArray &raw, QByteArray &packed);

private:
    std::unique_ptr<z_stream_s> m_stream;
    bool m_ready = false;
};

// Unpacks tiles, one stream for all the tiles of a paint.
class TileUnpacker {
public:
    TileUnpacker();
    ~TileUnpacker();
    TileUnpacker(const TileUnpacker &) = delete;
    TileUnpacker &operator=(const TileUnpacker &) = delete;

    // Unpacks a tile into `raw`, which has the tile's size. What pack made
    // unpacks; bytes that are no tile of that size, or memory that failed,
    // leave the tile showing nothing rather than garbage, and the answer
    // is false.
    bool unpack(QByteArrayView packed, QByteArray &raw);

private:
    std::unique_ptr<z_stream_s> m_stream;
    bool m_ready = false;
};

} // namespace zb::desktop
