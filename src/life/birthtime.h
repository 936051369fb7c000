#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace zb::life {

// The date of birth as the birth certificate shows it: the locale's short
// date form.
QString birthDateText(QDate date, const QLocale &locale = QLocale());

// The time of birth: the locale's short time form, with the seconds added
// where that form leaves them out.
QString birthTimeText(QTime time, const QLocale &locale = QLocale());

} // namespace zb::life
