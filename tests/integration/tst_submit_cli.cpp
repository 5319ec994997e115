/*
 * Integration tests that run the CLI's submit command as a child process over a run data tree
 * whose form sites post to a loopback recording HTTP server. The fixture supplies the shared
 * argument prefix and a four-site layout whose third post never gets an answer. Each test adds
 * sites to m_tree, then runs the CLI to the end with runCli or in the background with startCli. It
 * then checks exit codes, printed lines, the JSON summary, report pages, m_http's request count
 * and the site list the run saved. Tests that stall a post and then kill or interrupt the process
 * check what had already reached disk.
 */
#include "CliRunner.h"
#include "LoopbackServers.h"
#include "RunDataTree.h"
#include "TestMailServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// Shorthand for QString::fromUtf8, used for every argument, path and expected text below.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, so a missing report or page makes the
    // following contains() checks fail instead of erroring out.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// sendora-cli submit over a run data tree whose sites post to the recording server.
class SubmitCliTest : public ::testing::Test
{
protected:
    // A fatal assertion in SetUp stops the test before its body runs, so no test runs against a
    // server that failed to start; the server's problem text is printed.
    void SetUp() override { ASSERT_TRUE(m_http.started()) << m_http.problem().toStdString(); }

    // For example, arguments({"--yes"}) gives "--data-root <tree> submit --app Tool --yes"; extra
    // options always come after the subcommand and application.
    QStringList arguments(const QStringList &more) const
    {
        return QStringList{q("--data-root"), m_tree.path(), q("submit"), q("--app"), q("Tool")} + more;
    }
    // Blocks until the CLI exits, passing the fixture's temporary home directory, and returns its
    // exit code and output.
    CliResult submit(const QStringList &more) { return runCli(m_home.path(), arguments(more)); }
    QString url(const char *path) const { return m_http.url(q(path)); }

    /// Four sites whose third never answers: a run stays in its third post.
    void addFourSitesStallingAtTheThird()
    {
        m_tree.addFormSite(q("Alpha"), url("/alpha"));
        m_tree.addFormSite(q("Beta"), url("/beta"));
        // Charlie is the third site, and its URL is the one the server leaves unanswered, so the
        // run hangs with Alpha and Beta already posted.
        m_tree.addFormSite(q("Charlie"), url("/stall"));
        m_tree.addFormSite(q("Delta"), url("/delta"));
    }
    /// Starts a run and waits until its third post has reached the server.
    void startUntilTheThirdPost(QProcess &process)
    {
        startCli(process, m_home.path(), arguments({q("--yes")}));
        ASSERT_TRUE(process.waitForStarted());
        // The wait is capped at 20 seconds and also ends if the process exits early; the assertion
        // below then prints its stderr and stdout.
        QDeadlineTimer deadline(20000);
        while (m_http.requestCount() < 3 && !deadline.hasExpired() && process.state() == QProcess::Running)
            QThread::msleep(20);
        // Exactly three means Alpha, Beta and Charlie's request arrived; a fourth would mean the
        // run got past the stall.
        ASSERT_EQ(m_http.requestCount(), 3)
            << process.readAllStandardError().constData() << process.readAllStandardOutput().constData();
    }
    // Checks the site list after a run that stopped inside Charlie's post: the posted sites are
    // marked Update and Alpha's last field is N, while Charlie and Delta keep New, the N/A and
    // Unknown fields, and a last field of Y.
    void expectFirstTwoPostedOnly()
    {
        const QList<QStringList> saved = m_tree.savedSiteList();
        ASSERT_EQ(saved.size(), 4);
        EXPECT_EQ(saved[0].value(1), q("Update"));
        EXPECT_EQ(saved[0].value(5), q("N"));
        EXPECT_EQ(saved[1].value(1), q("Update"));
        EXPECT_EQ(saved[2], (QStringList{q("Charlie"), q("New"), q("N/A"), q("N/A"), q("Unknown"), q("Y")}));
        EXPECT_EQ(saved[3], (QStringList{q("Delta"), q("New"), q("N/A"), q("N/A"), q("Unknown"), q("Y")}));
    }

    // Counts the requests it receives across a whole test, including across several CLI runs.
    RecordingHttpServer m_http;
    RunDataTree m_tree;
    // Used as the home directory of every CLI run in the fixture.
    QTemporaryDir m_home;
};

// Beta's URL answers with status 500, so it fails while the other two succeed; any failed site
// makes the exit code 1.
TEST_F(SubmitCliTest, ARunPrintsALinePerSiteAndTheReportAndExitsByTheResults)
{
    m_tree.addFormSite(q("Alpha"), url("/alpha"));
    m_tree.addFormSite(q("Beta"), url("/status/500"));
    m_tree.addFormSite(q("Gamma"), url("/gamma"));

    const CliResult result = submit({q("--yes")});
    EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(q("[1/3] Alpha (HTTP): succeeded\n"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(q("[2/3] Beta (HTTP): failed\n")));
    EXPECT_TRUE(result.out.contains(q("[3/3] Gamma (HTTP): succeeded\n")));
    EXPECT_TRUE(result.out.contains(q("Completed HTTP Post to: Gamma\n")));
    EXPECT_TRUE(result.out.contains(q("Posting Error - (Beta)\n")));
    // Takes everything after the first "Report: " and trims the trailing newline, which leaves the
    // report path.
    const QString report = result.out.section(q("Report: "), 1).trimmed();
    EXPECT_TRUE(QFileInfo::exists(report)) << report.toStdString();
    EXPECT_EQ(m_http.requestCount(), 3);
    const QList<QStringList> saved = m_tree.savedSiteList();
    EXPECT_EQ(saved.value(0).value(1), q("Update"));
    // Beta stays New after failing, so the next run picks it up again.
    EXPECT_EQ(saved.value(1).value(1), q("New"));

    // Beta's site is mended; the next run posts only what is left, and all of it succeeds.
    m_tree.writeBytes(q("sites/Beta.ini"),
                      "[SETTINGS]\r\nUSE_HTTP_POST=1\r\nHTTP_POST_TYPE=1\r\nHTTP_NEW_SCRIPT_URL=" +
                          url("/beta").toLatin1() + "\r\n");
    // Only Beta is left to post: the progress line reads [1/1], the run exits 0, and the request
    // count goes from 3 to 4.
    const CliResult again = submit({q("--yes")});
    EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
    EXPECT_TRUE(again.out.contains(q("[1/1] Beta (HTTP): succeeded\n"))) << again.out.toStdString();
    EXPECT_EQ(m_http.requestCount(), 4);
}

// Every case is a start the CLI refuses: exit code 2, a known first line on stderr, no report
// line, and no run folder under reports.
TEST_F(SubmitCliTest, RefusedStartsExitWithTwoAndTheirMessage)
{
    m_tree.addFormSite(q("Alpha"), url("/alpha"));
    const struct
    {
        const char *name;
        // Breaks one thing in a fresh tree before the run; the no-op cases get their refusal from
        // the options alone.
        std::function<void(RunDataTree &)> prepare;
        QStringList options;
        const char *firstErrorLine;
    } cases[] = {
        {"application check",
         [](RunDataTree &t) { t.writeApplication({q("PLATFORM=")}); },
         {q("--yes")},
         "sendora-cli submit: You have not selected the platform for this application"},
        {"company no longer listed",
         [](RunDataTree &t) { t.writeBytes(q("companies/companies.dat"), "Bolt\r\n"); },
         {q("--yes")},
         "sendora-cli submit: You have not selected a company name for the app to submit."},
        {"no sites",
         [](RunDataTree &t) {
             // Alpha's only entry ends in N instead of Y, which leaves no site set to post.
             t.writeBytes(q("data/Tool_SITES.dat"), "Alpha\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1N\r\n");
         },
         {q("--yes")},
         "sendora-cli submit: You do not have any sites set to post!"},
        {"mail settings",
         [](RunDataTree &t) { t.writeSettings({q("EMAIL=")}); },
         {q("--yes")},
         "sendora-cli submit: the mail settings SMTP, EMAIL and NAME are not all set; fill them in with File "
         "> "
         "Settings of the program"},
        {"no terminal to confirm on",
         [](RunDataTree &) {},
         {},
         "sendora-cli submit: standard input is no terminal to confirm the run on; give --yes to start "
         "without "
         "asking"},
        {"unknown site in --only",
         [](RunDataTree &) {},
         {q("--yes"), q("--only"), q("Alpha,Nowhere")},
         "sendora-cli submit: --only: no site named Nowhere in the site list of Tool"},
        {"no sites at once",
         [](RunDataTree &) {},
         {q("--yes"), q("--jobs"), q("0")},
         "sendora-cli submit: --jobs: must be a number from 1 to 16"},
        {"more sites at once than the setting allows",
         [](RunDataTree &) {},
         {q("--yes"), q("--jobs=17")},
         "sendora-cli submit: --jobs: must be a number from 1 to 16"},
    };
    // Each case builds its own tree, so a change made for one case cannot leak into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RunDataTree tree;
        tree.addFormSite(q("Alpha"), url("/alpha"));
        c.prepare(tree);
        const CliResult result = runCli(
            m_home.path(),
            QStringList{q("--data-root"), tree.path(), q("submit"), q("--app"), q("Tool")} + c.options);
        // 2 marks a refused start, apart from 1, which the first test gets when a site fails.
        EXPECT_EQ(result.exitCode, 2);
        // Only the first line of stderr is compared.
        EXPECT_EQ(result.err.section(QLatin1Char('\n'), 0, 0), q(c.firstErrorLine));
        EXPECT_FALSE(result.out.contains(q("Report: ")));
        // An empty list of subdirectories under reports shows that the refused run created no run
        // folder.
        EXPECT_TRUE(QDir(tree.file(q("reports"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
    // Every case's Alpha posts to m_http, so zero after all eight cases shows that no refused
    // start sent anything.
    EXPECT_EQ(m_http.requestCount(), 0);
}

// With --jobs 2 both sites run in one process, and each still has to succeed and be saved as
// Update.
TEST_F(SubmitCliTest, JobsServesSeveralSitesInOneRun)
{
    // Two host names of the loopback server, so the two sites may run together.
    for (const char *name : {"Alpha", "Beta"}) {
        QString address = url("/form");
        address.replace(q("127.0.0.1"), QString::fromLatin1(name).toLower() + q(".localhost"));
        m_tree.addFormSite(q(name), address);
    }

    const CliResult result = submit({q("--yes"), q("--jobs"), q("2")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString() << result.out.toStdString();
    // No [n/2] prefix is checked, because with two jobs the order of the result lines is not
    // fixed.
    EXPECT_TRUE(result.out.contains(q("Alpha (HTTP): succeeded\n"))) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains(q("Beta (HTTP): succeeded\n")));
    EXPECT_EQ(m_http.requestCount(), 2);
    const QList<QStringList> saved = m_tree.savedSiteList();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].value(1), q("Update"));
    EXPECT_EQ(saved[1].value(1), q("Update"));
}

// The --only names differ in case from the site names and still select Alpha and Quiet, in list
// order; Beta is left out.
TEST_F(SubmitCliTest, JsonSummaryNamesEverySiteWithItsTransportsResultLogAndPages)
{
    m_tree.addFormSite(q("Alpha"), url("/alpha"));
    m_tree.addFormSite(q("Beta"), url("/beta"));
    m_tree.addSite({q("Quiet"), {q("USE_HTTP_POST=0")}});

    // Quiet has HTTP posting off, yet it counts toward succeeded, which makes 2; its transports
    // array is empty.
    const CliResult result = submit({q("--yes"), q("--json"), q("--only"), q("alpha,QUIET")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    QJsonParseError error;
    // Parsing all of raw stdout as one JSON document only works if nothing but the summary is
    // written to stdout.
    const QJsonObject summary = QJsonDocument::fromJson(result.rawOut, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    EXPECT_EQ(summary.value(q("application")).toString(), q("Tool"));
    EXPECT_EQ(summary.value(q("succeeded")).toInt(), 2);
    EXPECT_FALSE(summary.value(q("dryRun")).toBool());
    EXPECT_TRUE(QFileInfo::exists(summary.value(q("report")).toString()));
    const QJsonArray sites = summary.value(q("sites")).toArray();
    ASSERT_EQ(sites.size(), 2);
    const QJsonObject alpha = sites[0].toObject();
    EXPECT_EQ(alpha.value(q("site")).toString(), q("Alpha"));
    EXPECT_EQ(alpha.value(q("result")).toString(), q("succeeded"));
    EXPECT_EQ(alpha.value(q("transports")).toArray(), QJsonArray{q("HTTP")});
    EXPECT_EQ(alpha.value(q("log")).toArray(), QJsonArray{q("Completed HTTP Post to: Alpha")});
    EXPECT_TRUE(QFileInfo::exists(alpha.value(q("pages")).toObject().value(q("HTTP")).toString()));
    EXPECT_EQ(sites[1].toObject().value(q("site")).toString(), q("Quiet"));
    EXPECT_TRUE(sites[1].toObject().value(q("transports")).toArray().isEmpty());
    // The log and the progress lines went to standard error; Beta was left out.
    EXPECT_TRUE(result.err.contains(q("[1/2] Alpha (HTTP): succeeded")));
    // Only Alpha's form was sent, and Beta, the second entry in the saved list, is still New.
    EXPECT_EQ(m_http.requestCount(), 1);
    EXPECT_EQ(m_tree.savedSiteList().value(1).value(1), q("New"));
}

TEST_F(SubmitCliTest, DryRunSendsNothingChangesNothingAndShowsWhatEachSiteWouldReceive)
{
    m_tree.writeBytes(q("sites/Alpha FTP_NEW.scp"), "About %APPNAME%\r\n");
    m_tree.writeBytes(q("sites/Alpha EMAIL_NEW.scp"), "Program: %APPNAME% %APPVERSION%\r\n");
    // The FTP server points at an unused loopback port, so any real upload would fail; the
    // password is checked below to stay out of every page.
    m_tree.addFormSite(q("Alpha"), url("/alpha"),
                       {q("USE_FTP_UPLOAD=1"),
                        q("FTP_SERVER=127.0.0.1:") + QString::number(unusedLoopbackPort()),
                        q("LOGIN_NAME=ann"), q("LOGIN_PASSWORD=s3cret-word"), q("REMOTE_PATH=incoming/"),
                        q("FTP_FILENAME=%APPNAME%.txt"), q("ADD_FILE_TO_ZIP=1"), q("USE_EMAIL=1"),
                        q("EMAIL_TONAME=new@alpha.test"), q("EMAIL_SUBJECT=New: %APPNAME%")});
    const QByteArray listBefore = m_tree.readBytes(q("data/Tool_SITES.dat"));
    const QStringList filesBefore = QDir(m_tree.file(q("files"))).entryList(QDir::Files);

    // A dry run asks nothing, not even without a terminal.
    const CliResult result = submit({q("--dry-run"), q("--json")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(m_http.requestCount(), 0);
    // The site list and the files directory are compared byte for byte and name for name with
    // their state before the run.
    EXPECT_EQ(m_tree.readBytes(q("data/Tool_SITES.dat")), listBefore);
    EXPECT_EQ(QDir(m_tree.file(q("files"))).entryList(QDir::Files), filesBefore);
    const QJsonObject summary = QJsonDocument::fromJson(result.rawOut).object();
    EXPECT_TRUE(summary.value(q("dryRun")).toBool());
    EXPECT_TRUE(fileBytes(summary.value(q("report")).toString()).contains("Nothing was sent"));
    const QJsonObject pages = summary.value(q("sites")).toArray()[0].toObject().value(q("pages")).toObject();
    const QByteArray http = fileBytes(pages.value(q("HTTP")).toString());
    EXPECT_TRUE(http.contains("POST /alpha HTTP/1.1")) << http.constData();
    // The HTTP page shows the request as it would go out, with the Host header naming the loopback
    // address and the server's port.
    EXPECT_TRUE(http.contains("Host: 127.0.0.1:" + QByteArray::number(m_http.port()))) << http.constData();
    EXPECT_TRUE(http.contains("app=Tool")) << http.constData();
    // The report escapes what it shows: "->" is "-&gt;".
    const QByteArray ftp = fileBytes(pages.value(q("FTP")).toString());
    EXPECT_TRUE(ftp.contains("User: ann")) << ftp.constData();
    EXPECT_TRUE(ftp.contains("-&gt; incoming/tool.zip")) << ftp.constData();
    // FTP_FILENAME=%APPNAME%.txt expands to Tool.txt, and REMOTE_PATH is put in front of it.
    EXPECT_TRUE(ftp.contains("-&gt; incoming/Tool.txt (text)")) << ftp.constData();
    EXPECT_TRUE(ftp.contains("About Tool")) << ftp.constData();
    const QByteArray mail = fileBytes(pages.value(q("EMAIL")).toString());
    EXPECT_TRUE(mail.contains("To: new@alpha.test")) << mail.constData();
    EXPECT_TRUE(mail.contains("Subject: New: Tool")) << mail.constData();
    EXPECT_TRUE(mail.contains("Program: Tool 2.1")) << mail.constData();
    // Each of the three pages must have content, and none may show the FTP password, even in part.
    for (const QByteArray &page : {http, ftp, mail}) {
        EXPECT_FALSE(page.isEmpty());
        EXPECT_FALSE(page.contains("s3cret"));
    }
}

// QProcess::kill ends the process without letting it clean up, so the first two sites' results
// must already be on disk when Charlie's post hangs.
TEST_F(SubmitCliTest, KilledAfterTwoSitesLeavesTheirResultsOnDisk)
{
    addFourSitesStallingAtTheThird();
    QProcess process;
    startUntilTheThirdPost(process);
    process.kill();
    process.waitForFinished(5000);
    expectFirstTwoPostedOnly();
}

// On a terminal each line of the live log shows as it comes; into a pipe the
// lines of a site go out with its result line, one write a site.
TEST_F(SubmitCliTest, TheLiveLogShowsLineByLineOnATerminalOnly)
{
    // The mail server never answers after DATA, so the site's mail never finishes, while its form
    // post, which comes first, completes and logs its line.
    TestMailServer::Options stalling;
    stalling.stall = TestMailServer::Stall::Data;
    TestMailServer mail(stalling);
    ASSERT_TRUE(mail.started()) << mail.problem().toStdString();
    m_tree.writeSettings({q("SMTPPORT=") + QString::number(mail.port()), q("SMTPSECURITY=0")});
    m_tree.writeBytes(q("sites/Alpha EMAIL_NEW.scp"), "Program: %APPNAME%\r\n");
    m_tree.addFormSite(q("Alpha"), url("/alpha"),
                       {q("USE_EMAIL=1"), q("EMAIL_TONAME=new@alpha.test"), q("EMAIL_SUBJECT=New")});

    struct Case
    {
        bool terminal;
        bool lineShown;
    };
    // The same mail server serves both iterations, so DATA counts add up: one after the pipe case,
    // two after the terminal case.
    int messagesSent = 0;
    for (const Case &c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.terminal ? "terminal" : "pipe");
        QProcess process;
        if (c.terminal) {
            // Without script(1) the terminal case cannot be set up, and the test is skipped.
            if (!startCliOnTerminal(process, m_home.path(), arguments({q("--yes")})))
                GTEST_SKIP() << "no script(1) to give the program a terminal";
        } else {
            startCli(process, m_home.path(), arguments({q("--yes")}));
        }
        ASSERT_TRUE(process.waitForStarted());
        // The form's line is logged before the mail starts; the mail's end is
        // never answered, so the site's result line does not come.
        ++messagesSent;
        QDeadlineTimer deadline(20000);
        while (mail.commands().count(q("DATA")) < messagesSent && !deadline.hasExpired() &&
               process.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_EQ(mail.commands().count(q("DATA")), messagesSent)
            << process.readAllStandardError().constData();
        QString out;
        // Into a pipe the line should not show, so 200 ms is enough to see that it stays held; on
        // a terminal the test waits up to 10 seconds for it.
        QDeadlineTimer shown(c.lineShown ? 10000 : 200);
        while (!out.contains(q("Completed HTTP Post to: Alpha")) && !shown.hasExpired()) {
            process.waitForReadyRead(20);
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        EXPECT_EQ(out.contains(q("Completed HTTP Post to: Alpha")), c.lineShown) << out.toStdString();
        // In neither case does the site's [1/1] result line come, because the mail is never
        // finished.
        EXPECT_FALSE(out.contains(q("[1/1]"))) << out.toStdString();
        process.kill();
        process.waitForFinished(5000);
    }
}

// SIGINT must end the run the normal way with exit code 1: Charlie is reported as cancelled, a
// report lists failed submissions, and the site list matches the killed run.
TEST_F(SubmitCliTest, CtrlCCancelsLikeTheCancelButton)
{
    addFourSitesStallingAtTheThird();
    QProcess process;
    startUntilTheThirdPost(process);
    ::kill(pid_t(process.processId()), SIGINT);
    // The process has 10 seconds to stop after the signal.
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(q("Cancelling"))) << err.toStdString();
    EXPECT_TRUE(out.contains(q("[3/4] Charlie (HTTP): failed, cancelled"))) << out.toStdString();
    EXPECT_EQ(m_http.requestCount(), 3);
    const QString report = out.section(q("Report: "), 1).trimmed();
    EXPECT_TRUE(fileBytes(report).contains("Failed Submissions")) << report.toStdString();
    expectFirstTwoPostedOnly();
}

// With three slots, Bravo and Delta each hold one slot forever, and the one slot left works
// through the others, so all six requests arrive and four succeed.
TEST_F(SubmitCliTest, KilledWhileSeveralSitesRunLeavesEveryFinishedSiteOnDisk)
{
    // Six sites on hosts of their own, three at a time; Bravo's and Delta's
    // forms never get an answer, the others' do.
    const QStringList names = {q("Alpha"), q("Bravo"), q("Charlie"), q("Delta"), q("Echo"), q("Foxtrot")};
    for (int i = 0; i < names.size(); ++i) {
        const bool stalls = names[i] == q("Bravo") || names[i] == q("Delta");
        m_tree.addFormSite(names[i], q("http://s%1.localhost:%2/%3")
                                         .arg(i)
                                         .arg(m_http.port())
                                         .arg(stalls ? q("stall") : names[i].toLower()));
    }
    QProcess process;
    startCli(process, m_home.path(), arguments({q("--yes"), q("--jobs"), q("3")}));
    ASSERT_TRUE(process.waitForStarted());
    // Killed once the four answered sites are done and the two stalled ones hang.
    QString out;
    QDeadlineTimer deadline(20000);
    // Counts ": succeeded" in the stdout read so far, stopping at four, at the deadline, or if the
    // process exits.
    while (out.count(q(": succeeded")) < 4 && !deadline.hasExpired() &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(50);
        out += QString::fromUtf8(process.readAllStandardOutput());
    }
    ASSERT_EQ(out.count(q(": succeeded")), 4) << out.toStdString();
    EXPECT_EQ(m_http.requestCount(), 6);
    // The process is killed while the two stalled posts still hang.
    process.kill();
    process.waitForFinished(5000);

    const QList<QStringList> saved = m_tree.savedSiteList();
    ASSERT_EQ(saved.size(), 6);
    // Each finished site must already be saved as Update, while the two stalled sites stay New.
    for (const QStringList &fields : saved) {
        const bool stalled = fields.value(0) == q("Bravo") || fields.value(0) == q("Delta");
        EXPECT_EQ(fields.value(1), stalled ? q("New") : q("Update")) << fields.join(q(" | ")).toStdString();
    }
}

} // namespace
