#include "savetext.h"

#include <QIODevice>

#include <charconv>
#include <climits>
#include <cmath>

namespace zb::life::savetext {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// ---- Windows-1252 -----------------------------------------------------------

// The characters of the bytes 80 to 9F. The five bytes Windows-1252 leaves
// unassigned stand for the control characters of the same number, so that
// every byte is one character and comes back as itself.
constexpr char16_t highControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

// The byte of a character, or nothing when Windows-1252 has none.
std::optional<char> windows1252Byte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (highControls[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

// ---- Items ----------------------------------------------------------------

// Where the item that starts at `from` ends: at the next comma or CR LF.
// Gives the position of the terminator and its length, or -1 at the end
// of the text.
std::pair<qsizetype, qsizetype> findItemEnd(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i] == u',')
            return { i, 1 };
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            return { i, 2 };
    }
    return { -1, 0 };
}

// The first item of a file, taken as its characters stream in, with the
// rules of ItemReader. However long the item, only its first `keep`
// characters are held, and reading stops as soon as they are known.
class FirstItem {
public:
    explicit FirstItem(qsizetype keep)
        : m_keep(keep)
    { }

    bool complete() const { return m_state == State::Complete; }

    void take(QStringView chars)
    {
        for (qsizetype i = 0; i < chars.size() && !complete(); ++i)
            take(chars[i]);
    }

    // At the end of the file: the item, or nothing when there was none.
    std::optional<QString> finish()
    {
        if (m_state == State::Blanks)
            return std::nullopt;
        if (m_state == State::Unquoted) {
            if (m_carriageReturn)
                keepUnquoted(u'\r');
            m_state = State::Complete;
        }
        // Trailing blanks go, unless more of the item follows them than is
        // kept.
        if (m_unquoted && !m_moreBeyond) {
            while (!m_item.isEmpty() && isBlank(m_item.back()))
                m_item.chop(1);
        }
        return m_item;
    }

private:
    enum class State { Blanks, Quoted, Unquoted, Complete };

    void take(QChar c)
    {
        switch (m_state) {
        case State::Blanks:
            if (isBlank(c))
                return;
            if (c == u'"') {
                m_state = m_keep > 0 ? State::Quoted : State::Complete;
                return;
            }
            m_state = State::Unquoted;
            m_unquoted = true;
            unquoted(c);
            return;
        case State::Quoted:
            if (c == u'"') {
                m_state = State::Complete;
                return;
            }
            m_item.append(c);
            if (m_item.size() >= m_keep)
                m_state = State::Complete;
            return;
        case State::Unquoted:
            unquoted(c);
            return;
        case State::Complete:
            return;
        }
    }

    // An unquoted item ends at a comma or at CR LF; a CR on its own is part
    // of it.
    void unquoted(QChar c)
    {
        if (m_carriageReturn) {
            m_carriageReturn = false;
            if (c == u'\n') {
                m_state = State::Complete;
                return;
            }
            keepUnquoted(u'\r');
            if (complete())
                return;
        }
        if (c == u',') {
            m_state = State::Complete;
        } else if (c == u'\r') {
            m_carriageReturn = true;
        } else {
            keepUnquoted(c);
        }
    }

    void keepUnquoted(QChar c)
    {
        if (m_item.size() < m_keep) {
            m_item.append(c);
        } else if (!isBlank(c)) {
            // The kept part is the item's beginning, blanks and all.
            m_moreBeyond = true;
            m_state = State::Complete;
        }
    }

    qsizetype m_keep;
    State m_state = State::Blanks;
    QString m_item;
    bool m_unquoted = false;
    bool m_carriageReturn = false;
    bool m_moreBeyond = false;
};

// ---- Numbers --------------------------------------------------------------

// Checks the form of a level item: an optional minus, digits with an
// optional period and fraction, or a period and digits, then an optional
// exponent. Gives the decimal exponent of the leading significant digit
// (saturated), which tells an overflow from an underflow; nothing when the
// form is wrong. All-zero mantissas give INT_MIN.
std::optional<long long> checkNumberForm(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    if (i < n && text[i] == u'-')
        ++i;
    long long leading = LLONG_MIN; // position of the first non-zero digit
    long long integerDigits = 0;
    qsizetype mantissaDigits = 0;
    while (isDigit(i)) {
        if (leading == LLONG_MIN && text[i] != u'0')
            leading = integerDigits;
        ++integerDigits;
        ++mantissaDigits;
        ++i;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        long long fractionDigits = 0;
        while (isDigit(i)) {
            ++fractionDigits;
            if (leading == LLONG_MIN && text[i] != u'0')
                leading = integerDigits + fractionDigits - 1;
            ++mantissaDigits;
            ++i;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negative = text[i++] == u'-';
        if (!isDigit(i))
            return std::nullopt;
        constexpr long long cap = 1'000'000'000;
        while (isDigit(i)) {
            exponent = std::min(cap, exponent * 10 + (text[i].unicode() - u'0'));
            ++i;
        }
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    if (leading == LLONG_MIN)
        return INT_MIN;
    // A digit at position p (counted from the first) stands for
    // 10^(integerDigits - 1 - p + exponent).
    return integerDigits - 1 - leading + exponent;
}

} // namespace

// ---- Windows-1252 -----------------------------------------------------------

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = b >= 0x80 && b < 0xA0 ? QChar(highControls[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray encode(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A pair of surrogates is one character, and none that Windows-1252
        // holds.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        bytes += windows1252Byte(c.unicode()).value_or('?');
    }
    return bytes;
}

// ---- Lines ----------------------------------------------------------------

QByteArray textItemLine(QStringView text)
{
    return '"' + encode(text) + "\"\r\n";
}

QString charactersNotHeld(QStringView text)
{
    QString notHeld;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            length = 2;
        const QStringView character = text.sliced(i, length);
        const bool held
            = length == 1 && text[i] != u'"' && windows1252Byte(text[i].unicode()).has_value();
        if (!held && !notHeld.contains(character))
            notHeld += character;
        i += length - 1;
    }
    return notHeld;
}

std::optional<QByteArray> statusRecord(const QString &hours, const QString &minutes,
    const QString &seconds, float alcohol, float nicotine, float satiety)
{
    QByteArray record;
    for (const QString *text : { &hours, &minutes, &seconds })
        record += textItemLine(*text);
    for (float level : { alcohol, nicotine, satiety }) {
        if (!std::isfinite(level))
            return std::nullopt;
        record += formatLevel(level).toLatin1() + "\r\n";
    }
    return record;
}

// ---- Numbers --------------------------------------------------------------

std::optional<float> convertLevel(QStringView item)
{
    const auto magnitude = checkNumberForm(item);
    if (!magnitude)
        return std::nullopt;
    // The form is plain ASCII now, so the Latin-1 bytes are the text.
    const QByteArray ascii = item.toLatin1();
    float value = 0;
    const auto [end, error] = std::from_chars(
        ascii.constData(), ascii.constData() + ascii.size(), value, std::chars_format::general);
    if (end != ascii.constData() + ascii.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small for a single-precision number rounds to zero; too
        // large is no level at all.
        if (*magnitude >= 0)
            return std::nullopt;
        return ascii.startsWith('-') ? -0.0f : 0.0f;
    }
    if (error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString formatLevel(float value)
{
    // The shortest digits that read back as this very float, never a
    // locale's separator; to_chars picks the exponent form only where it
    // is shorter (1e-07), and convertLevel accepts that form.
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return QString::fromLatin1(digits, result.ptr - digits);
}

// ---- Items ----------------------------------------------------------------

ItemReader::ItemReader(QString text, bool complete)
    : m_text(std::move(text))
    , m_complete(complete)
{ }

std::optional<QString> ItemReader::next()
{
    const qsizetype size = m_text.size();
    while (m_position < size && isBlank(m_text[m_position]))
        ++m_position;
    if (m_position >= size)
        return std::nullopt;

    if (m_text[m_position] == u'"') {
        const qsizetype close = m_text.indexOf(u'"', m_position + 1);
        if (close < 0) {
            if (!m_complete)
                return std::nullopt;
            QString item = m_text.sliced(m_position + 1);
            m_position = size;
            return item;
        }
        QString item = m_text.sliced(m_position + 1, close - m_position - 1);
        const auto [end, length] = findItemEnd(m_text, close + 1);
        m_position = end < 0 ? size : end + length;
        return item;
    }

    auto [end, length] = findItemEnd(m_text, m_position);
    if (end < 0) {
        if (!m_complete)
            return std::nullopt;
        end = size;
    }
    qsizetype last = end;
    while (last > m_position && isBlank(m_text[last - 1]))
        --last;
    QString item = m_text.sliced(m_position, last - m_position);
    m_position = end + length;
    return item;
}

std::optional<QString> readFirstItem(QIODevice &device, qsizetype keep)
{
    FirstItem item(keep);
    while (!item.complete()) {
        const QByteArray bytes = device.read(readLimit);
        if (bytes.isEmpty()) {
            if (!device.atEnd())
                return std::nullopt;
            break;
        }
        item.take(decode(bytes));
    }
    return item.finish();
}

} // namespace zb::life::savetext
