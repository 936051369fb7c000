#include "numbers.h"

#include <QLocale>

#include <cmath>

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
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e'
        || c == u'E';
}

} // namespace

std::optional<double> readNumber(const QString &text)
{
    const QString &separator = decimalSeparator();
    QString plain = text.trimmed();
    // A period where the locale has another separator would be a group
    // separator, or a number from another locale.
    if (separator != QLatin1String(".") && plain.contains(QLatin1Char('.')))
        return std::nullopt;
    plain.replace(separator, QStringLiteral("."));
    // Digits 0 to 9 only, and no words: "nan" and "inf" are no numbers here.
    for (QChar c : std::as_const(plain)) {
        if (!isPlainNumberCharacter(c))
            return std::nullopt;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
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
