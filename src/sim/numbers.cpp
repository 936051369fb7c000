#include "numbers.h"

#include <QLocale>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <string_view>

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

bool isPlainNumberCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'e' || c == u'E';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number in the C locale's form, as QLocale::c() reads one: a sign, digits
// with a period somewhere among them, and an exponent. Read without a
// locale, as the simulation reads a dozen numbers every second.
std::optional<double> readPlain(std::string_view plain)
{
    size_t at = 0;
    const auto skipDigits = [&plain, &at] {
        const size_t from = at;
        while (at < plain.size() && isDigit(plain[at]))
            ++at;
        return at - from;
    };
    const auto skipSign = [&plain, &at] {
        if (at < plain.size() && (plain[at] == '+' || plain[at] == '-'))
            ++at;
    };
    skipSign();
    size_t digits = skipDigits();
    if (at < plain.size() && plain[at] == '.') {
        ++at;
        digits += skipDigits();
    }
    if (digits == 0)
        return std::nullopt;
    if (at < plain.size() && (plain[at] == 'e' || plain[at] == 'E')) {
        ++at;
        skipSign();
        if (skipDigits() == 0)
            return std::nullopt;
    }
    if (at != plain.size())
        return std::nullopt;
    // from_chars takes no plus sign; what comes after one is checked above.
    const char *from = plain.data() + (plain.front() == '+' ? 1 : 0);
    const char *end = plain.data() + plain.size();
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
    return localised(QLocale::c().toString(static_cast<double>(value), 'g', 7));
}

QString twoDecimals(double value)
{
    QString text = QLocale::c().toString(value, 'f', 2);
    // A value that rounds to zero shows as 0.00, not as -0.00.
    if (value < 0 && text.count(QLatin1Char('0')) + 2 == text.size())
        text.remove(0, 1);
    return localised(text);
}

} // namespace zb::sim
