#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

class QIODevice;

// The text form of the save files, without any disk: Windows-1252 bytes,
// one item a line, every line ended by CR LF, exactly as the game has
// always written them, on every platform.
namespace zb::life::savetext {

// Reading the status file looks at no more than the first this many bytes;
// the name file is read in pieces of this size.
inline constexpr qint64 readLimit = 64 * 1024;

// The six items of the status file as texts: the clock's hours, minutes
// and seconds, then the levels of alcohol, nicotine and satiety.
using StatusItems = std::array<QString, 6>;

// Windows-1252 in both directions. Every byte is one character and comes
// back as itself; a character that Windows-1252 cannot hold is written as
// "?". No platform's codecs are involved, so the bytes are the same
// everywhere.
QString decode(QByteArrayView bytes);
QByteArray encode(QStringView text);

// One line holding a text item: the text in double quotes, unescaped, then
// CR LF.
QByteArray textItemLine(QStringView text);

// The characters of a text that a text item cannot hold, each once, in the
// order they first come: those Windows-1252 lacks, which would be written
// as "?", and the double quote, which would end the item early. Empty when
// the item reads back as the very text.
QString charactersNotHeld(QStringView text);

// The whole status file: the clock texts as text items, the levels as
// number items. Nothing when a level is no finite number.
std::optional<QByteArray> statusRecord(const QString &hours, const QString &minutes,
    const QString &seconds, float alcohol, float nicotine, float satiety);

// A level item as a single-precision number: an optional minus, digits
// with an optional fraction (or a period and digits), an optional
// exponent; the period whatever the locale.
std::optional<float> convertLevel(QStringView item);

// A level as the shortest decimal text that converts back to the very
// same single-precision value, with the period whatever the locale: 2.25,
// 50, 1e-07. Gauge values are always finite.
QString formatLevel(float value);

// Reads the items of a save file one after the other from its decoded
// text. Blanks in front of an item are skipped. An item that begins with a
// double quote is the text up to the next double quote; the rest of its
// line up to the next comma or line end is skipped. Any other item is the
// text up to the next comma or line end, without trailing blanks. A line
// end is CR LF; the comma or line end that ends an item is consumed.
class ItemReader {
public:
    // `complete` says whether the text is the whole file or only its
    // beginning. In a beginning, an item that runs into the end of the text
    // is refused, because where it really ends is unknown.
    explicit ItemReader(QString text, bool complete = true);

    // The next item; nothing when no characters are left.
    std::optional<QString> next();

private:
    QString m_text;
    qsizetype m_position = 0;
    bool m_complete;
};

// The first item of what the device holds, read as it streams in: at most
// `keep` characters of it are kept, and no more of the device is read than
// needed to know them.
std::optional<QString> readFirstItem(QIODevice &device, qsizetype keep);

} // namespace zb::life::savetext
