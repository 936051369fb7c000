#include "numbers.h"

#include <QLocale>

namespace zb::sim {

namespace {

// The player's locale (unless a test has set another), as plain locale
// data without group separators. Kept between calls: asking the system
// locale afresh on every read costs more than the rest of a tick, and the
// status colours read two numbers on every check.
QLocale numbersOf(const QLocale &locale)
{
    QLocale numbers(locale.language(), locale.script(), locale.territory());
    numbers.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return numbers;
}

thread_local int localeGeneration = 0;

const QLocale &labelLocale()
{
    static thread_local QLocale base;
    static thread_local QLocale numbers = numbersOf(base);
    if (const QLocale current; !(current == base)) {
        base = current;
        numbers = numbersOf(current);
        ++localeGeneration;
    }
    return numbers;
}

} // namespace

std::optional<double> readNumber(const QString &text)
{
    bool ok = false;
    const double value = labelLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> NumberReader::read(const QString &text)
{
    labelLocale();
    // A text that was not written since the last read shares its data with
    // the copy kept here.
    if (!text.isSharedWith(m_text) || m_generation != localeGeneration) {
        m_text = text;
        m_generation = localeGeneration;
        m_value = readNumber(text);
    }
    return m_value;
}

QString counterText(double value)
{
    // 'g' would write round numbers such as 100000 as "1e+05".
    return labelLocale().toString(value, 'f', QLocale::FloatingPointShortest);
}

QString sevenDigits(float value)
{
    return labelLocale().toString(static_cast<double>(value), 'g', 7);
}

QString twoDecimals(double value)
{
    QString text = labelLocale().toString(value, 'f', 2);
    // A value that rounds to zero shows as 0.00, not as -0.00.
    if (value < 0 && text.count(QLatin1Char('0')) + 2 == text.size())
        text.remove(0, 1);
    return text;
}

} // namespace zb::sim
