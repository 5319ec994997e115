/*
 * Checks how WebAddress turns text into URLs: toUrl takes typed or stored addresses, and
 * fromLocalPath takes a plain file path. Each case compares the fully encoded string, which pins
 * down every character that is or is not escaped.
 */
#include "platform/WebAddress.h"

#include <gtest/gtest.h>

TEST(WebAddress, AddressesBecomeTheUrlsTheBrowserIsGiven)
{
    struct Case
    {
        const char *address;
        const char *url;
    };
    const Case cases[] = {
        {"https://www.example.com/page?a=1", "https://www.example.com/page?a=1"},
        {"  http://www.example.com/  ", "http://www.example.com/"},
        {"www.example.com", "http://www.example.com"},
        {"mailto:info@example.com", "mailto:info@example.com"},
        // The program's own file links: "file:///" and the full path, drive ":" as "|".
        {"file:////home/me/reports/App 1/MainReport.htm", "file:///home/me/reports/App%201/MainReport.htm"},
        {"file:///home/me/reports/MainReport.htm", "file:///home/me/reports/MainReport.htm"},
        {"file:///C|/Sendora/reports/MainReport.htm", "file:///C:/Sendora/reports/MainReport.htm"},
        {"FILE:///C|/x.htm", "file:///C:/x.htm"},
        // A '#' or '%' in a path is part of the name, not a fragment or an escape.
        {"file:////tmp/a#1/100%.htm", "file:///tmp/a%231/100%25.htm"},
        {"/home/me/Sendora.Hlp", "file:///home/me/Sendora.Hlp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url = WebAddress::toUrl(QString::fromUtf8(c.address));
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.url);
    }
    // Text that is empty or only spaces yields an invalid URL.
    EXPECT_FALSE(WebAddress::toUrl(QString()).isValid());
    EXPECT_FALSE(WebAddress::toUrl(QStringLiteral("   ")).isValid());
}

TEST(WebAddress, LocalPagesAreEncodedOnceFromTheirPaths)
{
    // The report folders are named after the application as typed.
    struct Case
    {
        const char *path;
        const char *url;
    };
    // A path is taken literally, so "%20" in a folder name is escaped again to "%2520", and UTF-8
    // bytes outside ASCII become percent escapes.
    const Case cases[] = {
        {"/home/me/reports/Disk Mole/2026-12-15-20-01-02-45/MainReport.htm",
         "file:///home/me/reports/Disk%20Mole/2026-12-15-20-01-02-45/MainReport.htm"},
        {"/home/me/reports/C# Tool/MainReport.htm", "file:///home/me/reports/C%23%20Tool/MainReport.htm"},
        {"/home/me/reports/100% Free/MainReport.htm", "file:///home/me/reports/100%25%20Free/MainReport.htm"},
        {"/home/me/reports/Caf\xC3\xA9 \xC4\x88"
         "evalo/MainReport.htm",
         "file:///home/me/reports/Caf%C3%A9%20%C4%88evalo/MainReport.htm"},
        {"/home/me/reports/Disk%20Mole/MainReport.htm",
         "file:///home/me/reports/Disk%2520Mole/MainReport.htm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        const QUrl url = WebAddress::fromLocalPath(path);
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.toString(QUrl::FullyEncoded).toStdString(), c.url);
        // What the desktop opens is the file itself.
        EXPECT_EQ(url.toLocalFile(), path);
    }
    EXPECT_FALSE(WebAddress::fromLocalPath(QString()).isValid());
}
