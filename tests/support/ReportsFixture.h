/*
 * Builds a data tree in a temporary folder whose data root name needs percent-encoding, with a
 * workspace, an AppContext and a ReportWriter over it, the writer fed by the session's run
 * monitor. A Clock override returns m_now, so at() fixes the moment of every later page and line.
 * bytes() and lines() read a written page back, fixture() loads the expected page with @TMP@
 * filled in, and expectPage() compares the two line by line. runTucows() drives one site through
 * three site pages and then the main report.
 */
#pragma once

#include "TempDataRoot.h"
#include "platform/Clock.h"
#include "platform/FlagStore.h"
#include "reports/ReportWriter.h"
#include "shell/AppContext.h"
#include "store/DataTree.h"
#include "store/Workspace.h"
#include "submission/RunMonitor.h"
#include "submission/SubmissionSession.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

/// A data tree with its pictures under a folder whose name needs percent-encoding, the
/// workspace and context over it, and a report writer on a clock the test sets.
class ReportsTest : public ::testing::Test
{
protected:
    // Decodes as UTF-8, so literals with non-ASCII text such as "Café" keep their characters.
    static QString q(const char *text) { return QString::fromUtf8(text); }

    /// The answer of the site's form: a page with a script that would rename
    /// whatever shows it.
    inline static const QStringList TucowsResponse = {
        q("<html><head><title>Thanks</title></head>"),
        q("<body>"),
        q("<script>parent.document.title = \"PWNED\";</script>"),
        q("<p class=\"note\">Thanks for your submission & welcome, Café!</p>"),
        q("</body></html>"),
    };

    // The data root is a subfolder named "Sendora #1"; its space and '#' need percent-encoding
    // wherever the path becomes a link.
    ReportsTest()
        : m_dataRoot(m_root.path() + q("/Sendora #1")), m_global(m_workspace, m_flags, m_dataRoot),
          m_writer(m_global.tree(), m_workspace, m_global.session().runMonitor)
    {
        m_global.CreateDataDirectories();
        // The name holds '&', '<' and '>', characters that are special in HTML.
        m_workspace.application.name = q("A&B <Tools>");
    }

    // Only the time of day changes and the date stays; at(14, 5, 20) gives 14:05:20.000.
    void at(int hour, int minute, int second, int msec = 0)
    {
        m_now.setTime(QTime(hour, minute, second, msec));
    }
    RunMonitor &monitor() { return m_global.session().runMonitor; }

    // A file that cannot be opened reads as empty, the same as an empty file.
    QByteArray bytes(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The pages end lines with CR LF, so the final CR LF leaves one empty piece, which is dropped:
    // "a\r\nb\r\n" gives {"a", "b"}.
    QStringList lines(const QString &path) const
    {
        QStringList result = QString::fromLatin1(bytes(path)).split(q("\r\n"));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
    // The relative part is appended as it is, with no separator added.
    QString reports(const QString &relative) const { return m_global.tree().reportsDirectory() + relative; }

    /// A fixture page with the temporary directory filled in.
    QStringList fixture(const char *name) const
    {
        QFile file(q(SENDORA_TEST_SUPPORT_DIR "/reports/") + q(name));
        // EXPECT rather than ASSERT, so a missing fixture yields an empty list and the comparison
        // goes on, reporting each line as different.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        QString text = QString::fromLatin1(file.readAll()).replace(q("@TMP@"), m_root.path());
        // Fixtures are split on LF alone, unlike the pages.
        QStringList result = text.split(QLatin1Char('\n'));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    void expectPage(const QString &path, const char *fixtureName) const
    {
        SCOPED_TRACE(fixtureName);
        const QByteArray raw = bytes(path);
        // ASSERT leaves this function at once, so a missing or empty page is not compared further.
        ASSERT_FALSE(raw.isEmpty()) << path.toStdString();
        EXPECT_TRUE(raw.endsWith("\r\n"));
        // The counts are equal only when every LF has a CR before it.
        EXPECT_EQ(raw.count('\n'), raw.count("\r\n")) << "every line ends in CR LF";
        const QStringList actual = lines(path);
        const QStringList expected = fixture(fixtureName);
        // Runs to the longer list; value() gives an empty string past the end, so missing or extra
        // lines show up as mismatches with 1-based numbers.
        for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i)
            EXPECT_EQ(actual.value(i), expected.value(i)) << "line " << i + 1;
    }

    /// One site served by FTP, HTTP and e-mail, with the clock moving on.
    void runTucows()
    {
        at(14, 5, 7, 45);
        m_writer.BeginReport();
        monitor().AddRunLogLine(q("Starting submission of A&B <Tools>"));
        m_writer.setCurrentSite(q("Tucows"));

        at(14, 5, 8);
        m_writer.BeginSitePage(q("FTP"));
        at(14, 5, 20);
        m_writer.AddLogLine(q("220 Welcome"));
        at(14, 5, 21);
        m_writer.AddLogLine(q("226 Transfer complete"));
        m_writer.EndSitePage(q("FTP"), q("Tucows"));

        at(14, 5, 30);
        m_writer.BeginSitePage(q("HTTP"));
        m_writer.AddLogLine(q("[Starting Transfer]"));
        m_writer.AddLogLine(q("Post Data: name=A&B%20<Tools>&ver=1.0"));
        at(14, 5, 31);
        // The form's answer goes into the monitor's transfer buffer while the HTTP page is open.
        for (const QString &line : TucowsResponse)
            monitor().xfer.append(line);
        m_writer.AddLogLine(q("[End Transfer]"));
        m_writer.AddLogLine(q("Completed HTTP Post to: Tucows"));
        monitor().AddRunLogLine(q("Completed HTTP Post to: Tucows"));
        m_writer.EndSitePage(q("HTTP"), q("Tucows"));

        at(14, 5, 40);
        m_writer.BeginSitePage(q("EMAIL"));
        m_writer.AddLogLine(q("Mail sent"));
        m_writer.EndSitePage(q("EMAIL"), q("Tucows"));
        monitor().AddRunLogLine(q("Sent \"New\" e-mail to Tucows"));
        m_writer.countSite(true);
        m_writer.AddSiteResult(q("Tucows"), SiteResult::Succeeded);

        // The main report is written a minute after the start, at 14:06:00.
        at(14, 6, 0);
        m_writer.WriteMainReport();
    }

    // Members are built in this order, and each member in the constructor's list is made from
    // those declared above it.
    TempDataRoot m_root;
    QString m_dataRoot;
    Workspace m_workspace;
    MemoryFlagStore m_flags;
    AppContext m_global;
    ReportWriter m_writer;
    QDateTime m_now{QDate(1999, 3, 4), QTime(14, 5, 7, 45)};
    // The pages' dates and times, and the lines' moments, come from the test.
    Clock::Override m_clock{[this] { return m_now; }};
};
