/*
 * Runs sendora-cli post over a temporary data root whose site Tucows posts to a local
 * RecordingHttpServer. It checks the recorded requests byte for byte, the printed run log, the
 * report pages, exit codes, and limits on memory and page size under hostile answers. SetUp writes
 * the sites, the category list, the application and its site list entry. The helpers build the
 * command line (post, site), the exact request expected (formPost, origin), split the closing
 * "Report: PATH" line off the output (runLog), and re-point the site's form (postTo). The server
 * numbers requests from 1 across a test, so a second run is request(2).
 */
#include "CliRunner.h"
#include "LoopbackServers.h"
#include "TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

/// sendora-cli post over a data root whose site Tucows posts its form to the
/// recording server, and whose site Simtel does not post by HTTP.
class PostCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server must be listening before its URLs are written into Tucows.ini below.
        ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString();
        m_root.writeBytes(QStringLiteral("sites/Sites.dat"), "Tucows\r\nSimtel\r\n");
        // A new submission goes to /add and an update to /update. USE_CAT1 makes %SITECAT1%
        // available to the scripts.
        m_root.writeBytes(
            QStringLiteral("sites/Tucows.ini"),
            "[SETTINGS]\r\nUSE_HTTP_POST=1\r\nHTTP_POST_TYPE=1\r\nUSE_CAT1=1\r\n"
            "HTTP_NEW_SCRIPT_URL=" +
                m_server.url(QStringLiteral("/add")).toLatin1() +
                "\r\nHTTP_UPDATE_SCRIPT_URL=" + m_server.url(QStringLiteral("/update")).toLatin1() + "\r\n");
        m_root.writeBytes(QStringLiteral("sites/Tucows HTTP_NEW.scp"), "name=%APPNAME%&cat=%SITECAT1%\r\n");
        m_root.writeBytes(QStringLiteral("sites/Tucows HTTP_UPDATE.scp"), "upd=%APPNAME% %APPVERSION%\r\n");
        // Each line is the value the site wants, then `">`, then the shown name. The entry's
        // "Games" is therefore sent as cat=games.
        m_root.writeBytes(QStringLiteral("cat/Tucows Cat1.cat"), "util\">Utilities\r\ngames\">Games\r\n");
        m_root.writeBytes(QStringLiteral("sites/Simtel.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=0\r\n");
        m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
        m_root.writeBytes(QStringLiteral("data/Tool.dat"), "[APPINFO]\r\nVERSION=2.1\r\n");
        // The site list entry chose the category "Games".
        m_root.writeBytes(QStringLiteral("data/Tool_SITES.dat"),
                          "Tucows\xB1New\xB1Games\xB1N/A\xB1Unknown\xB1Y\r\n");
    }

    CliResult post(const QStringList &arguments)
    {
        // Prefixes "--data-root ROOT post" to the given arguments.
        return runCli(m_home.path(),
                      QStringList{QStringLiteral("--data-root"), m_root.path(), QStringLiteral("post")} +
                          arguments);
    }

    static QStringList site(const char *name, const QStringList &more = {})
    {
        // The name is passed as given. The first test uses "tucows" and still reaches site Tucows.
        return QStringList{QStringLiteral("--app"), QStringLiteral("Tool"), QStringLiteral("--site"),
                           QString::fromUtf8(name)} +
               more;
    }

    QByteArray formPost(const char *target, const char *host, const QByteArray &body) const
    {
        // Builds the exact request expected. For the body "name=Tool&cat=games\r\n" (9 + 10 + 2
        // bytes) it gives "Content-Length: 21".
        return QByteArray("POST ") + target + " HTTP/1.1\r\nHost: " + host +
               "\r\nConnection: close\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

    QByteArray origin() const { return "127.0.0.1:" + QByteArray::number(m_server.port()); }

    /// The run log the command printed, without its closing "Report: PATH" line;
    /// `report` receives that path.
    static QByteArray runLog(const CliResult &result, QString *report = nullptr)
    {
        // The last "Report: " counts only at the start of the output or right after a newline.
        // Otherwise the raw output comes back marked, so that comparisons fail visibly. For
        // "Completed...\nReport: /r/MainReport.htm\n", report gets "/r/MainReport.htm" (at + 8
        // skips "Report: ") and the result is "Completed...\n".
        const qsizetype at = result.rawOut.lastIndexOf("Report: ");
        if (at < 0 || (at > 0 && result.rawOut.at(at - 1) != '\n'))
            return "(no report line) " + result.rawOut;
        if (report)
            *report = QString::fromUtf8(result.rawOut.mid(at + 8)).trimmed();
        return result.rawOut.left(at);
    }

    static QByteArray fileText(const QString &path)
    {
        QFile file(path);
        // "(missing)" instead of empty bytes makes a missing file show up in failure messages.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    /// Leads the site's form to `path` of the recording server.
    void postTo(const char *path)
    {
        // Replaces Tucows.ini with only USE_HTTP_POST and the new-script URL, dropping the
        // category and update settings of SetUp.
        m_root.writeBytes(QStringLiteral("sites/Tucows.ini"),
                          "[SETTINGS]\r\nUSE_HTTP_POST=1\r\nHTTP_NEW_SCRIPT_URL=" +
                              m_server.url(QString::fromUtf8(path)).toLatin1() + "\r\n");
    }

    /// The site's HTTP page beside the main page.
    static QString httpPage(const QString &mainPage)
    {
        // The site's page sits in the same run folder as the main page, under a fixed name.
        return QFileInfo(mainPage).absolutePath() + QStringLiteral("/Tucows _HTTP.htm");
    }

    RecordingHttpServer m_server;
    QTemporaryDir m_home;
    TempDataRoot m_root;
};

} // namespace

TEST_F(PostCliTest, PostsTheFormAsARunDoesAndPrintsTheRunLog)
{
    CliResult result = post(site("tucows"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QString mainPage;
    // The run log is exactly one line. mainPage receives the path from the Report line.
    EXPECT_EQ(runLog(result, &mainPage), QByteArray("Completed HTTP Post to: Tucows\n"));
    // The category of the site list entry, as the site wants it.
    EXPECT_EQ(m_server.request(1), formPost("/add", origin(), "name=Tool&cat=games\r\n"));

    // The run folder holds the main page, the log page and the site's HTTP page
    // with the answer the server gave.
    const QFileInfo main(mainPage);
    EXPECT_EQ(main.fileName(), QStringLiteral("MainReport.htm"));
    EXPECT_TRUE(main.absolutePath().startsWith(m_root.file(QStringLiteral("reports/Tool/"))))
        << mainPage.toStdString();
    EXPECT_TRUE(fileText(mainPage).contains("Tucows")) << fileText(mainPage).constData();
    EXPECT_TRUE(fileText(main.absolutePath() + QStringLiteral("/LogReport.htm"))
                    .contains("Completed HTTP Post to: Tucows"));
    const QStringList pages = main.dir().entryList(QDir::Files);
    // Exactly three files: the main page, the log page and the site's HTTP page.
    EXPECT_EQ(pages.size(), 3) << pages.join(QLatin1Char(' ')).toStdString();

    result = post(site("Tucows", {QStringLiteral("--update")}));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The update uses HTTP_UPDATE.scp and /update. The space in "Tool 2.1" is sent as %20.
    EXPECT_EQ(m_server.request(2), formPost("/update", origin(), "upd=Tool%202.1\r\n"));
}

TEST_F(PostCliTest, TheSettingsGiveTheProxyAndTheTimeOut)
{
    // The recording server stands in for the proxy.
    m_root.writeBytes(QStringLiteral("settings.dat"), "[SETTINGS]\r\nPROXY=127.0.0.1\r\nPORT=" +
                                                          QByteArray::number(m_server.port()) + "\r\n");
    // The site now points at forms.example. Through the proxy, the request line carries the full
    // URL and Host names forms.example, and the recording server receives it as the proxy.
    m_root.writeBytes(
        QStringLiteral("sites/Tucows.ini"),
        "[SETTINGS]\r\nUSE_HTTP_POST=1\r\nUSE_CAT1=1\r\nHTTP_NEW_SCRIPT_URL=http://forms.example/add\r\n");
    CliResult result = post(site("Tucows"));
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(m_server.request(1),
              formPost("http://forms.example/add", "forms.example", "name=Tool&cat=games\r\n"));

    // This settings.dat has no proxy and a timeout of one second. The expected log shows that
    // /stall gives no answer within it.
    m_root.writeBytes(QStringLiteral("settings.dat"), "[SETTINGS]\r\nHTTPTimeOut=1\r\n");
    m_root.writeBytes(QStringLiteral("sites/Tucows.ini"),
                      "[SETTINGS]\r\nUSE_HTTP_POST=1\r\nHTTP_NEW_SCRIPT_URL=" +
                          m_server.url(QStringLiteral("/stall")).toLatin1() + "\r\n");
    result = post(site("Tucows"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(runLog(result),
              QByteArray("ERROR:  [No answer from the server for 1 s]\nPosting Error - (Tucows)\n"));
}

TEST_F(PostCliTest, RefusalsAndFailures)
{
    // An empty new-submission script only matters to the "no script" case. The other cases stop
    // before reading it.
    m_root.writeBytes(QStringLiteral("sites/Tucows HTTP_NEW.scp"), "");
    struct Case
    {
        const char *name;
        QStringList arguments;
        int exitCode;
        const char *out; // the run log; nullptr when the command stops before the post and prints nothing
        const char *err; // the start of standard error; empty when nothing is written there
    };
    // Usage errors exit with 2, and the other refusals and failures with 1. Only "no script"
    // prints a run log, with nothing on standard error.
    const Case cases[] = {
        {"no site",
         {QStringLiteral("--app"), QStringLiteral("Tool")},
         2,
         nullptr,
         "sendora-cli post: --site: required option not given"},
        {"unknown option", site("Tucows", {QStringLiteral("--new")}), 2, nullptr,
         "sendora-cli post: --new: unknown option"},
        {"unknown site", site("Nowhere"), 1, nullptr, "sendora-cli post: --site: no site named Nowhere"},
        {"no HTTP post", site("Simtel"), 1, nullptr,
         "sendora-cli post: --site: the engine of Simtel does not post by HTTP"},
        {"no script", site("Tucows"), 1,
         "No Engine Script For HTTP Post For: Tucows\nUnable to post HTTP to: Tucows\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult result = post(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode);
        if (c.out)
            EXPECT_EQ(runLog(result), QByteArray(c.out));
        else
            EXPECT_TRUE(result.rawOut.isEmpty()) << result.rawOut.constData();
        // An empty err string has '\0' as its first character, which selects the check for empty
        // standard error.
        if (*c.err)
            EXPECT_TRUE(result.err.startsWith(QString::fromUtf8(c.err))) << result.err.toStdString();
        else
            EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
    }
    // No case may reach the server.
    EXPECT_EQ(m_server.requestCount(), 0);
}

TEST_F(PostCliTest, AnErrorPageFailsThePost)
{
    m_root.writeBytes(QStringLiteral("sites/Tucows.ini"),
                      "[SETTINGS]\r\nUSE_HTTP_POST=1\r\nHTTP_NEW_SCRIPT_URL=" +
                          m_server.url(QStringLiteral("/status/500")).toLatin1() + "\r\n");
    const CliResult result = post(site("Tucows"));
    EXPECT_EQ(result.exitCode, 1);
    QString mainPage;
    EXPECT_EQ(runLog(result, &mainPage),
              QByteArray("ERROR:  [HTTP 500 Internal Server Error]\nPosting Error - (Tucows)\n"));
    // The site's error page is kept in its report page.
    const QStringList pages = QFileInfo(mainPage).dir().entryList(QDir::Files);
    // Of the three pages, the one that is neither the main nor the log page is the site's HTTP
    // page.
    const auto httpPage = std::find_if(pages.begin(), pages.end(), [](const QString &name) {
        return name != QStringLiteral("MainReport.htm") && name != QStringLiteral("LogReport.htm");
    });
    ASSERT_NE(httpPage, pages.end());
    EXPECT_TRUE(fileText(QFileInfo(mainPage).absolutePath() + QLatin1Char('/') + *httpPage)
                    .contains("Internal Server Error"));
}

// The peak memory of sendora-cli, of all its runs in this test so far, in KiB.
static long peakChildKiB()
{
    // Zero-initialised, so a failing getrusage leaves ru_maxrss at 0.
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // On Linux ru_maxrss is in KiB. With RUSAGE_CHILDREN it is the largest of all waited-for
    // children, not of the last run alone.
    return usage.ru_maxrss;
}

// Answers that once took gigabytes of memory and made pages of hundreds of
// MB: the program stays far below 200 MB and the site's page at a few MB.
TEST_F(PostCliTest, HostileAnswersKeepMemoryAndTheReportPageSmall)
{
    struct Case
    {
        const char *path;
        int exitCode;
        bool cut;
    };
    // Each path picks an answer of the recording server. Those marked cut must succeed with a page
    // that notes the 1 MiB cut, and the others must fail without that note.
    const Case cases[] = {
        {"/endless", 1, false},       {"/one-line/200", 1, false}, {"/line-breaks/20", 1, false},
        {"/line-breaks/12", 0, true}, {"/one-line/12", 0, true},   {"/long/8192", 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // postTo is called again for each case, so every run posts to that case's path.
        postTo(c.path);
        const CliResult result = post(site("Tucows"));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err.toStdString();
        // 200 * 1024 KiB is 200 MiB. Since the peak covers every earlier run, one oversized run
        // also fails every later case.
        EXPECT_LT(peakChildKiB(), 200 * 1024);
        QString mainPage;
        runLog(result, &mainPage);
        const QFileInfo page(httpPage(mainPage));
        ASSERT_TRUE(page.exists()) << page.filePath().toStdString();
        // 8 << 20 bytes is 8 MiB.
        EXPECT_LT(page.size(), 8 << 20);
        EXPECT_EQ(fileText(page.filePath()).contains("answer cut at 1 MiB"), c.cut);
    }
}

TEST_F(PostCliTest, ControlCharactersFromTheServerReachNeitherTheTerminalNorThePage)
{
    postTo("/control");
    const CliResult result = post(site("Tucows"));
    EXPECT_EQ(result.exitCode, 1);
    QString mainPage;
    // In the run log the server's control bytes appear as written-out escapes such as "\x1b",
    // "\x07" and "\x9d", so the terminal receives none of them.
    EXPECT_EQ(runLog(result, &mainPage),
              QByteArray("ERROR:  [HTTP 500 Bad\\x1b]0;owned\\x07 Thing\\x9d]\nPosting Error - (Tucows)\n"));
    const QByteArray page = fileText(httpPage(mainPage));
    // The page keeps the same escaped text. The loop below checks that neither raw ESC nor raw BEL
    // bytes remain.
    EXPECT_TRUE(page.contains("\\x1b[2JCleared\\x1b]0;owned\\x07")) << page.constData();
    for (const char raw : {'\x1b', '\x07'})
        EXPECT_FALSE(page.contains(raw));
}
