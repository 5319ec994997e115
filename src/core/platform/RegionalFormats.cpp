#include "RegionalFormats.h"

#include <QLocale>

namespace {

// The locale's long time format names the time zone ("h:mm:ss AP t"); the
// long time form of a desktop clock has none, so the zone letters go, with
// the blanks they leave. Quoted literal text stays as it is.
QString withoutTimeZone(const QString &format)
{
    QString out;
    out.reserve(format.size());
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out += c;
    }
    out = out.simplified();
    return out.isEmpty() ? format : out;
}

} // namespace

namespace RegionalFormats {

const QString &shortDateFormat()
{
    static const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    return format;
}

const QString &longTimeFormat()
{
    static const QString format = withoutTimeZone(QLocale::system().timeFormat(QLocale::LongFormat));
    return format;
}

QString shortDate(const QDate &date)
{
    return QLocale::system().toString(date, shortDateFormat());
}

QString longTime(const QTime &time)
{
    // A run stamps many log lines within one second, and the locale takes
    // thousands of steps to format a time: the text of the last second
    // formatted is kept (unless the format shows parts of a second).
    static const bool showsFractions = longTimeFormat().contains(u'z');
    if (showsFractions || !time.isValid())
        return QLocale::system().toString(time, longTimeFormat());
    thread_local int keptSecond = -1;
    thread_local QString kept;
    const int second = time.msecsSinceStartOfDay() / 1000;
    if (second != keptSecond) {
        kept = QLocale::system().toString(time, longTimeFormat());
        keptSecond = second;
    }
    return kept;
}

} // namespace RegionalFormats
