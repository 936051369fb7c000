#include "numbers.h"

#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace zb::sim {

namespace {

// The decimal separator of the player's locale (unless a test has set
// another). Kept with the locale it came from: comparing the two locales
// costs less than building the separator anew for every number.
const QString &decimalSeparator()
{
    static thread_local QLocale base;
    static thread_local QString separator = base.decimalPoint();
    if (const QLocale current; !(current == base)) {
        base = current;
        separator = current.decimalPoint();
    }
    return separator;
}

// The digits are always 0 to 9, whatever digits the locale has: the
// decays compare the seconds with "19", and the save files hold the clock
// texts in Windows-1252. Only the separator is the locale's.
QString localised(QString cText)
{
    return cText.replace(QLatin1Char('.'), decimalSeparator());
}

// The texts of the last few numbers written in one form, with the
// separator they were written with: the levels change a few times a
// minute, and every second their readouts are written anew.
template <typename Number> class RecentTexts {
public:
    template <typename Write> QString textOf(Number value, Write write)
    {
        if (const QString &separator = decimalSeparator(); separator != m_separator) {
            m_separator = separator;
            m_used = m_next = 0;
        }
        // By their bits: -0 and 0 are written apart.
        const auto bits = std::bit_cast<Bits>(value);
        for (size_t at = 0; at < m_used; ++at) {
            if (m_kept[at].bits == bits)
                return m_kept[at].text;
        }
        Kept &slot = m_kept[m_next];
        slot = { bits, write(value) };
        m_next = (m_next + 1) % m_kept.size();
        m_used = std::min(m_used + 1, m_kept.size());
        return slot.text;
    }

private:
    using Bits = std::conditional_t<sizeof(Number) == 4, quint32, quint64>;
    struct Kept {
        Bits bits = 0;
        QString text;
    };
    std::array<Kept, 4> m_kept;
    size_t m_used = 0, m_next = 0;
    QString m_separator;
};

bool isPlainNumberCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'e' || c == u'E';
}

// A number in the C locale's form, read as QLocale::c() reads one, but
// without a locale: the simulation reads a dozen numbers every second.
// from_chars reads the same forms, but for a plus sign, which it does not
// take and QLocale takes in front of a number without another sign.
std::optional<double> readPlain(std::string_view plain)
{
    const char *from = plain.data();
    const char *end = plain.data() + plain.size();
    if (from != end && *from == '+') {
        ++from;
        if (from != end && (*from == '+' || *from == '-'))
            return std::nullopt;
    }
    double value = 0;
    const auto [stopped, error] = std::from_chars(from, end, value);
    // Out of range either way, too large or too small, is no number.
    if (error != std::errc() || stopped != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> readNumber(const QString &text)
{
    const QString &separator = decimalSeparator();
    const QStringView trimmed = QStringView(text).trimmed();
    QVarLengthArray<char, 32> plain;
    for (qsizetype at = 0; at < trimmed.size();) {
        if (!separator.isEmpty() && trimmed.sliced(at).startsWith(separator)) {
            plain.append('.');
            at += separator.size();
            continue;
        }
        // Digits 0 to 9 only, and no words: "nan" and "inf" are no numbers
        // here. A period where the locale has another separator would be a
        // group separator, or a number from another locale.
        const QChar c = trimmed[at++];
        if (!isPlainNumberCharacter(c))
            return std::nullopt;
        plain.append(char(c.unicode()));
    }
    return readPlain(std::string_view(plain.data(), size_t(plain.size())));
}

QString counterText(double value)
{
    // 'g' would write round numbers such as 100000 as "1e+05".
    return localised(QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest));
}

QString sevenDigits(float value)
{
    static thread_local RecentTexts<float> recent;
    return recent.textOf(value, [](float number) {
        return localised(QLocale::c().toString(static_cast<double>(number), 'g', 7));
    });
}

QString twoDecimals(double value)
{
    static thread_local RecentTexts<double> recent;
    return recent.textOf(value, [](double number) {
        QString text = QLocale::c().toString(number, 'f', 2);
        // A value that rounds to zero shows as 0.00, not as -0.00.
        if (number < 0 && text.count(QLatin1Char('0')) + 2 == text.size())
            text.remove(0, 1);
        return localised(text);
    });
}

} // namespace zb::sim
