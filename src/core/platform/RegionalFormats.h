#pragma once

#include <QDate>
#include <QString>
#include <QTime>

/// The user's regional date and time forms (the system locale: LC_ALL,
/// LC_TIME, LANG), as templates and report pages show the clock.
namespace RegionalFormats {

/// The date in the short date format ("12/15/26" for en_US).
QString shortDate(const QDate &date);
/// The time in the long time format, with seconds but without a time zone
/// ("4:09:34 AM" for en_US, "04:09:34" for de_DE).
QString longTime(const QTime &time);

/// The format strings behind them (QLocale/QDateTime format syntax).
const QString &shortDateFormat();
const QString &longTimeFormat();

} // namespace RegionalFormats
