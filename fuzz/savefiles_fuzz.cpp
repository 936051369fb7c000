// Arbitrary bytes as a save file: the item reader and the level conversion
// must never crash, and what they give must survive a round trip through
// the writers unchanged.
#include "life/savetext.h"

#include <QBuffer>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace zb::life::savetext;

namespace {

void check(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

std::vector<QString> readItems(const QString &text, bool complete)
{
    ItemReader reader(text, complete);
    std::vector<QString> items;
    while (auto item = reader.next())
        items.push_back(std::move(*item));
    return items;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A converted level written with the number writer converts back to the
// very same float, and the conversion agrees with the C library.
void checkLevel(const QString &item)
{
    const auto value = convertLevel(item);
    if (!value)
        return;
    check(std::isfinite(*value), "a converted level is finite");
    for (QChar c : item)
        check(QStringView(u"0123456789.-+eE").contains(c), "an accepted level is plain decimal");
    const QByteArray ascii = item.toLatin1();
    check(sameBits(std::strtof(ascii.constData(), nullptr), *value)
            || (*value == 0 && std::strtof(ascii.constData(), nullptr) == 0),
        "the conversion rounds like strtof");
    const QString written = formatLevel(*value);
    const auto again = convertLevel(written);
    check(again.has_value(), "a written level converts");
    check(sameBits(*again, *value), "a written level converts to the same float");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = decode(bytes);
    check(text.size() == bytes.size(), "every byte is one character");
    check(encode(text) == bytes, "every byte decodes and encodes back to itself");

    const std::vector<QString> items = readItems(text, true);

    // Written again, text items in quotes; an item that holds a double
    // quote can only have stood unquoted, so it is written unquoted.
    QByteArray rewritten;
    for (const QString &item : items) {
        if (item.contains(u'"'))
            rewritten += encode(item) + "\r\n";
        else
            rewritten += textItemLine(item);
    }
    check(readItems(decode(rewritten), true) == items, "items read back the same");

    // The name reader, which streams the file and keeps only the beginning
    // of the first item, agrees with the reader of whole files.
    for (const qsizetype keep : { qsizetype(0), qsizetype(size > 0 ? data[size - 1] % 8 : 1),
             qsizetype(size / 2), qsizetype(size + 1) }) {
        QByteArray copy = bytes;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        const auto streamed = readFirstItem(device, keep);
        check(streamed.has_value() == !items.empty(), "the name reader finds the first item");
        if (streamed)
            check(*streamed == items.front().left(keep), "the name reader keeps its beginning");
    }

    // Only the beginning of the file gives a beginning of its items.
    if (size > 0) {
        const qsizetype cut = qsizetype(data[0]) * qsizetype(size) / 256;
        const auto some = readItems(text.first(cut), false);
        check(some.size() <= items.size(), "a beginning gives no more items");
        for (std::size_t i = 0; i < some.size(); ++i)
            check(some[i] == items[i], "a beginning gives the same items");
    }

    checkLevel(text);
    for (const QString &item : items)
        checkLevel(item);

    // Any finite float survives the number writer.
    if (size >= sizeof(float)) {
        float value;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value)) {
            const auto again = convertLevel(formatLevel(value));
            check(again && sameBits(*again, value), "a float converts back from its written form");
        }
    }
    return 0;
}
