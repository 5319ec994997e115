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

} // namespace

QDateTime Clock::now()
{
    return overrides().isEmpty() ? QDateTime::currentDateTime() : overrides().last()->read();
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
