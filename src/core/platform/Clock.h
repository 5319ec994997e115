#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

/// The program's one clock. Everything that writes a date or a time (the
/// script variables, the report pages, the run's lines, the day written into
/// a posted entry) reads it here, so a test fixes the time in one place.
namespace Clock {

using Source = std::function<QDateTime()>;

/// The current local date and time (as an offset from UTC, the local one).
QDateTime now();
/// The current local date.
QDate today();

/// Reads the time from `source` while the object lives (tests). The newest
/// override alive tells the time; when none is left, the system clock does.
class Override
{
public:
    explicit Override(Source source);
    ~Override();

    Override(const Override &) = delete;
    Override &operator=(const Override &) = delete;

    QDateTime read() const { return m_source(); }

private:
    Source m_source;
};

} // namespace Clock
