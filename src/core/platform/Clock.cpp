#include "Clock.h"

namespace {

Clock::Source &source()
{
    static Clock::Source current;
    return current;
}

} // namespace

QDateTime Clock::now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

Clock::Override::Override(Source replacement) : m_previous(std::move(source()))
{
    source() = std::move(replacement);
}

Clock::Override::~Override()
{
    source() = std::move(m_previous);
}
