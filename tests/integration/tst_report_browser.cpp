#include "ReportsFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

const QString Chromium = q("/usr/bin/chromium");

/// The DOM of a local page after Chromium loaded it and ran its scripts.
QString dumpDom(const QString &page)
{
    QTemporaryDir profile;
    QProcess chromium;
    chromium.start(Chromium, {q("--headless"), q("--no-sandbox"), q("--disable-gpu"), q("--disable-quic"),
                              q("--no-first-run"), q("--disable-background-networking"),
                              q("--disable-component-update"), q("--disable-sync"),
                              q("--user-data-dir=") + profile.path(), q("--virtual-time-budget=2000"),
                              q("--dump-dom"), ReportWriter::FileLink(page)});
    if (!chromium.waitForFinished(60000)) {
        chromium.kill();
        chromium.waitForFinished();
        ADD_FAILURE() << "Chromium did not finish";
    }
    return QString::fromUtf8(chromium.readAllStandardOutput());
}

} // namespace

TEST_F(ReportsTest, ABrowserShowsTheResponseWithoutRunningItsScripts)
{
    if (!QFileInfo(Chromium).isExecutable())
        GTEST_SKIP() << "Chromium is not installed";
    runTucows();
    const QString page = m_writer.runFolder() + q("/Tucows _HTTP.htm");
    const QString dom = dumpDom(page);
    ASSERT_TRUE(dom.contains(q("<title>HTTP </title>"))) << dom.toStdString();
    EXPECT_FALSE(dom.contains(q("PWNED</title>")));
    // The response is in the sandboxed frame, as text of its document.
    const QRegularExpression frame(q(R"re(<iframe sandbox="" [^>]*srcdoc="([^"]*)")re"));
    const QRegularExpressionMatch match = frame.match(dom);
    ASSERT_TRUE(match.hasMatch()) << dom.toStdString();
    EXPECT_TRUE(match.captured(1).contains(q("Thanks for your submission &amp; welcome, Café!")));
    EXPECT_TRUE(dom.contains(q("Post Data: name=A&amp;B%20&lt;Tools&gt;&amp;ver=1.0")));

    // The same frame without its sandbox would let the response rename the
    // report: the check above would have seen it.
    const QString unguarded = m_writer.runFolder() + q("/unguarded.htm");
    QFile file(unguarded);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes(page).replace("<iframe sandbox=\"\" ", "<iframe "));
    file.close();
    EXPECT_TRUE(dumpDom(unguarded).contains(q("<title>PWNED</title>")));
}
