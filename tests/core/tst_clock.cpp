#include "platform/Clock.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

// The clock keeps the local offset for a while instead of asking the system
// each time: it still tells the local time of the zone, also of zones a
// quarter or a half hour off.
TEST(Clock, TellsTheLocalTimeOfTheZone)
{
    const QByteArray before = qgetenv("TZ");
    for (const char *zone : {"UTC", "Asia/Kathmandu", "America/St_Johns", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        if (!QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(zone)))
            continue;
        qputenv("TZ", zone);
        tzset();
        QDateTime told;
        QDateTime system;
        // A thread of its own: the offset is kept per thread.
        std::thread([&] {
            told = Clock::now();
            system = QDateTime::currentDateTime();
        }).join();
        EXPECT_EQ(told.offsetFromUtc(), system.offsetFromUtc());
        EXPECT_LE(qAbs(told.msecsTo(system)), 1000);
        EXPECT_EQ(told.date(), system.addMSecs(-told.msecsTo(system)).date());
    }
    qputenv("TZ", before);
    tzset();
}
