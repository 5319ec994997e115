#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

/// The program's one clock. Everything that writes a date or a time (the
/// script variables, the report pages, the run's lines, the day written into
/// a posted entry) reads it here, so a test fixes the time in one place.
namespace Clock {

using Source = std::function<QDateTime()>;

/// The current local date and time.
QDateTime now();
/// The current local date.
QDate today();

/// Reads the time from `source` until the object ends, then the clock it
/// replaced again (tests).
class Override
{
public:
    explicit Override(Source source);
    ~Override();

    Override(const Override &) = delete;
    Override &operator=(const Override &) = delete;

private:
    Source m_previous;
};

} // namespace Clock
