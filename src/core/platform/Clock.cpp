#include "Clock.h"

#include <QList>

namespace {

// The overrides alive, oldest first: the newest one tells the time. An
// override may end before a newer one (a test's fixture replaced by a fresh
// one), so each removes itself wherever it stands.
QList<const Clock::Override *> &overrides()
{
    static QList<const Clock::Override *> alive;
    return alive;
}

/// The system's local time. Asking for the local time makes the C library
/// look at the time zone file every time; the offset found is kept for the
/// quarter hour of UTC it was found in, as zones change their offset only at
/// quarter hours.
QDateTime systemNow()
{
    constexpr qint64 QuarterMs = 15 * 60 * 1000;
    struct Offset
    {
        qint64 quarter = -1;
        int seconds = 0;
    };
    thread_local Offset kept;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 quarter = ms / QuarterMs;
    if (quarter != kept.quarter) {
        kept.seconds = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
        kept.quarter = quarter;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, kept.seconds);
}

} // namespace

QDateTime Clock::now()
{
    return overrides().isEmpty() ? systemNow() : overrides().last()->read();
}

QDate Clock::today()
{
    return now().date();
}

Clock::Override::Override(Source source) : m_source(std::move(source))
{
    overrides().append(this);
}

Clock::Override::~Override()
{
    overrides().removeOne(this);
}
