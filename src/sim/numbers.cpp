#include "numbers.h"

#include <QLocale>

namespace zb::sim {

namespace {

QLocale labelLocale()
{
    QLocale locale; // the player's locale, unless a test has set another
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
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

QString counterText(double value)
{
    return labelLocale().toString(value, 'g', QLocale::FloatingPointShortest);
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
