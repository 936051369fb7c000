#include "tilecodec.h"

#include <zlib.h>

namespace zb::desktop {

TilePacker::TilePacker()
    : m_stream(std::make_unique<z_stream>())
{
    // The fastest level: the artwork's flat colours pack some twenty to one
    // all the same.
    m_ready = deflateInit2(m_stream.get(), 1, Z_DEFLATED, 12, 4, Z_DEFAULT_STRATEGY) == Z_OK;
}

TilePacker::~TilePacker()
{
    if (m_ready)
        deflateEnd(m_stream.get());
}

bool TilePacker::pack(const QByteArray &raw, QByteArray &packed)
{
    z_stream &stream = *m_stream;
    if (deflateReset(&stream) != Z_OK)
        return false;
    const qsizetype start = packed.size();
    packed.resize(start + qsizetype(deflateBound(&stream, uLong(raw.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data() + start);
    stream.avail_out = uInt(packed.size() - start);
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return false;
    packed.resize(packed.size() - qsizetype(stream.avail_out));
    return true;
}

TileUnpacker::TileUnpacker()
    : m_stream(std::make_unique<z_stream>())
{
    m_ready = inflateInit(m_stream.get()) == Z_OK;
    // The tiles' own check values are not computed: a saved rendering has
    // a check sum over all its bytes, and tiles in memory are only ever
    // the process's own. Every tile must still unpack to its exact size.
    if (m_ready)
        inflateValidate(m_stream.get(), 0);
}

TileUnpacker::~TileUnpacker()
{
    if (m_ready)
        inflateEnd(m_stream.get());
}

bool TileUnpacker::unpack(QByteArrayView packed, QByteArray &raw)
{
    z_stream &stream = *m_stream;
    if (m_ready && inflateReset(&stream) == Z_OK) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.data()));
        stream.avail_in = uInt(packed.size());
        stream.next_out = reinterpret_cast<Bytef *>(raw.data());
        stream.avail_out = uInt(raw.size());
        if (inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0
            && stream.avail_in == 0)
            return true;
    }
    raw.fill(0);
    return false;
}

} // namespace zb::desktop
