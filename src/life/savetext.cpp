#include "savetext.h"

#include <QIODevice>

#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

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

// The grammar of items, taken a character at a time, so that the same
// rules read a whole file and stream the first item of a long one. Of an
// item, only its first `keep` characters are held.
class ItemGrammar {
public:
    explicit ItemGrammar(qsizetype keep = std::numeric_limits<qsizetype>::max())
        : m_keep(keep)
    { }

    // Takes the next character; true when it ended the item, which is then
    // item().
    bool take(QChar c)
    {
        switch (m_state) {
        case State::Blanks:
            if (isBlank(c))
                return false;
            if (c == u'"') {
                m_state = State::Quoted;
                return false;
            }
            m_state = State::Unquoted;
            return unquoted(c);
        case State::Quoted:
            if (c == u'"')
                m_state = State::AfterQuote;
            else if (m_item.size() < m_keep)
                m_item.append(c);
            return false;
        case State::AfterQuote:
            // The rest of the line, up to the next comma or line end, is
            // skipped.
            return ends(c);
        case State::Unquoted:
            return unquoted(c);
        }
        return false;
    }

    // Whether the kept part of the item is known, however it goes on: its
    // closing quote came, or `keep` of its characters and, unquoted, more
    // than blanks beyond them.
    bool known() const
    {
        return m_state == State::AfterQuote || m_moreBeyond
            || (m_state == State::Quoted && m_item.size() >= m_keep);
    }

    // The item that a character ended, or whose kept part is known.
    QString item()
    {
        // Trailing blanks go, unless more of the item follows them than is
        // kept.
        if (m_state == State::Unquoted && !m_moreBeyond) {
            while (!m_item.isEmpty() && isBlank(m_item.back()))
                m_item.chop(1);
        }
        return m_item;
    }

    // The item that the end of the text ends: nothing when only blanks
    // came, and in a text that is only a file's beginning nothing when the
    // item runs into its end, since where it really ends is unknown.
    std::optional<QString> end(bool complete)
    {
        if (m_state == State::Blanks || (!complete && m_state != State::AfterQuote))
            return std::nullopt;
        if (m_state == State::Unquoted && m_carriageReturn) {
            m_carriageReturn = false;
            keepUnquoted(u'\r');
        }
        return item();
    }

private:
    enum class State { Blanks, Quoted, AfterQuote, Unquoted };

    // An item ends at a comma or at CR LF; a CR on its own is part of it.
    bool ends(QChar c)
    {
        if (m_carriageReturn) {
            m_carriageReturn = false;
            if (c == u'\n')
                return true;
            if (m_state == State::Unquoted)
                keepUnquoted(u'\r');
        }
        if (c == u',')
            return true;
        if (c == u'\r')
            m_carriageReturn = true;
        return false;
    }

    bool unquoted(QChar c)
    {
        if (ends(c))
            return true;
        if (!m_carriageReturn)
            keepUnquoted(c);
        return false;
    }

    void keepUnquoted(QChar c)
    {
        if (m_item.size() < m_keep)
            m_item.append(c);
        else if (!isBlank(c))
            m_moreBeyond = true; // the kept part is the beginning, blanks and all
    }

    qsizetype m_keep;
    State m_state = State::Blanks;
    QString m_item;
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
    ItemGrammar item;
    while (m_position < m_text.size()) {
        if (item.take(m_text[m_position++]))
            return item.item();
    }
    return item.end(m_complete);
}

std::optional<QString> readFirstItem(QIODevice &device, qsizetype keep)
{
    ItemGrammar item(keep);
    for (;;) {
        const QByteArray bytes = device.read(readLimit);
        if (bytes.isEmpty())
            return device.atEnd() ? item.end(true) : std::nullopt;
        for (const QChar c : decode(bytes)) {
            if (item.take(c) || item.known())
                return item.item();
        }
    }
}

} // namespace zb::life::savetext
