/*
 * Tests the writing of HTML run reports and the run monitor's line lists. A run starts with
 * BeginReport, which makes the application and run folders. For each site, setCurrentSite,
 * BeginSitePage, AddLogLine and EndSitePage write the site page and add a link to FinalSubsList.
 * WriteMainReport then writes the log page and after it the main page. The tests compare pages
 * line by line or against fixture files, covering folder names from RunStamp, escaping to
 * pure-ASCII HTML, file-address links, name matching without regard to letter case, file errors,
 * picture installation, site results and per-line time stamps; a parameterised suite pairs the
 * steps of a run with the checks on its report.
 */
#include "ReportsFixture.h"
#include "platform/FileError.h"
#include "reports/ReportImages.h"
#include "store/DataTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Decodes as UTF-8 so the non-ASCII cases below keep their characters.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(RunStamp, PartsAfterTheYearBelowTenGetOneLeadingZero)
{
    const struct
    {
        QDateTime moment;
        const char *stamp;
    } cases[] = {
        {{QDate(1999, 3, 4), QTime(14, 5, 7, 45)}, "1999-03-04-14-05-07-45"},
        {{QDate(1999, 3, 4), QTime(14, 5, 7, 5)}, "1999-03-04-14-05-07-05"},
        {{QDate(1999, 3, 4), QTime(14, 5, 7, 450)}, "1999-03-04-14-05-07-450"},
        {{QDate(2026, 1, 1), QTime(0, 0, 0, 0)}, "2026-01-01-00-00-00-00"},
        {{QDate(2026, 12, 31), QTime(23, 59, 59, 999)}, "2026-12-31-23-59-59-999"},
        {{QDate(2010, 10, 10), QTime(10, 10, 10, 10)}, "2010-10-10-10-10-10-10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stamp);
        // Parts after the year take at least two digits, and milliseconds are not padded to three.
        // For example, 45 ms gives "45", 5 gives "05", 450 gives "450" and 0 gives "00".
        EXPECT_EQ(ReportWriter::RunStamp(c.moment), q(c.stamp));
    }
}

TEST_F(ReportsTest, AWholeRunWritesThePagesLineForLine)
{
    ASSERT_TRUE(QRegularExpression(q("^[A-Za-z0-9/_.-]+$")).match(m_root.path()).hasMatch())
        << "the fixtures spell the rest of the path percent-encoded";
    runTucows();

    // The application folder keeps the name's "&" and "<>" as typed, and the run folder is the
    // stamp of the fixture's moment, 1999-03-04 14:05:07.045.
    const QString run = reports(q("A&B <Tools>/1999-03-04-14-05-07-45"));
    EXPECT_EQ(m_writer.runFolder(), run);
    EXPECT_EQ(m_writer.mainPagePath(), run + q("/MainReport.htm"));
    expectPage(run + q("/MainReport.htm"), "run-main-page.htm");
    expectPage(run + q("/Tucows _HTTP.htm"), "run-http-page-with-script-in-response.htm");
    expectPage(run + q("/LogReport.htm"), "run-log-page.htm");

    // Site pages are named from site and kind as "<site> _<kind>.htm", beside the log and main
    // pages.
    EXPECT_EQ(QDir(run).entryList(QDir::Files, QDir::Name),
              QStringList({q("LogReport.htm"), q("MainReport.htm"), q("Tucows _EMAIL.htm"),
                           q("Tucows _FTP.htm"), q("Tucows _HTTP.htm")}));
    QStringList labels;
    for (const ReportWriter::SiteResponse &entry : m_writer.FinalSubsList())
        labels.append(entry.label);
    // Each label joins the site and the kind with a space.
    EXPECT_EQ(labels, QStringList({q("Tucows FTP"), q("Tucows HTTP"), q("Tucows EMAIL")}));

    // The FTP lines carry the times at which they were written, the header the
    // time the page began; only the HTTP page holds the response.
    const QStringList ftp = lines(run + q("/Tucows _FTP.htm"));
    // Index 8 of a site page is its header. Log lines begin at index 27 and are followed by a line
    // holding a single space.
    EXPECT_EQ(ftp.at(8),
              q(R"(    <td width="577" bgcolor="#000080" colspan="2"><p align="right"><font face="Arial" )"
                R"(color="#FFFFFF"><strong>TucowsFTP Log:</strong></font></td>)"));
    EXPECT_TRUE(ftp.at(16).contains(q(">2:05:08 PM<")));
    EXPECT_EQ(
        ftp.mid(27, 3),
        QStringList(
            {q(R"(<p><small><font face="Arial">[2:05:20 PM] - 220 Welcome</font></small></p>)"),
             q(R"(<p><small><font face="Arial">[2:05:21 PM] - 226 Transfer complete</font></small></p>)"),
             q(" ")}));
    // The EMAIL page holds no frame for the response.
    EXPECT_FALSE(bytes(run + q("/Tucows _EMAIL.htm")).contains("iframe"));
}

namespace {

// Declared ahead because EdgeCase's functions take this fixture by reference before it is defined.
class ReportEdgeCase;

/// One edge case of a run: what the run does, and what its report shows.
struct EdgeCase
{
    // Must stay letters and digits only, because it becomes the test's name.
    const char *name;
    std::function<void(ReportEdgeCase &)> steps;
    std::function<void(ReportEdgeCase &)> check;
};

// Subclasses the report fixture and makes its protected helpers public, so the free lambdas in the
// table can drive the run and inspect it.
class ReportEdgeCase : public ReportsTest, public ::testing::WithParamInterface<EdgeCase>
{
public:
    ReportWriter &writer() { return m_writer; }
    // at() keeps the fixture's date, as the "15-00-00-05" stamp below shows, while this sets the
    // whole moment, so a run can cross midnight.
    void moveTo(const QDate &date, int hour, int minute, int second, int msec = 0)
    {
        m_now = QDateTime(date, QTime(hour, minute, second, msec));
    }
    using ReportsTest::at;
    using ReportsTest::bytes;
    using ReportsTest::lines;
    using ReportsTest::monitor;
    using ReportsTest::reports;
    // Reading as Latin-1 is exact, because the pages hold only ASCII.
    QString main() const { return QString::fromLatin1(bytes(m_writer.mainPagePath())); }
    /// The lines of the main page from "Site Responses:" on.
    QStringList siteResponses() const
    {
        // If no line holds the heading, the search stops at the end and the returned list is
        // empty.
        const QStringList all = lines(m_writer.mainPagePath());
        const auto from = std::find_if(
            all.begin(), all.end(), [](const QString &line) { return line.contains(q("Site Responses:")); });
        return QStringList(from, all.end());
    }
    /// One page of one line for a site.
    void page(const QString &site, const QString &kind)
    {
        // Each call writes one page whose single log line names the site.
        m_writer.setCurrentSite(site);
        m_writer.BeginSitePage(kind);
        m_writer.AddLogLine(q("line of ") + site);
        m_writer.EndSitePage(kind, site);
    }
};

// Each entry becomes one test; its steps and its check run on the same fixture instance.
const EdgeCase EdgeCases[] = {
    {"TwoRunsOfOneApplicationLieSideBySide",
     [](ReportEdgeCase &c) {
         c.writer().BeginReport();
         c.writer().WriteMainReport();
         // The second run begins at 15:00:00.005, so its folder stamp ends "-15-00-00-05" and the
         // two runs lie side by side.
         c.at(15, 0, 0, 5);
         c.writer().BeginReport();
         c.writer().WriteMainReport();
     },
     [](ReportEdgeCase &c) {
         EXPECT_EQ(QDir(c.reports(q("A&B <Tools>"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                   QStringList({q("1999-03-04-14-05-07-45"), q("1999-03-04-15-00-00-05")}));
         EXPECT_TRUE(QFileInfo::exists(c.reports(q("A&B <Tools>/1999-03-04-14-05-07-45/MainReport.htm"))));
         EXPECT_TRUE(QFileInfo::exists(c.reports(q("A&B <Tools>/1999-03-04-15-00-00-05/MainReport.htm"))));
     }},
    {"RunsStartedInOneMillisecondTakeTheNextFreeName",
     [](ReportEdgeCase &c) {
         // The clock does not move, so all three runs share one stamp, and the second and third
         // runs take the suffixes "-2" and "-3".
         for (int run = 0; run < 3; ++run) {
             c.writer().BeginReport();
             c.page(q("Site") + QString::number(run), q("HTTP"));
             c.writer().WriteMainReport();
         }
     },
     [](ReportEdgeCase &c) {
         const QString app = c.reports(q("A&B <Tools>/"));
         EXPECT_EQ(QDir(app).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
                   QStringList({q("1999-03-04-14-05-07-45"), q("1999-03-04-14-05-07-45-2"),
                                q("1999-03-04-14-05-07-45-3")}));
         // Each run kept its own pages.
         EXPECT_TRUE(QFileInfo::exists(app + q("1999-03-04-14-05-07-45/Site0 _HTTP.htm")));
         EXPECT_TRUE(QFileInfo::exists(app + q("1999-03-04-14-05-07-45-2/Site1 _HTTP.htm")));
         // Site0's page exists only in the first run's folder.
         EXPECT_FALSE(QFileInfo::exists(app + q("1999-03-04-14-05-07-45-2/Site0 _HTTP.htm")));
         // After the loop, the writer points at the last run's folder.
         EXPECT_EQ(c.writer().runFolder(), app + q("1999-03-04-14-05-07-45-3"));
     }},
    {"CancelledRunShowsTheCountsAndPagesReachedSoFar",
     [](ReportEdgeCase &c) {
         c.writer().BeginReport();
         c.page(q("Alpha"), q("HTTP"));
         // countSite feeds the successful and failed counts on the main page, one of each here.
         c.writer().countSite(true);
         c.page(q("Beta"), q("FTP"));
         c.writer().countSite(false);
         // A line added to the monitor's run log appears on the log page, with its time in
         // brackets.
         c.monitor().AddRunLogLine(q("Submission Cancelled"));
         c.writer().WriteMainReport();
     },
     [](ReportEdgeCase &c) {
         const QString main = c.main();
         EXPECT_TRUE(
             main.contains(q("<small># of Successful Submissions</small></font></td>\r\n"
                             R"(    <td width="243"><small><font face="Arial">1</font></small></td>)")));
         EXPECT_TRUE(
             main.contains(q("<small># of Failed Submissions</small></font></td>\r\n"
                             R"(    <td width="243"><small><font face="Arial">1</font></small></td>)")));
         const QString responses = c.siteResponses().join(QLatin1Char('\n'));
         EXPECT_EQ(responses.count(q("<li>")), 2);
         // Site responses are listed in the order their pages were written.
         EXPECT_LT(responses.indexOf(q("<small>Alpha HTTP</small>")),
                   responses.indexOf(q("<small>Beta FTP</small>")));
         EXPECT_TRUE(c.bytes(c.writer().logPagePath()).contains("] - Submission Cancelled</font>"));
     }},
    {"RunWithoutPagesHasAnEmptySiteResponsesSection",
     [](ReportEdgeCase &c) {
         c.writer().BeginReport();
         c.writer().WriteMainReport();
     },
     [](ReportEdgeCase &c) {
         const QStringList responses = c.siteResponses();
         ASSERT_FALSE(responses.isEmpty());
         // With no pages, the heading row closes at once and the E-Mail Note row follows it.
         EXPECT_EQ(responses.at(1), q("  </tr>"));
         EXPECT_EQ(responses.at(2), q("  <tr>"));
         EXPECT_EQ(responses.at(3), q(R"(    <td width="154"></td>)"));
         EXPECT_TRUE(responses.at(4).contains(q("*E-Mail Note: ")));
         EXPECT_EQ(c.main().count(q("<li>")), 1) << "only the link to the log page";
     }},
    {"DateRowKeepsTheDayTheRunBeganPastMidnight",
     [](ReportEdgeCase &c) {
         // The run begins one second before midnight and is written five seconds after it.
         c.moveTo(QDate(1999, 12, 31), 23, 59, 59);
         c.writer().BeginReport();
         c.moveTo(QDate(2000, 1, 1), 0, 0, 5);
         c.writer().WriteMainReport();
     },
     [](ReportEdgeCase &c) {
         const QString main = c.main();
         // The date row shows the day the run began, and the begin and end times fall on either
         // side of midnight.
         EXPECT_TRUE(
             main.contains(q(R"(<td width="243"><small><font face="Arial">12/31/99</font></small></td>)")));
         EXPECT_TRUE(main.contains(q(R"(    <td width="243"><small><font face="Arial">11:59:59 PM</font>)")));
         EXPECT_TRUE(
             main.contains(q(R"(     <td width="243"><small><font face="Arial">12:00:05 AM</font>)")));
         // The log page's header is dated when it is written.
         EXPECT_TRUE(c.bytes(c.writer().logPagePath()).contains(R"(<font face="Arial">1/1/00</font>)"));
         // The folder stamp comes from the moment the run began; zero milliseconds give "00".
         EXPECT_TRUE(c.writer().runFolder().endsWith(q("/1999-12-31-23-59-59-00")));
     }},
    {"OnlyTheKindHttpInCapitalsEndsWithTheResponse",
     [](ReportEdgeCase &c) {
         // The response is set before the run, so either page could take it.
         c.monitor().xfer.append(q("<p>answer</p>"));
         c.writer().BeginReport();
         c.page(q("Tucows"), q("http"));
         c.page(q("Other"), q("HTTP"));
     },
     [](ReportEdgeCase &c) {
         const QString run = c.writer().runFolder();
         // Only the exact kind "HTTP" embeds the response, so "http" counts as a different kind
         // here.
         EXPECT_FALSE(c.bytes(run + q("/Tucows _http.htm")).contains("answer"));
         EXPECT_TRUE(
             c.bytes(run + q("/Other _HTTP.htm")).contains("srcdoc=\"&lt;p&gt;answer&lt;/p&gt;\"></iframe>"));
         ASSERT_EQ(c.writer().FinalSubsList().size(), 2);
         // The label shows the kind in capitals, while the file name keeps "http" as it was given.
         EXPECT_EQ(c.writer().FinalSubsList().at(0).label, q("Tucows HTTP"));
     }},
    {"AnEmptyResponseAddsNoFrame",
     [](ReportEdgeCase &c) {
         c.writer().BeginReport();
         c.page(q("Tucows"), q("HTTP"));
     },
     [](ReportEdgeCase &c) {
         const QStringList page = c.lines(c.writer().runFolder() + q("/Tucows _HTTP.htm"));
         // Without a response, the page has 32 lines: its one log line at index 27, then the
         // closing space line at once, with no frame between them.
         ASSERT_EQ(page.size(), 32);
         EXPECT_TRUE(page.at(27).endsWith(q("] - line of Tucows</font></small></p>")));
         EXPECT_EQ(page.at(28), q(" "));
     }},
};

std::string edgeCaseName(const ::testing::TestParamInfo<EdgeCase> &info)
{
    // Gives each instantiation the table entry's name instead of a number.
    return info.param.name;
}

} // namespace

TEST_P(ReportEdgeCase, ReportShowsIt)
{
    // Runs the steps and then the check on the same fixture.
    GetParam().steps(*this);
    GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportEdgeCase, ::testing::ValuesIn(EdgeCases), edgeCaseName);

TEST_F(ReportsTest, NamesAndLinesAreEscapedAndPagesStayAscii)
{
    const struct
    {
        // The name as typed, and how every page must spell it.
        const char *typed;
        const char *shown;
    } cases[] = {
        {"A&B <Tools>", "A&amp;B &lt;Tools&gt;"},
        {"Say \"hi\"", "Say &quot;hi&quot;"},
        {"Café ™ €", "Caf&#233; &#8482; &#8364;"},
        {"Clef 𝄞", "Clef &#119070;"},
        {"</font></td><script>alert(1)", "&lt;/font&gt;&lt;/td&gt;&lt;script&gt;alert(1)"},
        {"&", "&amp;"},
        {"\"Naïve\" <b>", "&quot;Na&#239;ve&quot; &lt;b&gt;"},
        {"ß𝄞&𝄞é", "&#223;&#119070;&amp;&#119070;&#233;"},
    };
    // Markup characters become named entities, and every other non-ASCII character becomes a
    // decimal reference by code point. A character outside the basic plane, such as the clef,
    // becomes a single reference, 119070, not two.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case names the application differently, so each case gets its own application
        // folder.
        m_workspace.application.name = q(c.typed);
        m_writer.BeginReport();
        EXPECT_TRUE(QFileInfo(m_writer.applicationFolder()).isDir());
        // Cleared so the log page holds only this case's line.
        monitor().log.clear();
        monitor().AddRunLogLine(q(c.typed));
        m_writer.setCurrentSite(q("Site"));
        m_writer.BeginSitePage(q("EMAIL"));
        m_writer.AddLogLine(q(c.typed));
        // The slash is removed from the site name because the name becomes part of a page's file
        // name.
        m_writer.EndSitePage(q("EMAIL"), q(c.typed).remove(QLatin1Char('/')));
        m_writer.WriteMainReport();

        const QString shown = q(c.shown);
        const QStringList log = lines(m_writer.logPagePath());
        // The escaped name must appear in the log page's title at index 2, its header at 8, its
        // application cell at 20 and its first log line at 27.
        EXPECT_EQ(log.at(2), q("<title>") + shown + q(" Log File </title>"));
        EXPECT_TRUE(log.at(8).endsWith(q("<strong>") + shown + q(" Log:</strong></font></td>")));
        EXPECT_EQ(log.at(20),
                  q(R"(    <td width="290"><small><font face="Arial">)") + shown + q("</font></small></td>"));
        EXPECT_EQ(log.at(27),
                  q(R"(<p><small><font face="Arial">[2:05:07 PM] - )") + shown + q("</font></small></p>"));
        // Site links are file URLs, turned back into paths so the page can be read.
        const QString site = m_writer.FinalSubsList().constFirst().link;
        EXPECT_TRUE(
            lines(QUrl(site).toLocalFile()).at(27).endsWith(q("] - ") + shown + q("</font></small></p>")));
        for (const QString &page :
             {m_writer.logPagePath(), m_writer.mainPagePath(), QUrl(site).toLocalFile()}) {
            const QByteArray raw = bytes(page);
            EXPECT_FALSE(raw.isEmpty());
            // Every byte is below 0x80, so the pages are pure ASCII.
            EXPECT_TRUE(std::all_of(raw.begin(), raw.end(), [](char b) { return (b & 0x80) == 0; }))
                << page.toStdString();
            EXPECT_FALSE(raw.contains("<script")) << page.toStdString();
        }
        // Moves the clock on by one millisecond so each case starts its run at a new moment.
        m_now = m_now.addMSecs(1);
    }
}

TEST_F(ReportsTest, LinksArePercentEncodedFileAddressesOfTheRealFiles)
{
    const struct
    {
        const char *application;
        const char *site;
    } cases[] = {
        {"My Tool", "Tucows"},
        {"100% #1 ?", "Soft & Co"},
        {"Ünïcödé ½", "Sïte 𝄞"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.application);
        m_workspace.application.name = q(c.application);
        m_writer.BeginReport();
        m_writer.setCurrentSite(q(c.site));
        m_writer.BeginSitePage(q("FTP"));
        m_writer.EndSitePage(q("FTP"), q(c.site));
        m_writer.WriteMainReport();

        const QString main = QString::fromLatin1(bytes(m_writer.mainPagePath()));
        // Collects every address held in an href, src or background attribute of the main page.
        const QRegularExpression address(q(R"re((?:href|src|background)="([^"]*)")re"));
        QStringList targets;
        for (auto it = address.globalMatch(main); it.hasNext();) {
            // Attribute values are HTML-escaped, so "&amp;" is undone before the text is parsed as
            // a URL.
            const QString link = it.next().captured(1).replace(q("&amp;"), q("&"));
            const QUrl url(link, QUrl::StrictMode);
            ASSERT_TRUE(url.isValid()) << link.toStdString();
            // Addresses are absolute file URLs with spaces, "#" and "|" percent-encoded, so "100%
            // #1 ?" still leads to the real folder.
            EXPECT_TRUE(link.startsWith(q("file:///")));
            EXPECT_FALSE(link.contains(QLatin1Char(' ')) || link.contains(QLatin1Char('#')) ||
                         link.contains(QLatin1Char('|')))
                << link.toStdString();
            EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile()) << link.toStdString();
            targets.append(QFileInfo(url.toLocalFile()).fileName());
        }
        // The background, the logo, the log page and the one site page, in the order they appear
        // on the page.
        EXPECT_EQ(targets, QStringList({q("back.jpg"), q("snsr.jpg"), q("LogReport.htm"),
                                        q(c.site) + q(" _FTP.htm")}));
        m_now = m_now.addSecs(1);
    }
}

TEST_F(ReportsTest, TheApplicationFolderIsFoundWithoutRegardToLetterCase)
{
    // An application folder already exists, named in other letter case.
    QDir().mkpath(reports(q("a&b <TOOLS>")));
    m_writer.BeginReport();
    // BeginReport reuses that folder instead of making a second one.
    EXPECT_EQ(m_writer.applicationFolder(), reports(q("a&b <TOOLS>")));
    EXPECT_EQ(QDir(m_global.tree().reportsDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{q("a&b <TOOLS>")});
}

// Names in the data tree match without regard to letter case: the pages of
// two sites whose names differ only so are one page, under the first name,
// holding the later site's lines, and both results link to it.
TEST_F(ReportsTest, SitePagesWhoseNamesDifferOnlyInCaseAreOnePage)
{
    m_writer.BeginReport();
    for (const QString &site : {q("Tucows"), q("TUCOWS")}) {
        m_writer.setCurrentSite(site);
        m_writer.BeginSitePage(q("FTP"));
        m_writer.AddLogLine(q("line of ") + site);
        m_writer.EndSitePage(q("FTP"), site);
    }
    const QStringList pages = QDir(m_writer.runFolder()).entryList({q("*.htm")}, QDir::Files);
    EXPECT_EQ(pages, QStringList{q("Tucows _FTP.htm")});
    QFile page(m_writer.runFolder() + q("/Tucows _FTP.htm"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    EXPECT_TRUE(bytes.contains("line of TUCOWS"));
    EXPECT_FALSE(bytes.contains("line of Tucows"));
    ASSERT_EQ(m_writer.FinalSubsList().size(), 2);
    EXPECT_EQ(m_writer.FinalSubsList().at(0).link, m_writer.FinalSubsList().at(1).link);
}

TEST_F(ReportsTest, APageThatCannotBeSavedRaisesTheFileError)
{
    // The reports directory is a file: no folder can be made in it.
    QDir(m_global.tree().reportsDirectory()).removeRecursively();
    m_root.writeBytes(q("Sendora #1/reports"), "not a folder");
    // Making the folders fails without an error at the start; the error appears only when a page
    // is written.
    ASSERT_NO_THROW(m_writer.BeginReport());
    m_writer.setCurrentSite(q("Tucows"));
    m_writer.BeginSitePage(q("HTTP"));
    const QString page = m_writer.runFolder() + q("/Tucows _HTTP.htm");
    try {
        m_writer.EndSitePage(q("HTTP"), q("Tucows"));
        FAIL() << "no error";
    } catch (const FileError &error) {
        // The message names the full path of the page that could not be created.
        EXPECT_EQ(error.message(), q("Cannot create file ") + page);
    }
    // A page that failed to save adds no link.
    EXPECT_TRUE(m_writer.FinalSubsList().isEmpty());
    // The log page is written first, so its name is in the message.
    try {
        m_writer.WriteMainReport();
        FAIL() << "no error";
    } catch (const FileError &error) {
        EXPECT_EQ(error.message(), q("Cannot create file ") + m_writer.logPagePath());
    }
}

TEST_F(ReportsTest, PicturesAreInstalledWhenMissingAndTheUsersOwnAreKept)
{
    const QString images = m_global.tree().imagesDirectory();
    for (const QString &name : {ReportImages::logo(), ReportImages::background()}) {
        QFile builtIn(ReportImages::builtIn(name));
        ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray picture = builtIn.readAll();
        EXPECT_TRUE(picture.startsWith("\xFF\xD8\xFF")) << "a JPEG";
        // Both built-in pictures are small, each under 8 KiB.
        EXPECT_LT(picture.size(), 8 * 1024);
    }

    // The user's own logo (named in other letter case) stays and is the one the pages show.
    QDir(images).removeRecursively();
    m_root.writeBytes(q("Sendora #1/images/SNSR.JPG"), "the user's logo");
    // A fresh context's StartUp installs the pictures. The user's file, the logo named in other
    // letter case, counts as present, so only back.jpg is added.
    Workspace workspace;
    AppContext global(workspace, m_flags, m_dataRoot);
    ASSERT_TRUE(global.StartUp());
    EXPECT_EQ(QDir(images).entryList(QDir::Files, QDir::Name), QStringList({q("SNSR.JPG"), q("back.jpg")}));
    // The user's bytes are left as they were.
    EXPECT_EQ(bytes(images + q("SNSR.JPG")), QByteArray("the user's logo"));
    QFile builtInBack(ReportImages::builtIn(ReportImages::background()));
    ASSERT_TRUE(builtInBack.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes(images + q("back.jpg")), builtInBack.readAll());

    m_writer.BeginReport();
    m_writer.WriteMainReport();
    // Pages point at the user's file under its own name.
    EXPECT_TRUE(bytes(m_writer.mainPagePath()).contains("images/SNSR.JPG\" alt=\".jpg\""));

    // A directory that cannot take the pictures is no reason to fail.
    QDir(images).removeRecursively();
    m_root.writeBytes(q("Sendora #1/images"), "not a folder");
    // install accepts a file standing where the folder should be, without throwing.
    EXPECT_NO_THROW(ReportImages::install(images));
}

TEST_F(ReportsTest, TheMainPageListsEverySiteWithItsResultAndItsPages)
{
    m_writer.BeginReport();
    const auto page = [this](const QString &site, const QString &kind) {
        m_writer.setCurrentSite(site);
        m_writer.BeginSitePage(kind);
        m_writer.EndSitePage(kind, site);
    };
    page(q("Alpha"), q("FTP"));
    page(q("Alpha"), q("HTTP"));
    // AddSiteResult records one result per site, in call order, for the Site Results section.
    m_writer.AddSiteResult(q("Alpha"), SiteResult::Succeeded);
    page(q("Beta & Co"), q("HTTP"));
    m_writer.AddSiteResult(q("Beta & Co"), SiteResult::Failed);
    page(q("Gamma"), q("FTP"));
    m_writer.AddSiteResult(q("Gamma"), SiteResult::Skipped);
    m_writer.AddSiteResult(q("Delta"), SiteResult::NotAttempted);
    // countSite drives only the design's success and failure counts. The figures below come from
    // the four AddSiteResult calls, one of each result.
    m_writer.countSite(true);
    m_writer.countSite(false);
    m_writer.countSite(false);
    m_writer.WriteMainReport();

    const RunFigures figures = m_writer.figures();
    EXPECT_EQ(figures, (RunFigures{1, 1, 1, 1}));
    EXPECT_EQ(figures.text(), q("1 succeeded, 1 failed, 1 skipped, 1 not attempted"));

    const QStringList main = lines(m_writer.mainPagePath());
    // Returns the index of the first line holding the text, or the line count if no line does.
    const auto at = [&main](const QString &text) {
        return std::find_if(main.begin(), main.end(), [&](const QString &l) { return l.contains(text); }) -
               main.begin();
    };
    // Beyond the design's counts, before the log's link.
    const qsizetype heading = at(q("<strong>Site Results:</strong>"));
    EXPECT_LT(at(q("# of Failed Submissions")), heading);
    EXPECT_LT(heading, at(q("<strong>Submission Log</strong>")));

    const struct
    {
        const char *site;
        const char *shownSite;
        const char *result;
        QStringList pages;
    } rows[] = {
        {"Alpha", "Alpha", "succeeded", {q("Alpha _FTP.htm"), q("Alpha _HTTP.htm")}},
        {"Beta & Co", "Beta &amp; Co", "failed", {q("Beta & Co _HTTP.htm")}},
        {"Gamma", "Gamma", "skipped", {q("Gamma _FTP.htm")}},
        {"Delta", "Delta", "not attempted", {}},
    };
    // Captures each link's address and its text, which is the page kind.
    const QRegularExpression href(q(R"re(<a href="([^"]*)"><font color="#0000FF">(\w+)</font></a>)re"));
    // Each site's row spans five lines, starting two past the heading: +1 is the spacer cell, +2
    // the escaped site name, and +3 the result with its page links.
    qsizetype row = heading + 2;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.site);
        ASSERT_EQ(main.at(row + 1), q(R"(    <td width="154"></td>)"));
        EXPECT_EQ(main.at(row + 2), q(R"(    <td width="149" align="right"><small><font face="Arial">)") +
                                        q(r.shownSite) + q("</font></small></td>"));
        const QString cell = main.at(row + 3);
        EXPECT_TRUE(cell.contains(q("<strong>") + q(r.result) + q("</strong>"))) << cell.toStdString();
        QStringList linked;
        for (auto it = href.globalMatch(cell); it.hasNext();) {
            const QRegularExpressionMatch link = it.next();
            const QString file = QUrl(link.captured(1).replace(q("&amp;"), q("&"))).toLocalFile();
            EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
            // The link text is the kind at the end of the page's file name.
            EXPECT_TRUE(file.endsWith(q(" _") + link.captured(2) + q(".htm")));
            linked.append(QFileInfo(file).fileName());
        }
        // Delta was never attempted and has no pages, so its cell links nothing.
        EXPECT_EQ(linked, r.pages);
        row += 5;
    }
    // The spacer row comes after the last site.
    EXPECT_EQ(main.at(row), q("  <tr>"));
    EXPECT_EQ(main.at(row + 3), q(R"(    <td width="243"></td>)")) << "the spacer row follows";
}

TEST(RunFigures, SayHowManySitesEndedInEachResult)
{
    const struct
    {
        QList<SiteResult> results;
        const char *text;
    } cases[] = {
        {{}, "0 succeeded, 0 failed, 0 skipped"},
        {{SiteResult::Succeeded, SiteResult::Failed, SiteResult::Succeeded, SiteResult::Skipped,
          SiteResult::Succeeded},
         "3 succeeded, 1 failed, 1 skipped"},
        {{SiteResult::Failed, SiteResult::NotAttempted, SiteResult::NotAttempted},
         "0 succeeded, 1 failed, 0 skipped, 2 not attempted"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The "not attempted" part appears only when that count is above zero, as the three cases
        // show.
        EXPECT_EQ(RunFigures::of(c.results).text(), q(c.text));
    }
}

TEST_F(ReportsTest, EveryLineShowsTheMomentItWasWrittenAndLongLinesWrap)
{
    at(14, 5, 7);
    m_writer.BeginReport();
    at(14, 5, 9);
    monitor().AddRunLogLine(q("first"));
    // Monitor lines keep the moment they were added, not the moment they are copied.
    monitor().AddFtpTraceLine(q("SERVER: 220 ready"));
    at(14, 5, 42);
    monitor().AddFtpTraceLine(q("SERVER: 226 done"));
    monitor().AddRunLogLine(q("second"));

    // The run copies the transcript after the attempts, with the lines' own moments.
    at(14, 6, 0);
    m_writer.setCurrentSite(q("Tucows"));
    m_writer.BeginSitePage(q("FTP"));
    // lines() and times() are parallel lists, so index i pairs each transcript line with its
    // moment.
    for (qsizetype i = 0; i < monitor().ftplist.lines().size(); ++i)
        m_writer.AddLogLine(monitor().ftplist.lines().at(i), monitor().ftplist.times().at(i));
    m_writer.EndSitePage(q("FTP"), q("Tucows"));
    at(14, 7, 0);
    m_writer.WriteMainReport();

    const QStringList ftp = lines(m_writer.sitePagePath(q("Tucows"), q("FTP")));
    // The FTP page shows 2:05:09 and 2:05:42 from the monitor, not 2:06:00, the time the page was
    // written.
    EXPECT_EQ(ftp.mid(27, 2),
              QStringList(
                  {q(R"(<p><small><font face="Arial">[2:05:09 PM] - SERVER: 220 ready</font></small></p>)"),
                   q(R"(<p><small><font face="Arial">[2:05:42 PM] - SERVER: 226 done</font></small></p>)")}));
    const QStringList log = lines(m_writer.logPagePath());
    EXPECT_EQ(log.mid(27, 2),
              QStringList({q(R"(<p><small><font face="Arial">[2:05:09 PM] - first</font></small></p>)"),
                           q(R"(<p><small><font face="Arial">[2:05:42 PM] - second</font></small></p>)")}));
    // A line without blanks (post data) wraps at the window's edge on every page.
    for (const QString &page :
         {m_writer.mainPagePath(), m_writer.logPagePath(), m_writer.sitePagePath(q("Tucows"), q("FTP"))}) {
        // Index 4 of each page is its body tag.
        const QString body = lines(page).at(4);
        EXPECT_TRUE(body.startsWith(q("<body ")) && body.contains(q(R"(style="overflow-wrap: anywhere")")))
            << body.toStdString();
    }
}

TEST_F(ReportsTest, EveryLogLineShowsTheSecondItWasWrittenIn)
{
    at(14, 5, 7);
    m_writer.BeginReport();
    m_writer.setCurrentSite(q("Tucows"));
    m_writer.BeginSitePage(q("FTP"));
    const QDate day(1999, 3, 4);
    // Stamps are cut to the second, never rounded, so 14:05:07.999 shows as 2:05:07 PM. Moments
    // that go back in time are printed as given, in line order.
    for (const QTime &written : {QTime(14, 5, 7, 999), QTime(14, 5, 8, 0), QTime(14, 5, 8, 999),
                                 QTime(15, 5, 8, 0), QTime(14, 5, 7, 500), QTime(14, 5, 7, 501)})
        m_writer.AddLogLine(q("line"), QDateTime(day, written));
    m_writer.EndSitePage(q("FTP"), q("Tucows"));

    QStringList stamps;
    for (const QString &line : lines(m_writer.sitePagePath(q("Tucows"), q("FTP"))).mid(27, 6))
        stamps.append(line.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0));
    EXPECT_EQ(stamps, QStringList({q("2:05:07 PM"), q("2:05:08 PM"), q("2:05:08 PM"), q("3:05:08 PM"),
                                   q("2:05:07 PM"), q("2:05:07 PM")}));
}

TEST(RunMonitor, LinesAreAppendedInOrderAndAnnounced)
{
    RunMonitor monitor;
    QList<int> logRows;
    // appended carries the row index of each new log line, here 0 and then 1.
    QObject::connect(&monitor.log, &LineList::appended, [&logRows](int row) { logRows.append(row); });
    int ftpRowsInserted = 0;
    // The FTP trace is a separate list, and adding to the run log does not touch it.
    QObject::connect(&monitor.ftplist, &QAbstractItemModel::rowsInserted, [&] { ++ftpRowsInserted; });

    monitor.AddRunLogLine(q("first"));
    monitor.AddFtpTraceLine(q("220 ready"));
    monitor.AddRunLogLine(q("second"));

    EXPECT_EQ(monitor.log.lines(), QStringList({q("first"), q("second")}));
    EXPECT_EQ(logRows, QList<int>({0, 1}));
    EXPECT_EQ(monitor.ftplist.lines(), QStringList{q("220 ready")});
    EXPECT_EQ(ftpRowsInserted, 1);
    // The model's data for a row is the text of that line.
    EXPECT_EQ(monitor.log.data(monitor.log.index(1)).toString(), q("second"));
    // Clearing the run log leaves the FTP trace as it was.
    monitor.log.clear();
    EXPECT_EQ(monitor.log.rowCount(), 0);
    EXPECT_EQ(monitor.ftplist.rowCount(), 1);
}
