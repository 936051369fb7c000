#include "birthtime.h"

namespace zb::life {

QString birthDateText(QDate date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString birthTimeText(QTime time, const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) {
        const qsizetype minutes = format.indexOf(QLatin1String("mm"));
        if (minutes >= 0) {
            // The seconds follow the minutes with the separator that stands
            // between hours and minutes.
            const QChar before = minutes > 0 ? format.at(minutes - 1) : QChar();
            const QChar separator
                = before.isPunct() || before.isSpace() ? before : QLatin1Char(':');
            format.insert(minutes + 2, separator + QLatin1String("ss"));
        }
    }
    return locale.toString(time, format);
}

} // namespace zb::life
