// Arbitrary bytes as a kept rendering: the reader must never crash, never
// take more memory than the bytes promise, and whatever it accepts must
// draw and save again as the same rendering.
#include "desktop/pictures/rendering.h"

#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using zb::desktop::Rendering;

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Large enough for the room at twice the density, small enough that a
// lying header cannot make the fuzzer run out of memory.
constexpr int largestArea = 2048 * 2048;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto rendering = Rendering::fromSaved(bytes);
    if (!rendering || rendering->size().width() * rendering->size().height() > largestArea)
        return 0;
    const QImage image = rendering->image();
    check(image.size() == rendering->size(), "the image has the rendering's size");
    // A part of it draws the same pixels as the whole: the rendering's
    // corner goes to the painter's origin.
    const QRect part(rendering->size().width() / 3, rendering->size().height() / 3,
        rendering->size().width() / 2 + 1, rendering->size().height() / 2 + 1);
    QImage drawn(part.size(), image.format());
    QPainter painter(&drawn);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.translate(-part.topLeft());
    rendering->draw(painter, part);
    painter.end();
    check(drawn == image.copy(part), "a part draws as the whole shows it");
    const auto again = Rendering::fromSaved(rendering->saved());
    check(again && again->image() == image, "a rendering saves as itself");
    return 0;
}
