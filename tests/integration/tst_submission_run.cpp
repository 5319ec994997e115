/*
 * Runs the submission run end to end against a data tree written fresh for each test, with
 * loopback HTTP, FTP and mail servers receiving the transfers, and checks what reaches the
 * servers, the saved site list, the report pages and the run's counters. RunEnv builds the core
 * over the tree and wires the run to ScriptedQuestions, which answers every prompt from fields a
 * test sets, and to TestTransports, which forwards to the live transports unless a test scripts an
 * upload or mail result. A test writes its tree, calls start(), then takes the outcome from
 * runToEnd, while pressWhen or signal handlers play the user's Skip and Cancel.
 * SeveralSitesAtOnceTest swaps in TimedTransports, whose transfers end on timers, to compare runs
 * that serve one site at a time with runs that serve several.
 */
#include "LoopbackServers.h"
#include "RunDataTree.h"
#include "RunToEnd.h"
#include "ScopedUmask.h"
#include "TestMailServer.h"
#include "platform/Clock.h"
#include "submission/SubmissionSession.h"

#include "engines/EngineLibrary.h"
#include "platform/CredentialStore.h"
#include "platform/FlagStore.h"
#include "reports/ReportWriter.h"
#include "reports/RunReportLog.h"
#include "reports/RunSummary.h"
#include "shell/AppContext.h"
#include "store/ApplicationStore.h"
#include "store/DataTree.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"
#include "submission/LiveTransports.h"
#include "submission/RunMonitor.h"
#include "submission/RunQuestions.h"
#include "submission/SubmissionRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

namespace {

// Most texts in the tests pass through this, so comparisons are QString against QString rather
// than against raw literals.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/// Answers the run's questions from a script and keeps what was asked.
class ScriptedQuestions : public RunQuestions
{
public:
    // Each call is counted; the run keeps asking while the settings are still incomplete, so a
    // script that fills one setting per call is asked once for each missing setting.
    bool fillMailSettings() override
    {
        ++mailSettingsAsked;
        // With no script the settings stay unfilled and false tells the run so, which ends the
        // start as Refused.
        if (!fillMail)
            return false;
        fillMail(); // the user fills them in
        return true;
    }
    // Each refusal is kept with its kind; the refusal tests expect exactly one entry per refused
    // start.
    void refuse(Refusal kind, const QString &text) override { refusals.append({kind, text}); }
    // Keeps every save question in the order asked, so tests can check that the application is
    // offered before the company.
    Reply ask(const QString &question) override
    {
        saveQuestions.append(question);
        // An exhausted script answers Cancel, so a test that sets no replies stops at the first
        // save question.
        if (saveReplies.empty())
            return Reply::Cancel;
        const Reply reply = saveReplies.front();
        saveReplies.pop_front();
        return reply;
    }
    // The figures are kept before the answer, so a declined verification still leaves one entry to
    // check.
    bool confirmRun(const VerificationFigures &f) override
    {
        figures.append(f);
        return startRun;
    }
    // Counted so the Cancel tests can check that exactly one confirmation was asked.
    bool confirmCancel() override
    {
        ++cancelAsked;
        return cancelYes;
    }
    // The offered path is compared with the report writer's main page path, and the figures with
    // the run's end counts.
    void offerReport(const QString &path, const RunFigures &runFigures) override
    {
        offered.append(path);
        endFigures.append(runFigures);
    }
    void passwordNotice(const PasswordNotice &) override {}
    // The save runs at once and counts as done, so no retry prompt ever appears.
    bool attempt(const std::function<void()> &save) override
    {
        save();
        return true;
    }
    // Both lines are joined without a separator into one entry.
    void showError(const QString &line1, const QString &line2) override { errors.append(line1 + line2); }

    // Plays the user filling the mail settings; it edits workspace.settings, which the run reads
    // when it checks them again.
    std::function<void()> fillMail;
    int mailSettingsAsked = 0;
    QList<QPair<Refusal, QString>> refusals;
    // Consumed from the front, one reply per save question.
    std::deque<Reply> saveReplies;
    QStringList saveQuestions;
    // True lets the verification proceed; false declines it.
    bool startRun = true;
    QList<VerificationFigures> figures;
    int cancelAsked = 0;
    // True confirms every Cancel the run asks about.
    bool cancelYes = true;
    QStringList offered;
    QList<RunFigures> endFigures;
    QStringList errors;
};

/// The HTTP phase is the program's own; the FTP attempts and the mails are
/// scripted here, each able to act as the user during its transfer.
class TestTransports : public SubmissionTransports
{
public:
    // Holds a reference only; RunEnv declares the live transports before these, so they are
    // destroyed after them.
    explicit TestTransports(LiveTransports &live) : m_live(live) {}

    // Run preparation is never scripted and always reaches the live transports.
    void prepareRun(const ProgramSettings &settings) override { m_live.prepareRun(settings); }
    /// Without a scripted result the program's own FTP upload runs.
    void uploadAttempt(const SiteTransfer &site, bool passive, Done done) override
    {
        // Attempts are numbered from one, so a script sees 1 on the first try; with FTPRetries=3
        // and every attempt failing the count ends at 4.
        ++uploadAttempts;
        // Only the last attempt's mode is kept, enough to check that FTPPassiveMode=1 reaches the
        // upload.
        lastPassive = passive;
        if (upload)
            done(upload(uploadAttempts));
        else
            m_live.uploadAttempt(site, passive, std::move(done));
    }
    // Forms always go to the live transport, so each form post reaches a real loopback server.
    void postForm(const SiteTransfer &site, Done done) override { m_live.postForm(site, std::move(done)); }
    /// With `liveMail` the program's own mail form sends to the server.
    void sendMail(const SiteTransfer &site, bool copy, Done done) override
    {
        // Every mail and copy is recorded before the choice between live and scripted sending, so
        // a failing copy still shows in the list.
        mails.append({site.isNew, site.row, copy});
        if (liveMail)
            m_live.sendMail(site, copy, std::move(done));
        else
            done(copy ? copyResult : mailResult);
    }
    void stop(int row, Stop how) override
    {
        // Every stop counts here whatever its kind, so a Skip or a Cancel during an upload each
        // add one.
        ++ftpAborts;
        // Only a Skip counts as a mail cancel; a Cancel that lets a message finish leaves
        // mailCancels at zero.
        if (how == Stop::Skip)
            ++mailCancels;
        // Forwarded in every case, so the live transfer really ends.
        m_live.stop(row, how);
    }

    struct Mail
    {
        bool isNew;
        int row;
        bool copy;
        // The defaulted comparison lets a whole list of mails be compared with one EXPECT_EQ.
        bool operator==(const Mail &) const = default;
    };
    // Given the attempt number, returns whether that attempt succeeded; it may also act as the
    // user, as the Skip and Cancel tests do.
    std::function<bool(int attempt)> upload;
    int uploadAttempts = 0;
    bool lastPassive = false;
    QList<Mail> mails;
    // True sends both message and copy through the live mail form to a real server.
    bool liveMail = false;
    bool mailResult = true;
    bool copyResult = true;
    int ftpAborts = 0;
    int mailCancels = 0;

private:
    LiveTransports &m_live;
};

/// The program's core over a run data tree, with the run wired to scripted
/// questions and transports.
struct RunEnv
{
    // The tree comes first, so it outlives everything built over its folder; members are destroyed
    // in reverse order of declaration.
    RunDataTree tree;
    Workspace workspace;
    MemoryFlagStore flags;
    MemoryCredentialStore credentials;
    // Built from workspace, flags and the tree's path, all declared earlier, so they outlive it.
    std::unique_ptr<AppContext> global;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<ReportWriter> reports;
    std::unique_ptr<RunReportLog> log;
    // Declared before the live transports, which keep a reference to it for their prompts.
    ScriptedQuestions questions;
    std::unique_ptr<LiveTransports> live;
    // Declared after the live transports, so it is destroyed first and never holds a dangling
    // reference.
    std::unique_ptr<TestTransports> transports;
    // The run's day is fixed; the time of day is the real one, so every run has a report folder of its own.
    Clock::Override day{[] { return QDateTime(QDate(2026, 3, 4), QTime::currentTime()); }};

    /// Starts the core over the tree as written and loads "Tool".
    void start()
    {
        // Set in the flag store before the context that takes the store is built.
        flags.setFlag(QString::fromLatin1(AppContext::Convert210), true);
        global = std::make_unique<AppContext>(workspace, flags, tree.path());
        ASSERT_TRUE(global->StartUp());
        // Reads the tree's settings file, with passwords going to the in-memory credential store,
        // which lets tests count its calls.
        settingsStore = std::make_unique<SettingsStore>(global->tree().settingsFile(), credentials);
        settingsStore->LoadSettings(workspace.settings);
        // The verification figures later name this application, so every test posts for it.
        global->applications().LoadApplication(QStringLiteral("Tool"));
        SubmissionSession &session = global->session();
        // The writer and the log both follow the same run monitor, so report pages and log lines
        // come from one source.
        reports = std::make_unique<ReportWriter>(global->tree(), workspace, session.runMonitor);
        log = std::make_unique<RunReportLog>(*reports, session.runMonitor);
        // The live transports share the session, the log and the scripted questions, so prompts
        // raised while sending reach the script too.
        live = std::make_unique<LiveTransports>(*global->engineLibrary(), workspace, session, global->tree(),
                                                *log, *settingsStore, questions);
        transports = std::make_unique<TestTransports>(*live);
        // The transports handed to the run are the scripted wrapper, so every transfer passes
        // through its counters.
        session.run.setServices({&workspace, &global->tree(), global->engineLibrary(), &session.runMonitor,
                                 reports.get(), &questions, transports.get()});
        // Counts the site list once before any test acts; no confirmation is asked here, since the
        // figures list is still empty right after start.
        session.run.VerifyRun();
    }
};

class SubmissionRunTest : public ::testing::Test
{
protected:
    // The event loop, timers and queued calls all need a QCoreApplication; one is made only if
    // none exists yet.
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            // argc and argv are static because QCoreApplication keeps references to them for its
            // whole lifetime.
            static int argc = 1;
            static char name[] = "submission_run_tests";
            static char *argv[] = {name, nullptr};
            s_app = std::make_unique<QCoreApplication>(argc, argv);
        }
    }
    static void TearDownTestSuite() { s_app.reset(); }

    // m_http is a fixture member, so each test gets its own recording server, started before the
    // tree is written.
    void SetUp() override
    {
        ASSERT_TRUE(m_http.started()) << m_http.problem().toStdString();
        fresh();
    }
    /// A new tree and core (for each row of a table).
    void fresh() { m_env = std::make_unique<RunEnv>(); }
    void start() { m_env->start(); }

    RunDataTree &tree() { return m_env->tree; }
    SubmissionRun &run() { return m_env->global->session().run; }
    ScriptedQuestions &questions() { return m_env->questions; }
    TestTransports &transports() { return *m_env->transports; }
    ReportWriter &reports() { return *m_env->reports; }
    // The run monitor's log, where lines such as SKIPPED and ERROR entries appear.
    const QStringList &runLog() const { return m_env->global->session().runMonitor.log.lines(); }
    // The fixed day in the site list's short format, compared with each posted entry's date field.
    QString today() const { return SiteList::shortDateText(QDate(2026, 3, 4)); }
    QString url(const char *path) const { return m_http.url(q(path)); }
    /// The target of the n-th request the server received.
    QByteArray requestTarget(int n) const { return m_http.request(n).split(' ').value(1); }
    // Any subfolder under reports means the run began writing a report; a refused start must leave
    // none.
    bool reportFolderExists() const
    {
        return !QDir(m_env->tree.file(QStringLiteral("reports")))
                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty();
    }

    /// The user's click: `press` runs once, from the run's waiting, as soon as
    /// `ready` holds.
    void pressWhen(std::function<bool()> ready, std::function<void()> press)
    {
        // The timer fires on the event loop, so ready is checked only while the run is waiting
        // there, between its steps.
        QObject::connect(&m_watch, &QTimer::timeout, &m_watch, [this, ready, press] {
            if (!ready())
                return;
            m_watch.stop();
            press();
        });
        // Polls every 20 ms until ready holds.
        m_watch.start(20);
    }

    inline static std::unique_ptr<QCoreApplication> s_app;
    RecordingHttpServer m_http;
    std::unique_ptr<RunEnv> m_env;
    QTimer m_watch;
};

// Three form sites must be posted in list order, each posted entry marked as an update with the
// day's date, and the post flag follows the ResetToNoPost setting.
TEST_F(SubmissionRunTest, PostsEverySiteInListOrderAndWritesTheResultsIntoTheSiteList)
{
    const struct
    {
        const char *name;
        const char *resetToNoPost;
        const char *postAfter;
    } cases[] = {{"ResetToNoPost on", "1", "N"}, {"ResetToNoPost off", "0", "Y"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A server per row, so its request numbering restarts at 1 for each case.
        RecordingHttpServer server;
        ASSERT_TRUE(server.started());
        fresh();
        RunDataTree &tree = m_env->tree;
        tree.writeSettings({q("ResetToNoPost=") + q(c.resetToNoPost)});
        tree.addFormSite(q("Alpha"), server.url(q("/alpha")));
        tree.addFormSite(q("Beta"), server.url(q("/beta")));
        tree.addFormSite(q("Gamma"), server.url(q("/gamma")));
        start();

        // Verification has not been asked before the run starts.
        ASSERT_EQ(questions().figures.size(), 0);
        EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);

        ASSERT_EQ(questions().figures.size(), 1);
        EXPECT_EQ(questions().figures[0].application, q("Tool"));
        EXPECT_EQ(questions().figures[0].company, q("Acme"));
        // All three sites are counted, and all three by HTTP.
        EXPECT_EQ(questions().figures[0].counts.total, 3);
        EXPECT_EQ(questions().figures[0].counts.http, 3);
        EXPECT_EQ(server.requestCount(), 3);
        EXPECT_EQ(server.request(1).left(12), "POST /alpha ");
        EXPECT_EQ(server.request(3).left(12), "POST /gamma ");
        // The second request's last line is the form body naming the application.
        EXPECT_TRUE(server.request(2).endsWith("app=Tool\r\n"));

        const QList<QStringList> saved = tree.savedSiteList();
        ASSERT_EQ(saved.size(), 3);
        for (const QStringList &fields : saved) {
            SCOPED_TRACE(fields.join(q(" | ")).toStdString());
            // Field 1 is the submit kind, field 4 the date and field 5 the post flag.
            EXPECT_EQ(fields.value(1), q("Update"));
            EXPECT_EQ(fields.value(4), today());
            EXPECT_EQ(fields.value(5), q(c.postAfter));
        }
        EXPECT_EQ(reports().successCount(), 3);
        EXPECT_EQ(reports().failureCount(), 0);
        EXPECT_EQ(questions().offered, QStringList{reports().mainPagePath()});
        EXPECT_TRUE(QFileInfo::exists(reports().mainPagePath()));
        EXPECT_TRUE(QFileInfo::exists(reports().sitePagePath(q("Beta"), q("HTTP"))));
        EXPECT_FALSE(run().posting());
        // Three succeeded and nothing else; the end figures are offered once.
        EXPECT_EQ(questions().endFigures, QList<RunFigures>{(RunFigures{3, 0, 0, 0})});
        // The counters keep the run's final figures, also when the site list
        // is counted again; only the counts follow it.
        EXPECT_EQ(run().sitesToPost(), 0);
        EXPECT_EQ(run().sitesProcessed(), 3);
        EXPECT_EQ(run().progressPosition(), 3);
        // Counting again changes the counts only: total becomes 3 with flags left on and 0 with
        // them reset, while processed and progress stay at 3.
        run().VerifyRun();
        EXPECT_EQ(run().counts().total, q(c.postAfter) == q("Y") ? 3 : 0);
        EXPECT_EQ(run().sitesProcessed(), 3);
        EXPECT_EQ(run().progressPosition(), 3);

        // The next run of the same list: with the flags left on, everything
        // again. The wrapped description left the application changed.
        questions().saveReplies = {Reply::No};
        // Flags left on: the second run posts all three again, so the server has six requests in
        // all.
        if (q(c.postAfter) == q("Y")) {
            questions().figures.clear();
            EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
            EXPECT_EQ(server.requestCount(), 6);
            // Twenty characters reach " H" of the request line, showing the update target carries
            // the query and nothing more.
            EXPECT_EQ(server.request(4).left(20), "POST /alpha?update H");
        } else {
            // Flags reset: nothing is set to post, so the start is refused with the run's no-sites
            // text.
            EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Refused);
            EXPECT_EQ(questions().refusals.value(0).second, SubmissionRun::noSitesText());
        }
    }
}

// Each row breaks one condition checked before the start; the run must refuse with that message,
// show no verification and leave the server and reports folder untouched.
TEST_F(SubmissionRunTest, ChecksBeforeTheStartRefuseWithTheirMessageAndPostNothing)
{
    const struct
    {
        const char *name;
        std::function<void(RunDataTree &)> prepare;
        const char *message;
        RunQuestions::Refusal kind;
    } cases[] = {
        // The application names a company that companies.dat no longer lists:
        // its load left the company selector empty.
        {"company no longer listed",
         [](RunDataTree &t) { t.writeBytes(q("companies/companies.dat"), "Bolt\r\n"); },
         "You have not selected a company name for the app to submit.", RunQuestions::Refusal::Plain},
        {"no 8-character name", [](RunDataTree &t) { t.writeApplication({q("8CHAR=")}); },
         "The 8 Character Filename for this app is blank.", RunQuestions::Refusal::Plain},
        {"no status", [](RunDataTree &t) { t.writeApplication({q("STATUS=")}); },
         "You have not selected the status for this application", RunQuestions::Refusal::Plain},
        {"archive missing", [](RunDataTree &t) { t.writeApplication({q("PATH=/nonexistent/tool.zip")}); },
         "You have selected an invalid local path for this application's file.",
         RunQuestions::Refusal::Plain},
        {"icon path set but missing",
         [](RunDataTree &t) { t.writeApplication({q("ICOPATH=/nonexistent/a.ico")}); },
         "You have selected an invalid path for the Ico file.", RunQuestions::Refusal::Plain},
        {"other file set but missing",
         [](RunDataTree &t) { t.writeApplication({q("OTHERPATH=/nonexistent/o")}); },
         "You have selected an invalid path for the \"Other\" file.", RunQuestions::Refusal::Plain},
        {"no site set to post",
         [](RunDataTree &t) {
             // Overwrites the site list with one entry that is not set to post.
             t.writeBytes(q("data/Tool_SITES.dat"), "Zeta\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1N\r\n");
         },
         "You do not have any sites set to post!", RunQuestions::Refusal::Error},
        {"a category not set",
         [](RunDataTree &t) {
             // Alpha posts no form; Beta uses a second category whose value is still NOT SET!,
             // with a category file present.
             t.addSite({q("Alpha"), {q("USE_HTTP_POST=0")}});
             RunDataTree::Site s{q("Beta"), {q("USE_CAT2=1")}};
             s.category2 = q("NOT SET!");
             t.addSite(s);
             t.writeBytes(q("cat/Beta Cat2.cat"), "a\">A\r\n");
         },
         "You have a site set to post against that needs a category set. Please set before posting!",
         RunQuestions::Refusal::Error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Zeta is added before each row's change, so the list holds at least one postable form
        // site unless the row rewrites the list.
        tree().addFormSite(q("Zeta"), url("/zeta"));
        c.prepare(tree());
        start();
        QList<int> selected;
        // Records which row the run asks the window to select; only the category row expects one.
        QObject::connect(&run(), &SubmissionRun::siteSelectionRequested, &run(),
                         [&](int row) { selected.append(row); });

        EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Refused);
        ASSERT_EQ(questions().refusals.size(), 1);
        EXPECT_EQ(questions().refusals[0].first, c.kind);
        EXPECT_EQ(questions().refusals[0].second, q(c.message));
        EXPECT_TRUE(questions().figures.isEmpty());
        // m_http is shared by all rows, so a zero count means no row posted anything.
        EXPECT_EQ(m_http.requestCount(), 0);
        // Refusals come before the report folder is made.
        EXPECT_FALSE(reportFolderExists());
        EXPECT_FALSE(run().posting());
        if (q(c.name) == q("a category not set")) {
            EXPECT_EQ(selected, QList<int>{1}); // Beta, between Alpha and Zeta
        }
    }
}

// Missing mail settings are asked for until complete, and declining the verification then stops
// the start.
TEST_F(SubmissionRunTest, MailSettingsAreAskedForUntilFilledAndADeclinedVerificationStopsTheStart)
{
    // SMTP and NAME are blanked; the fill script below sets them one per call.
    tree().writeSettings({q("SMTP="), q("NAME=")});
    tree().addFormSite(q("Alpha"), url("/alpha"));
    start();

    // Nobody can fill them in (the command line): the start is refused.
    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Refused);
    // Unfilled settings end the start after a single ask.
    EXPECT_EQ(questions().mailSettingsAsked, 1);

    // The user fills in one setting at a time: asked again until all three are set.
    questions().mailSettingsAsked = 0;
    int filled = 0;
    // The first call sets SMTP, the check still finds NAME empty and asks again; the second call
    // sets NAME, so the count is 2.
    questions().fillMail = [&] {
        ProgramSettings &s = m_env->workspace.settings;
        (filled++ == 0 ? s.SMTP : s.NAME) = q("set");
    };
    // The verification is then shown once and declined, so the start is still Refused.
    questions().startRun = false;
    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Refused);
    EXPECT_EQ(questions().mailSettingsAsked, 2);
    EXPECT_EQ(questions().figures.size(), 1);
    EXPECT_EQ(m_http.requestCount(), 0);
    EXPECT_FALSE(reportFolderExists());
}

// Changed records are offered for saving in a fixed order before the start, and Cancel on any of
// them stops it.
TEST_F(SubmissionRunTest, UnsavedRecordsAreOfferedInOrderAndCancelStops)
{
    tree().addFormSite(q("Alpha"), url("/alpha"));
    start();
    // Both records marked changed, with the application's version edited in memory.
    m_env->workspace.applicationChanged = true;
    m_env->workspace.companyChanged = true;
    m_env->workspace.application.VERSION = q("3.0");
    // No for the application, then Cancel for the company: the start stops with nothing sent.
    questions().saveReplies = {Reply::No, Reply::Cancel};

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Refused);
    EXPECT_EQ(questions().saveQuestions, (QStringList{q("Would you like to save Tool?"),
                                                      q("Would you like to save Changed Company Info?")}));
    EXPECT_EQ(m_http.requestCount(), 0);

    // Yes saves the application before the run.
    questions().saveQuestions.clear();
    // Yes writes the application's data file before the run; No leaves the company unsaved and the
    // run goes on.
    questions().saveReplies = {Reply::Yes, Reply::No};
    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    EXPECT_TRUE(tree().readBytes(q("data/Tool.dat")).contains("VERSION=3.0"));
}

// Failed uploads are retried as often as FTPRetries allows, and a site whose upload fails never
// posts its form or sends its mail.
TEST_F(SubmissionRunTest, FailedFtpAttemptsAreRetriedAndKeepTheSiteFromItsFormAndMail)
{
    const struct
    {
        const char *retries;
        int attempts;
    } cases[] = {{"3", 4}, {"0", 1}, {"-2", 1}, {"1", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.retries);
        fresh();
        tree().writeSettings({q("FTPRetries=") + q(c.retries), q("FTPPassiveMode=1")});
        tree().addFormSite(q("Alpha"), url("/alpha"),
                           {q("USE_FTP_UPLOAD=1"), q("USE_EMAIL=1"), q("EMAIL_TONAME=files@alpha.test")});
        tree().addFormSite(q("Beta"), url("/beta"));
        // The fixture's server keeps counting across rows, so each row counts only what it added.
        const int requestsBefore = m_http.requestCount();
        start();
        // Every attempt fails without touching the network.
        transports().upload = [](int) { return false; };

        EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
        EXPECT_EQ(transports().uploadAttempts, c.attempts);
        EXPECT_TRUE(transports().lastPassive);
        // The failed upload keeps Alpha's mail from going out.
        EXPECT_TRUE(transports().mails.isEmpty());
        // Only Beta's form went out.
        EXPECT_EQ(m_http.requestCount(), requestsBefore + 1);
        EXPECT_EQ(requestTarget(requestsBefore + 1), "/beta");
        EXPECT_EQ(reports().failureCount(), 1);
        EXPECT_EQ(reports().successCount(), 1);
        ASSERT_EQ(run().outcomes().size(), 2);
        EXPECT_FALSE(run().outcomes()[0].ok);
        // Only FTP is listed, since the form and mail were never tried.
        EXPECT_EQ(run().outcomes()[0].transports, QStringList{q("FTP")});
        // A failed site keeps its entry as it was.
        EXPECT_EQ(tree().savedSiteList().value(0).value(1), q("New"));
        EXPECT_EQ(tree().savedSiteList().value(1).value(1), q("Update"));
    }
}

// A Skip pressed during an upload ends that site's attempts, fails it, and the run goes on to the
// next site.
TEST_F(SubmissionRunTest, SkipDuringAnFtpUploadEndsTheAttemptsFailsTheSiteAndGoesOn)
{
    tree().addFormSite(q("Alpha"), url("/alpha"), {q("USE_FTP_UPLOAD=1")});
    tree().addFormSite(q("Beta"), url("/beta"));
    start();
    // The user presses Skip while the first upload runs; the aborted upload fails.
    transports().upload = [this](int) {
        run().skip();
        return false;
    };

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    EXPECT_EQ(transports().uploadAttempts, 1);
    // The skip stops the transfer once, and no further attempt follows it.
    EXPECT_EQ(transports().ftpAborts, 1);
    EXPECT_EQ(m_http.requestCount(), 1);
    EXPECT_EQ(requestTarget(1), "/beta");
    EXPECT_TRUE(runLog().contains(q("SKIPPED -> Alpha")));
    ASSERT_EQ(run().outcomes().size(), 2);
    EXPECT_TRUE(run().outcomes()[0].skipped);
    EXPECT_FALSE(run().outcomes()[0].ok);
    EXPECT_EQ(run().outcomes()[0].log.last(), q("SKIPPED -> Alpha"));
    EXPECT_TRUE(run().outcomes()[1].ok);
    EXPECT_EQ(reports().failureCount(), 1);
    // The report counts the skipped site among failures, yet the end figures put it in the third
    // place, not the second where the cancelled-run test has its failed site.
    EXPECT_EQ(questions().endFigures, QList<RunFigures>{(RunFigures{1, 0, 1, 0})});
}

// A confirmed Cancel during the third post stops the run; that site fails, later sites are not
// attempted, and the counters stay where the run ended.
TEST_F(SubmissionRunTest, CancelDuringTheThirdSitesPostEndsTheRunAndLeavesLaterEntriesAlone)
{
    tree().addFormSite(q("Alpha"), url("/alpha"));
    tree().addFormSite(q("Beta"), url("/beta"));
    // Charlie posts to a stalling path, so its request stays open while the user presses Cancel.
    tree().addFormSite(q("Charlie"), url("/stall"));
    tree().addFormSite(q("Delta"), url("/delta"));
    start();
    // The user presses Cancel once the third post has reached the server, and confirms.
    pressWhen([&] { return m_http.requestCount() == 3 && run().posting(); }, [&] { run().cancel(); });
    QList<int> toPost;
    // Samples the sites-to-post counter at each site's end.
    QObject::connect(&run(), &SubmissionRun::siteFinished, &run(),
                     [&] { toPost.append(run().sitesToPost()); });

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Cancelled);
    EXPECT_EQ(questions().cancelAsked, 1);
    EXPECT_EQ(m_http.requestCount(), 3);
    EXPECT_EQ(reports().successCount(), 2);
    EXPECT_EQ(reports().failureCount(), 1);
    EXPECT_TRUE(runLog().contains(q("ERROR:  [Operation has been canceled]")))
        << runLog().join(q("\n")).toStdString();
    // The counters fell by one per processed site; the cancelled one did not
    // move them, and they stay where the run ended.
    EXPECT_EQ(toPost, (QList<int>{3, 2, 2}));
    EXPECT_FALSE(run().posting());
    EXPECT_EQ(run().sitesToPost(), 2);
    EXPECT_EQ(run().sitesProcessed(), 2);
    EXPECT_EQ(run().progressPosition(), 2);
    EXPECT_EQ(questions().offered.size(), 1);
    // Every site of the run has its result; the one Cancel never reached too.
    QStringList results;
    for (const ReportWriter::SiteRecord &record : reports().siteResults())
        results.append(record.site + q(": ") + siteResultText(record.result));
    // Delta gets a result of its own although Cancel stopped the run before its turn.
    EXPECT_EQ(results, (QStringList{q("Alpha: succeeded"), q("Beta: succeeded"), q("Charlie: failed"),
                                    q("Delta: not attempted")}));
    EXPECT_EQ(questions().endFigures, QList<RunFigures>{(RunFigures{2, 1, 0, 1})});
    EXPECT_TRUE(QFileInfo::exists(reports().mainPagePath()));
    const QList<QStringList> saved = tree().savedSiteList();
    ASSERT_EQ(saved.size(), 4);
    EXPECT_EQ(saved[0].value(1), q("Update"));
    EXPECT_EQ(saved[1].value(1), q("Update"));
    // Charlie and Delta keep their entries exactly as written.
    EXPECT_EQ(saved[2], (QStringList{q("Charlie"), q("New"), q("N/A"), q("N/A"), q("Unknown"), q("Y")}));
    EXPECT_EQ(saved[3], (QStringList{q("Delta"), q("New"), q("N/A"), q("N/A"), q("Unknown"), q("Y")}));
}

// A Cancel that arrives between two sites ends the run before the next one starts, and that site
// is recorded as not attempted.
TEST_F(SubmissionRunTest, ACancelBetweenTwoSitesEndsTheRunWithTheNextSiteNotAttempted)
{
    tree().addFormSite(q("Alpha"), url("/alpha"));
    tree().addFormSite(q("Beta"), url("/beta"));
    tree().addFormSite(q("Charlie"), url("/charlie"));
    start();
    // The user's Cancel reaches the window once Alpha is done, before Beta's turn.
    QObject::connect(&run(), &SubmissionRun::siteFinished, &run(), [this](const SiteOutcome &o) {
        if (o.site == q("Alpha"))
            QMetaObject::invokeMethod(
                &run(), [this] { run().cancel(); }, Qt::QueuedConnection);
    });
    QList<int> toPost;
    QObject::connect(&run(), &SubmissionRun::siteFinished, &run(),
                     [&] { toPost.append(run().sitesToPost()); });

    const SubmissionRun::Outcome outcome = runToEnd(run());
    EXPECT_EQ(outcome, SubmissionRun::Outcome::Cancelled);
    EXPECT_EQ(questions().cancelAsked, 1);
    EXPECT_EQ(m_http.requestCount(), 1);
    // Beta gets an outcome but Charlie gets none.
    ASSERT_EQ(run().outcomes().size(), 2);
    EXPECT_TRUE(run().outcomes()[0].ok);
    const SiteOutcome &beta = run().outcomes()[1];
    EXPECT_EQ(beta.site, q("Beta"));
    EXPECT_FALSE(beta.attempted);
    EXPECT_FALSE(beta.ok);
    EXPECT_TRUE(beta.cancelled);
    EXPECT_TRUE(beta.transports.isEmpty());
    // Beta is neither a success nor a failure, and the counters did not move for it.
    EXPECT_EQ(reports().successCount(), 1);
    EXPECT_EQ(reports().failureCount(), 0);
    // Three to post: Alpha's end leaves 2, and Beta's not-attempted end leaves 2 as well.
    EXPECT_EQ(toPost, (QList<int>{2, 2}));
    // The command line's summary gives Beta a result of its own.
    const QJsonObject summary = RunSummary::json(run(), reports(), q("Tool"), outcome);
    EXPECT_TRUE(summary.value(q("cancelled")).toBool());
    EXPECT_EQ(summary.value(q("succeeded")).toInt(), 1);
    EXPECT_EQ(summary.value(q("failed")).toInt(), 0);
    const QJsonArray sites = summary.value(q("sites")).toArray();
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0].toObject().value(q("result")).toString(), q("succeeded"));
    EXPECT_EQ(sites[1].toObject().value(q("site")).toString(), q("Beta"));
    EXPECT_EQ(sites[1].toObject().value(q("result")).toString(), q("not attempted"));
    // The fallback of true makes a missing "ok" key fail the check.
    EXPECT_FALSE(sites[1].toObject().value(q("ok")).toBool(true));
    // A site never attempted gets no HTTP page.
    EXPECT_FALSE(QFileInfo::exists(reports().sitePagePath(q("Beta"), q("HTTP"))));
    QFile mainPage(reports().mainPagePath());
    ASSERT_TRUE(mainPage.open(QIODevice::ReadOnly));
    const QByteArray main = mainPage.readAll();
    // The main page shows one success and no failure, so the not-attempted Beta counts as neither.
    EXPECT_TRUE(
        main.contains("# of Successful Submissions</small></font></td>\r\n    <td width=\"243\"><small>"
                      "<font face=\"Arial\">1<"))
        << main.constData();
    EXPECT_TRUE(main.contains("# of Failed Submissions</small></font></td>\r\n    <td width=\"243\"><small>"
                              "<font face=\"Arial\">0<"));
    EXPECT_EQ(questions().offered.size(), 1);
    EXPECT_FALSE(run().posting());
    const QList<QStringList> saved = tree().savedSiteList();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved[0].value(1), q("Update"));
    EXPECT_EQ(saved[1], (QStringList{q("Beta"), q("New"), q("N/A"), q("N/A"), q("Unknown"), q("Y")}));
    EXPECT_EQ(saved[2], (QStringList{q("Charlie"), q("New"), q("N/A"), q("N/A"), q("Unknown"), q("Y")}));
}

// A Cancel requested during an upload is taken in only after the FTP page is written, and the
// site's form must then not be posted.
TEST_F(SubmissionRunTest, ACancelThatCameWhileASitesPageWasWrittenEndsTheRunAfterThatPage)
{
    tree().addFormSite(q("Alpha"), url("/alpha"), {q("USE_FTP_UPLOAD=1")});
    tree().addFormSite(q("Beta"), url("/beta"));
    start();
    // The Cancel is pressed as the upload ends; the run takes it in only once
    // it has written the FTP page, and then must not start Alpha's form.
    transports().upload = [this](int) {
        // Queued, so the request is handled by the event loop after the upload has reported
        // success.
        QMetaObject::invokeMethod(
            &run(), [this] { run().requestCancel(); }, Qt::QueuedConnection);
        return true;
    };

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Cancelled);
    EXPECT_EQ(m_http.requestCount(), 0);
    ASSERT_EQ(run().outcomes().size(), 1);
    EXPECT_TRUE(run().outcomes()[0].cancelled);
    // Alpha counts as ok and cancelled, yet its entry stays New since its form was never posted.
    EXPECT_TRUE(run().outcomes()[0].ok);
    EXPECT_EQ(run().outcomes()[0].transports, QStringList{q("FTP")});
    EXPECT_EQ(reports().successCount(), 1);
    EXPECT_EQ(tree().savedSiteList().value(0).value(1), q("New"));
}

// Site pages are saved behind the run: one that cannot be saved still ends the
// run as failed, with its file named, and the site list keeps the sites done.
TEST_F(SubmissionRunTest, ASitePageThatCannotBeSavedEndsTheRunAsFailed)
{
    tree().addFormSite(q("Alpha"), url("/alpha"));
    tree().addFormSite(q("Beta"), url("/beta"));
    tree().addFormSite(q("Gamma"), url("/gamma"));
    start();
    // Once Alpha is done, its run folder is moved away and a file takes its
    // place: no later page can be saved there.
    QString folder;
    QObject::connect(&run(), &SubmissionRun::siteFinished, &run(), [&](const SiteOutcome &outcome) {
        if (outcome.site != q("Alpha"))
            return;
        folder = reports().runFolder();
        // Moving the folder takes Alpha's written pages out of the way.
        QDir().rename(folder, folder + q(".moved"));
        // Opening for writing creates an empty file at the folder's path, so any later page saved
        // under it fails.
        QFile blocker(folder);
        // An ASSERT here ends only the handler, not the test.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    });

    // A page that cannot be saved fails the whole run.
    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Failed);
    ASSERT_FALSE(folder.isEmpty());
    // Alpha's page may still have been on its way: the first page lost is named.
    EXPECT_TRUE(run().errorText().startsWith(q("Cannot create file ") + folder + q("/")))
        << run().errorText().toStdString();
    EXPECT_FALSE(run().posting());
    // Alpha's entry was saved before its folder was moved, so it stays Update.
    EXPECT_EQ(tree().savedSiteList().value(0).value(1), q("Update"));
}

// The site list is written beside its file while each site is served and put
// in place as the site ends; after the run the folder holds the list alone.
TEST_F(SubmissionRunTest, TheSiteListSavedAfterEachSiteLeavesNothingBesideIt)
{
    tree().addFormSite(q("Alpha"), url("/alpha"));
    tree().addFormSite(q("Beta"), url("/beta"));
    start();
    // Reads the site list from disk at each site's end.
    QList<QList<QStringList>> savedAtEachEnd;
    QObject::connect(&run(), &SubmissionRun::siteFinished, &run(),
                     [&] { savedAtEachEnd.append(tree().savedSiteList()); });

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    ASSERT_EQ(savedAtEachEnd.size(), 2);
    // Each site's result is on the disk when it is told finished, the later one's not yet.
    EXPECT_EQ(savedAtEachEnd[0].value(0).value(1), q("Update"));
    EXPECT_EQ(savedAtEachEnd[0].value(1).value(1), q("New"));
    EXPECT_EQ(savedAtEachEnd[1].value(1).value(1), q("Update"));
    // The filter matches hidden files named after the list, so any leftover from writing beside it
    // would show.
    const QStringList beside = QDir(QFileInfo(tree().file(q("data/Tool_SITES.dat"))).absolutePath())
                                   .entryList({q(".Tool_SITES*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(beside.isEmpty()) << beside.join(q(" ")).toStdString();
}

// Sites with no transport to use succeed without sending anything, while a site the engine refuses
// is passed over without an outcome.
TEST_F(SubmissionRunTest, EntriesWithoutTransportsSucceedAndThoseTheEngineRefusesArePassedOver)
{
    // HTTP posting off and nothing else set, so this site has no transport at all.
    tree().addSite({q("Aquiet"), {q("USE_HTTP_POST=0")}});
    tree().addSite({q("Bfree"), {q("SITE_TYPE=1"), q("USE_HTTP_POST=0")}});
    // An address that is only blanks counts as none.
    tree().addSite({q("Cblank"), {q("USE_HTTP_POST=1"), q("HTTP_NEW_SCRIPT_URL=   "), q("USE_EMAIL=1")}});
    start();
    // The list built for a Shareware application stops the freeware site; the
    // user forces it on in memory, and the run still passes it over.
    SiteListEntry forced = m_env->global->session().siteList.at(1);
    // Setting the post flag in memory gets past the list but not the engine's own check.
    forced.P = q("Y");
    m_env->global->session().siteList.setEntry(1, forced);

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    // Only two outcomes: the forced site at row 1 has none.
    ASSERT_EQ(run().outcomes().size(), 2);
    EXPECT_EQ(run().outcomes()[0].site, q("Aquiet"));
    EXPECT_TRUE(run().outcomes()[0].transports.isEmpty());
    EXPECT_EQ(run().outcomes()[1].site, q("Cblank"));
    EXPECT_TRUE(run().outcomes()[1].ok);
    // No transfer began, so the run log stays empty.
    EXPECT_TRUE(runLog().isEmpty()) << runLog().join(q("\n")).toStdString();
    EXPECT_EQ(reports().successCount(), 2);
    EXPECT_EQ(m_http.requestCount(), 0);
    const QList<QStringList> saved = tree().savedSiteList();
    EXPECT_EQ(saved.value(0).value(1), q("Update"));
    // The passed-over site keeps New; the two without transports become Update.
    EXPECT_EQ(saved.value(1).value(1), q("New"));
    EXPECT_EQ(saved.value(2).value(1), q("Update"));
}

// Mail goes only after a form that succeeded, and a copy's failure does not change the site's
// result.
TEST_F(SubmissionRunTest, MailIsSentAfterASuccessfulFormAndItsCopyDoesNotCount)
{
    const QStringList mail = {q("USE_EMAIL=1"), q("EMAIL_TONAME=new@site.test"),
                              q("EMAIL_TONAME_UPDATE=upd@site.test"), q("EMAIL_SEND_COPY=1")};
    tree().addFormSite(q("Alpha"), url("/alpha"), mail);
    // The server answers this path with status 500, so Broken's form fails.
    tree().addFormSite(q("Broken"), url("/status/500"), mail);
    RunDataTree::Site update{q("Upd"), mail};
    // An update entry, so its mails go out with isNew false.
    update.submit = q("Update");
    tree().addSite(update);
    start();
    // Every copy fails; both other sites still succeed.
    transports().copyResult = false;

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    using Mail = TestTransports::Mail;
    // Broken's form failed: no mail for it.
    EXPECT_EQ(transports().mails,
              (QList<Mail>{{true, 0, false}, {true, 0, true}, {false, 2, false}, {false, 2, true}}));
    EXPECT_EQ(reports().successCount(), 2);
    EXPECT_EQ(reports().failureCount(), 1);
    EXPECT_EQ(run().outcomes()[0].transports, (QStringList{q("HTTP"), q("EMAIL")}));
}

/// A site page's text with the report's escapes undone.
QString pageText(const QString &path)
{
    // Read as Latin-1 and unescaped; an unreadable page gives an empty string, which fails later
    // contains checks.
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(page.readAll());
    text.replace(q("&lt;"), q("<")).replace(q("&gt;"), q(">")).replace(q("&quot;"), q("\""));
    // &amp; is undone last, so "&amp;lt;" becomes "&lt;" rather than "<".
    return text.replace(q("&amp;"), q("&"));
}

// With only-sites and dry run set, every transport writes what it would send to the site's pages,
// while no transfer is made and no file, list entry or password read changes.
TEST_F(SubmissionRunTest, OnlyAndDryRunWriteWhatEachTransportWouldSendAndChangeNothing)
{
    const struct
    {
        const char *name;
        QStringList archive;     // engine keys of the archive and the text file
        const char *archiveLine; // what the FTP page says of the archive
        const char *textLine;    // and of the text file
    } cases[] = {
        {"plain archive under its 8+3 name, text file beside it",
         {q("USE_8X3_FILENAME=1"), q("ADD_FILE_TO_ZIP=1")},
         "-> incoming/TOOL32.exe",
         "-> incoming/Tool-2.1.txt (text)"},
        {"zipped, text file inside",
         {q("USE_ZIP_FILE=1"), q("INCLUDE_IN_ZIP=1")},
         "-> incoming/tool.zip (a zip holding tool.exe with Tool-2.1.txt)",
         "Text file in the zip: Tool-2.1.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // A 1234-byte archive, whose size the mail page must name.
        tree().writeBytes(q("files/tool.exe"), QByteArray(1234, 'x'));
        tree().writeApplication(
            {q("PATH=") + tree().file(q("files/tool.exe")), q("FILENAME=tool32.exe"), q("8CHAR=TOOL32")});
        tree().writeSettings({q("SMTPUSERNAME=mailer")});
        tree().writeBytes(q("sites/Beta FTP_NEW.scp"), "About %APPNAME%\r\nVersion %APPVERSION%\r\n");
        tree().writeBytes(q("sites/Beta EMAIL_NEW.scp"), "Program: %APPNAME% %APPVERSION%\r\n");
        // Alpha is in the list but outside the only-sites filter.
        tree().addFormSite(q("Alpha"), url("/alpha"));
        tree().addFormSite(q("Beta"), url("/beta"),
                           QStringList{q("USE_FTP_UPLOAD=1"),
                                       q("FTP_SERVER=127.0.0.1:") + QString::number(unusedLoopbackPort()),
                                       q("LOGIN_NAME=ann"), q("LOGIN_PASSWORD=s3cret-word"),
                                       q("REMOTE_PATH=\\incoming/"),
                                       q("FTP_FILENAME=%APPNAME%-%APPVERSION%.txt"), q("USE_EMAIL=1"),
                                       q("EMAIL_TONAME=new@beta.test"), q("EMAIL_SUBJECT=New: %APPNAME%"),
                                       q("EMAIL_ATTACH_APPLICATION=1")} +
                               c.archive);
        m_env->credentials.write(q("SMTPPASSWORD"), q("smtp-s3cret"));
        start();
        transports().liveMail = true;
        const QByteArray listBefore = tree().readBytes(q("data/Tool_SITES.dat"));
        const QStringList filesBefore = QDir(tree().file(q("files"))).entryList(QDir::Files);
        const int credentialCalls = m_env->credentials.calls();
        // Lower case matches Beta, and the verification counts just the one site.
        run().setOnlySites({q("beta")});
        run().setDryRun(true);
        // Dry run is set on the run, the live transports and the report writer, each separately.
        m_env->live->setDryRun(true);
        reports().setDryRun(true);

        EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
        EXPECT_EQ(questions().figures.value(0).counts.total, 1);
        EXPECT_EQ(m_http.requestCount(), 0);
        // The site list file is byte for byte as before, and Beta stays New in memory.
        EXPECT_EQ(tree().readBytes(q("data/Tool_SITES.dat")), listBefore);
        EXPECT_EQ(m_env->global->session().siteList.at(1).Submit, q("New"));
        // Nothing was written beside the archive, and the mail password was not even read.
        EXPECT_EQ(QDir(tree().file(q("files"))).entryList(QDir::Files), filesBefore);
        // The credential store's call count proves the mail password was never read.
        EXPECT_EQ(m_env->credentials.calls(), credentialCalls);
        ASSERT_EQ(run().outcomes().size(), 1);
        EXPECT_TRUE(run().outcomes()[0].ok) << runLog().join(q("\n")).toStdString();
        EXPECT_EQ(run().outcomes()[0].transports, (QStringList{q("FTP"), q("HTTP"), q("EMAIL")}));
        EXPECT_TRUE(runLog().contains(q("Dry run: no FTP upload made to: Beta")));
        EXPECT_TRUE(runLog().contains(q("Dry run: no e-mail sent to: Beta")));

        const QString ftp = pageText(reports().sitePagePath(q("Beta"), q("FTP")));
        EXPECT_TRUE(ftp.contains(q("User: ann"))) << ftp.toStdString();
        // The 8+3 case names the archive from 8CHAR with the archive's extension; the backslash
        // before the remote path is not kept.
        EXPECT_TRUE(ftp.contains(q(c.archiveLine))) << ftp.toStdString();
        EXPECT_TRUE(ftp.contains(q(c.textLine))) << ftp.toStdString();
        EXPECT_TRUE(ftp.contains(q("About Tool")) && ftp.contains(q("Version 2.1"))) << ftp.toStdString();
        const QString http = pageText(reports().sitePagePath(q("Beta"), q("HTTP")));
        EXPECT_TRUE(http.contains(q("POST /beta HTTP/1.1"))) << http.toStdString();
        EXPECT_TRUE(http.contains(q("Content-Length: 10"))) << http.toStdString();
        const QString mail = pageText(reports().sitePagePath(q("Beta"), q("EMAIL")));
        for (const char *expected :
             {"login mailer", "MAIL FROM: <me@acme.test>", "RCPT TO: <new@beta.test>", "To: new@beta.test",
              "Subject: New: Tool", "X-Mailer: Sendora", "Program: Tool 2.1",
              "Attachment: tool.exe (1234 bytes", "filename=\"tool.exe\""}) {
            EXPECT_TRUE(mail.contains(q(expected))) << expected << "\n" << mail.toStdString();
        }
        for (const QString &page : {ftp, http, mail}) {
            // Neither password shows on any page.
            EXPECT_FALSE(page.contains(q("s3cret")));
        }
        QFile main(reports().mainPagePath());
        ASSERT_TRUE(main.open(QIODevice::ReadOnly));
        EXPECT_TRUE(main.readAll().contains("Dry Run"));
    }
}

/// The run's FTP phase against pyftpdlib: Sites "Files" (FTP, then a form and
/// a mail) and "Later" (a form only).
class SubmissionRunFtpTest : public SubmissionRunTest
{
protected:
    void addFtpSites(const FtpTestServer &ftp, const char *password)
    {
        // A 300000-byte archive, whose full size must reach the FTP server.
        tree().writeBytes(QStringLiteral("files/tool.zip"), QByteArray(300000, 'z'));
        tree().writeApplication({q("FILENAME=tool.zip")});
        tree().addFormSite(q("Files"), url("/files"),
                           {q("USE_FTP_UPLOAD=1"), q("FTP_SERVER=") + ftp.address(), q("LOGIN_NAME=ann"),
                            q("LOGIN_PASSWORD=") + q(password), q("REMOTE_PATH=incoming/"), q("USE_EMAIL=1"),
                            q("EMAIL_TONAME=files@site.test")});
        tree().addFormSite(q("Later"), url("/later"));
    }
    /// Whether the archive's upload is under way.
    std::function<bool()> uploading()
    {
        return [this] {
            // The upload counts as under way once the FTP transcript holds a Sending File line.
            return !m_env->global->session().runMonitor.ftplist.lines().filter(q("Sending File")).isEmpty();
        };
    }
};

TEST_F(SubmissionRunFtpTest, UploadsTheArchiveThenPostsAndMails)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.started()) << ftp.problem().toStdString();
    addFtpSites(ftp, "s3cret-word");
    start();
    // The transcript's clock moves a second per line.
    const Clock::Override ticking([ticks = std::make_shared<int>(0)] {
        return QDateTime(QDate(2026, 3, 4), QTime(9, 0, 0)).addSecs((*ticks)++);
    });

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    EXPECT_EQ(transports().uploadAttempts, 1);
    EXPECT_EQ(ftp.stored(q("users/ann/incoming/tool.zip")).size(), 300000)
        << ftp.files().join(q(", ")).toStdString();
    EXPECT_EQ(requestTarget(1), "/files");
    EXPECT_EQ(transports().mails.size(), 1);
    EXPECT_TRUE(run().outcomes()[0].ok) << runLog().join(q("\n")).toStdString();
    EXPECT_EQ(run().outcomes()[0].transports, (QStringList{q("FTP"), q("HTTP"), q("EMAIL")}));
    // The transcript of the upload is on the site's FTP page.
    QFile page(reports().sitePagePath(q("Files"), q("FTP")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString shown = QString::fromLatin1(page.readAll());
    EXPECT_TRUE(shown.contains(q("tool.zip")));
    // Copied after the attempts, each line shows the moment it was written.
    const QRegularExpression stamped(q(R"(<p><small><font face="Arial">\[9:00:(\d\d) AM\] - )"));
    QList<int> seconds;
    for (auto it = stamped.globalMatch(shown); it.hasNext();)
        seconds.append(it.next().captured(1).toInt());
    EXPECT_GT(seconds.size(), 5) << shown.toStdString();
    // The seconds rise through the page, showing each line kept the time it was written.
    EXPECT_TRUE(std::is_sorted(seconds.begin(), seconds.end()));
    EXPECT_GT(seconds.last(), seconds.first());
    EXPECT_TRUE(shown.contains(q("] - Remote Name: incoming/tool.zip<")));
}

TEST_F(SubmissionRunFtpTest, ARefusedLogonIsTriedFourTimesThenTheSiteFailsWithoutFormOrMail)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.started()) << ftp.problem().toStdString();
    // A wrong password makes every logon fail.
    addFtpSites(ftp, "wrong");
    start();

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    EXPECT_EQ(transports().uploadAttempts, 4);
    // Four logons in the site's FTP transcript.
    const QStringList &transcript = m_env->global->session().runMonitor.ftplist.lines();
    // Each attempt logs on anew, four USER lines in all.
    EXPECT_EQ(transcript.filter(q("USER ann")).size(), 4) << transcript.join(q("\n")).toStdString();
    EXPECT_TRUE(ftp.files().filter(q("tool.zip")).isEmpty());
    EXPECT_TRUE(transports().mails.isEmpty());
    // Only Later's form goes out.
    EXPECT_EQ(m_http.requestCount(), 1);
    EXPECT_EQ(requestTarget(1), "/later");
    EXPECT_EQ(reports().failureCount(), 1);
    EXPECT_EQ(reports().successCount(), 1);
}

TEST_F(SubmissionRunFtpTest, SkipDuringTheUploadEndsItAndTheRunGoesOn)
{
    FtpTestServer::Options options;
    // The server stalls the data transfer, so the upload stays under way until stopped.
    options.data = FtpTestServer::Data::Stall;
    FtpTestServer ftp(options);
    ASSERT_TRUE(ftp.started()) << ftp.problem().toStdString();
    addFtpSites(ftp, "s3cret-word");
    start();
    // The user presses Skip once the upload is under way.
    pressWhen(uploading(), [&] { run().skip(); });

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    EXPECT_EQ(transports().uploadAttempts, 1);
    EXPECT_EQ(transports().ftpAborts, 1);
    EXPECT_TRUE(runLog().contains(q("SKIPPED -> Files"))) << runLog().join(q("\n")).toStdString();
    EXPECT_FALSE(run().outcomes()[0].ok);
    EXPECT_TRUE(transports().mails.isEmpty());
    EXPECT_EQ(m_http.requestCount(), 1);
    EXPECT_EQ(requestTarget(1), "/later");
}

TEST_F(SubmissionRunFtpTest, EverythingTheRunWritesIsPrivateWhateverTheUmask)
{
    // With this umask new files would default to 0644 and folders to 0755.
    const ScopedUmask mask(022);
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.started()) << ftp.problem().toStdString();
    tree().writeBytes(q("files/tool.exe"), QByteArray(1234, 'x'));
    tree().writeApplication({q("PATH=") + tree().file(q("files/tool.exe")), q("FILENAME=tool.exe")});
    tree().writeBytes(q("sites/Files FTP_NEW.scp"), "About %APPNAME%\r\n");
    tree().addFormSite(q("Files"), url("/files"),
                       {q("USE_FTP_UPLOAD=1"), q("FTP_SERVER=") + ftp.address(), q("LOGIN_NAME=ann"),
                        q("LOGIN_PASSWORD=s3cret-word"), q("REMOTE_PATH=incoming/"), q("USE_ZIP_FILE=1"),
                        q("FTP_FILENAME=%APPNAME%.txt"), q("ADDED_TEXT_BOTH=1")});
    // The tree as an older version left it: readable by others.
    const QMap<QString, unsigned> fixtureModes = tree().permissions();
    const QMap<QString, QByteArray> fixture = tree().snapshot();
    // Proves the fixture started readable by others.
    ASSERT_EQ(fixtureModes.value(q("data/Tool_SITES.dat")), 0644u);
    start();

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    ASSERT_TRUE(run().outcomes().value(0).ok) << runLog().join(q("\n")).toStdString();
    const QMap<QString, unsigned> modes = tree().permissions();
    const QMap<QString, QByteArray> files = tree().snapshot();
    // What the run made: the zip and the text file beside the archive, the
    // report's folders and pages, and the site list it saved over the old one.
    EXPECT_FALSE(QDir(tree().file(q("files"))).entryList({q("*.zip")}).isEmpty());
    EXPECT_EQ(modes.value(q("data/Tool_SITES.dat")), 0600u);
    // At least five entries under the application's report folder show the report was written.
    EXPECT_GE(modes.keys().filter(q("reports/Tool/")).size(), 5);
    for (auto it = modes.cbegin(); it != modes.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // Keys ending in a slash are folders, and each must be 0700.
        if (it.key().endsWith(QLatin1Char('/'))) {
            EXPECT_EQ(it.value(), 0700u);
        } else if (it.value() != 0600u) { // only a fixture file the run never wrote
            // Anything not 0600 must be a fixture file with its mode and content unchanged.
            EXPECT_TRUE(fixtureModes.value(it.key()) == it.value() &&
                        fixture.value(it.key()) == files.value(it.key()));
        }
    }
}

TEST_F(SubmissionRunFtpTest, CancelDuringTheUploadEndsTheAttemptsAndTheRun)
{
    FtpTestServer::Options options;
    options.data = FtpTestServer::Data::Stall;
    FtpTestServer ftp(options);
    ASSERT_TRUE(ftp.started()) << ftp.problem().toStdString();
    addFtpSites(ftp, "s3cret-word");
    start();
    // The user presses Cancel once the upload is under way, and confirms.
    pressWhen(uploading(), [&] { run().cancel(); });

    // Cancel during the stalled upload ends the attempts and the run.
    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Cancelled);
    // The aborted attempt is the last: a cancelled run tries no more logons.
    EXPECT_EQ(transports().uploadAttempts, 1);
    EXPECT_EQ(transports().ftpAborts, 1);
    EXPECT_EQ(reports().failureCount(), 1);
    EXPECT_TRUE(transports().mails.isEmpty());
    EXPECT_EQ(m_http.requestCount(), 0);
    const QList<QStringList> saved = tree().savedSiteList();
    ASSERT_EQ(saved.size(), 2);
    // Neither entry changed: the upload failed and Later was never reached.
    EXPECT_EQ(saved[0].value(1), q("New"));
    EXPECT_EQ(saved[1].value(1), q("New"));
}

/// The run's e-mail phase against aiosmtpd: site "Alpha" posts its form and
/// mails, "Beta" posts a form only.
class SubmissionRunMailTest : public SubmissionRunTest
{
protected:
    void addMailSites(const RecordingHttpServer &http, const TestMailServer &mail, const char *recipient,
                      bool sendCopy)
    {
        // Points the mail settings at the test server's port, with security off.
        tree().writeSettings({q("SMTPPORT=") + QString::number(mail.port()), q("SMTPSECURITY=0")});
        tree().writeBytes(q("sites/Alpha EMAIL_NEW.scp"), "Program: %APPNAME% %APPVERSION%\r\n");
        tree().addFormSite(q("Alpha"), http.url(q("/alpha")),
                           {q("USE_EMAIL=1"), q("EMAIL_TONAME=") + q(recipient),
                            q("EMAIL_SUBJECT=New: %APPNAME%"), q("EMAIL_ATTACH_APPLICATION=1"),
                            q("EMAIL_SEND_COPY=") + q(sendCopy ? "1" : "0")});
        tree().addFormSite(q("Beta"), http.url(q("/beta")));
        // Starts inside the helper, so the tree must be complete before this call.
        start();
        // Mail goes through the live form to the server.
        transports().liveMail = true;
    }
    QStringList recipients(const TestMailServer &mail) const
    {
        QStringList all;
        // Messages are numbered from 1; recipients are gathered in message order.
        for (int n = 1; n <= mail.messageCount(); ++n) {
            for (const QJsonValue &to : mail.envelope(n).value(q("rcpt_tos")).toArray())
                all.append(to.toString());
        }
        return all;
    }
};

// The mail goes out after the form; the site's result follows the submission alone, not the copy
// to the contact.
TEST_F(SubmissionRunMailTest, TheMailGoesOutAfterTheFormAndOnlyTheSubmissionCounts)
{
    const struct
    {
        const char *name;
        const char *recipient;
        bool sendCopy;
        const char *contact;
        bool ok;
        QStringList delivered;
    } cases[] = {
        {"delivered", "new@alpha.test", false, "me@acme.test", true, {q("new@alpha.test")}},
        {"recipient refused", "refuse@alpha.test", true, "me@acme.test", false, {}},
        {"copy to the contact",
         "new@alpha.test",
         true,
         "me@acme.test",
         true,
         {q("new@alpha.test"), q("me@acme.test")}},
        {"refused copy does not count",
         "new@alpha.test",
         true,
         "refuse@acme.test",
         true,
         {q("new@alpha.test")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestMailServer mail;
        ASSERT_TRUE(mail.started()) << mail.problem().toStdString();
        RecordingHttpServer server;
        ASSERT_TRUE(server.started());
        fresh();
        addMailSites(server, mail, c.recipient, c.sendCopy);
        // The contact address decides where the copy goes.
        m_env->workspace.company.CEMAIL = q(c.contact);
        // The mail light blinks while a message goes out, the form's stays lit.
        QList<QPair<RunMonitor::Light, RunMonitor::Light>> lights;
        RunMonitor &monitor = m_env->global->session().runMonitor;
        // Lights are read at each moment a message starts going out.
        QObject::connect(&monitor, &RunMonitor::mailSendingChanged, &run(), [&](bool sending) {
            if (sending)
                lights.append(
                    {monitor.light(RunMonitor::Transport::Mail), monitor.light(RunMonitor::Transport::Http)});
        });

        EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
        EXPECT_EQ(recipients(mail), c.delivered) << runLog().join(q("\n")).toStdString();
        ASSERT_FALSE(lights.isEmpty());
        for (const auto &[mailLight, httpLight] : std::as_const(lights)) {
            EXPECT_EQ(mailLight, RunMonitor::Light::Blinking);
            EXPECT_EQ(httpLight, RunMonitor::Light::Lit);
        }
        ASSERT_EQ(run().outcomes().size(), 2);
        EXPECT_EQ(run().outcomes()[0].transports, (QStringList{q("HTTP"), q("EMAIL")}));
        EXPECT_EQ(run().outcomes()[0].ok, c.ok) << runLog().join(q("\n")).toStdString();
        EXPECT_TRUE(run().outcomes()[1].ok);
        EXPECT_EQ(server.requestCount(), 2);
        // A failed mail keeps the entry New and counts as one failure.
        EXPECT_EQ(tree().savedSiteList().value(0).value(1), q(c.ok ? "Update" : "New"));
        EXPECT_EQ(reports().failureCount(), c.ok ? 0 : 1);
        if (!c.delivered.isEmpty()) {
            const QJsonObject message = mail.parsed(1);
            EXPECT_TRUE(message.value(q("text")).toString().startsWith(q("Program: Tool 2.1")))
                << QJsonDocument(message).toJson().constData();
            QFile page(reports().sitePagePath(q("Alpha"), q("EMAIL")));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            const QByteArray shown = page.readAll();
            EXPECT_TRUE(shown.contains("Mail Sent"));
            // The page names the message: recipient, subject, attachments.
            for (const char *line : {"] - To: new@alpha.test<", "] - Subject: New: Tool<",
                                     "] - Attachment: tool.zip (10 bytes)<"})
                EXPECT_TRUE(shown.contains(line)) << line << "\n" << shown.constData();
        } else {
            EXPECT_TRUE(runLog().contains(q("ERROR -> Address Rejected By Server")))
                << runLog().join(q("\n")).toStdString();
        }
    }
}

TEST_F(SubmissionRunMailTest, SkipDuringTheMailEndsItAndFailsTheSite)
{
    TestMailServer::Options options;
    // The server stalls at DATA, so the message stays on its way.
    options.stall = TestMailServer::Stall::Data;
    TestMailServer mail(options);
    ASSERT_TRUE(mail.started()) << mail.problem().toStdString();
    addMailSites(m_http, mail, "new@alpha.test", true);
    // The user presses Skip once the message is on its way.
    pressWhen([&] { return mail.commands().contains(q("DATA")); }, [&] { run().skip(); });

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
    // The Skip stopped the message as a skip.
    EXPECT_EQ(transports().mailCancels, 1);
    // No copy after a skipped message.
    EXPECT_EQ(transports().mails.size(), 1);
    EXPECT_TRUE(runLog().contains(q("SKIPPED -> Alpha"))) << runLog().join(q("\n")).toStdString();
    ASSERT_EQ(run().outcomes().size(), 2);
    EXPECT_FALSE(run().outcomes()[0].ok);
    EXPECT_TRUE(run().outcomes()[0].skipped);
    EXPECT_TRUE(run().outcomes()[1].ok);
    // Request 1 was Alpha's form; Beta's comes second.
    EXPECT_EQ(requestTarget(2), "/beta");
    QFile page(reports().sitePagePath(q("Alpha"), q("EMAIL")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The EMAIL page records the cancelled send.
    EXPECT_TRUE(page.readAll().contains("MailSend Operation Canceled!"));
}

TEST_F(SubmissionRunMailTest, CancelDuringTheMailLetsItFinishThenEndsTheRun)
{
    TestMailServer::Options options;
    // Long enough for the client to hear the click while it waits for the
    // server to take the message (it looks about once a second then).
    options.dataDelayMs = 2500;
    TestMailServer mail(options);
    ASSERT_TRUE(mail.started()) << mail.problem().toStdString();
    addMailSites(m_http, mail, "new@alpha.test", false);
    // The user presses Cancel while the server is still taking the message, and confirms.
    int deliveredAtCancel = -1;
    pressWhen([&] { return mail.commands().contains(q("DATA")); },
              [&] {
                  // No message has arrived yet when Cancel is pressed.
                  deliveredAtCancel = mail.messageCount();
                  run().cancel();
              });

    EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Cancelled);
    EXPECT_EQ(questions().cancelAsked, 1);
    EXPECT_EQ(deliveredAtCancel, 0);
    // The message was not cancelled: it arrived, and the run ended after it.
    EXPECT_EQ(transports().mailCancels, 0);
    EXPECT_EQ(recipients(mail), QStringList{q("new@alpha.test")}) << runLog().join(q("\n")).toStdString();
    EXPECT_TRUE(runLog().contains(q("Alpha E-Mailed Information."))) << runLog().join(q("\n")).toStdString();
    ASSERT_EQ(run().outcomes().size(), 1);
    EXPECT_TRUE(run().outcomes()[0].ok);
    EXPECT_TRUE(run().outcomes()[0].cancelled);
    // The single request is Alpha's form.
    EXPECT_EQ(m_http.requestCount(), 1); // Beta's form was never posted
    EXPECT_EQ(reports().successCount(), 1);
    EXPECT_EQ(reports().failureCount(), 0);
    EXPECT_FALSE(run().posting());
    EXPECT_EQ(questions().offered.size(), 1);
    // The mailed site got its result; the one after it stays as it was.
    const QList<QStringList> saved = tree().savedSiteList();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].value(1), q("Update"));
    EXPECT_EQ(saved[0].value(4), today());
    // Beta's entry is exactly as written.
    EXPECT_EQ(saved[1], (QStringList{q("Beta"), q("New"), q("N/A"), q("N/A"), q("Unknown"), q("Y")}));
}

} // namespace

/// Transports whose transfers take a while on the event loop, as the
/// network's do, and which note which site was served when.
class TimedTransports : public SubmissionTransports
{
public:
    struct Span
    {
        // Each transfer's site and kind, with times in milliseconds since the clock started; to
        // stays -1 until the transfer ends.
        QString site;
        QString kind;
        qint64 from = 0;
        qint64 to = -1;
    };

    // Starts the clock that every span is measured on.
    TimedTransports() { m_clock.start(); }

    void prepareRun(const ProgramSettings &) override {}
    // The passive flag is ignored; uploads are timed like every other transfer.
    void uploadAttempt(const SiteTransfer &site, bool, Done done) override
    {
        begin(site, q("FTP"), std::move(done));
    }
    void postForm(const SiteTransfer &site, Done done) override { begin(site, q("HTTP"), std::move(done)); }
    void sendMail(const SiteTransfer &site, bool copy, Done done) override
    {
        // A copy gets its own kind, COPY, so a Cancel may stop it while an ordinary message is let
        // finish.
        begin(site, copy ? q("COPY") : q("EMAIL"), std::move(done));
    }
    void stop(int row, Stop how) override
    {
        stops.append(how);
        // Only the first matching open transfer of the row is ended per call.
        for (auto open = m_open.begin(); open != m_open.end(); ++open) {
            // A mail that goes out is let finish by a Cancel.
            if (open->row == row && (how == Stop::Skip || open->kind != q("EMAIL"))) {
                end(open.key(), false);
                // end() removes the entry, which leaves the iterator invalid, so the loop stops
                // here.
                return;
            }
        }
    }

    // The number of transfers started and not yet ended.
    int inFlight() const { return int(m_open.size()); }
    /// Transfers end by themselves after `holdMs`; with `hold` only when stopped.
    int holdMs = 25;
    bool hold = false;
    QList<Span> spans;
    QList<Stop> stops;
    // The most transfers open at once during the run.
    int mostInFlight = 0;

private:
    struct Open
    {
        int row;
        QString site;
        QString kind;
        // The index into spans that end() closes.
        qsizetype span;
        SubmissionLog *log;
        Done done;
    };

    void begin(const SiteTransfer &site, const QString &kind, Done done)
    {
        // Serials only grow, so the map keeps transfers in the order they began.
        const int serial = ++m_serial;
        // One run log line and one site log line per transfer; tests use them to check grouping
        // and that each site's page holds its own lines only.
        site.log->AddRunLogLine(kind + q(" of ") + site.site + q(" begins"));
        site.log->AddLogLine(kind + q(" line of ") + site.site);
        m_open.insert(serial, {site.row, site.site, kind, spans.size(), site.log, std::move(done)});
        spans.append({site.site, kind, m_clock.elapsed()});
        // Checked right after the insert, so the peak includes this transfer.
        mostInFlight = std::max(mostInFlight, inFlight());
        if (!hold)
            QTimer::singleShot(holdMs, [this, serial] {
                // A stop may have ended it first; then the timer does nothing.
                if (m_open.contains(serial))
                    end(serial, true);
            });
    }
    void end(int serial, bool ok)
    {
        // Removed before done is called, so a transfer begun from within done is not disturbed.
        const Open open = m_open.take(serial);
        spans[open.span].to = m_clock.elapsed();
        open.log->AddRunLogLine(open.kind + q(" of ") + open.site + q(" ends"));
        // Called last, since it may start the site's next step or another site.
        open.done(ok);
    }

    QElapsedTimer m_clock;
    QMap<int, Open> m_open;
    int m_serial = 0;
};

class SeveralSitesAtOnceTest : public SubmissionRunTest
{
protected:
    /// The run over `timed` instead of the program's transports.
    void startTimed(int sitesAtOnce)
    {
        // start() wires the run to the scripted transports; their entry in the services is then
        // replaced.
        start();
        // A new object resets spans, stops, the peak and the clock between table rows.
        m_timed = TimedTransports();
        SubmissionRun::Services services = run().services();
        services.transports = &m_timed;
        run().setServices(services);
        // How many sites the run may serve at one time.
        run().setSitesAtOnce(sitesAtOnce);
    }
    /// From the first transfer of `site` to the end of its last.
    QPair<qint64, qint64> served(const QString &site) const
    {
        // Stays {-1, -1} if the site had no transfer.
        QPair<qint64, qint64> span{-1, -1};
        for (const TimedTransports::Span &s : m_timed.spans) {
            if (s.site != site)
                continue;
            if (span.first < 0 || s.from < span.first)
                span.first = s.from;
            // An unended span's -1 does not lower the end.
            span.second = std::max(span.second, s.to);
        }
        return span;
    }
    bool overlap(const QString &a, const QString &b) const
    {
        const auto [aFrom, aTo] = served(a);
        const auto [bFrom, bTo] = served(b);
        // Half-open spans: Alpha 0 to 25 and Bravo 25 to 50 give 0 < 50 but not 25 < 25, so
        // back-to-back service is no overlap.
        return aFrom < bTo && bFrom < aTo;
    }
    /// Every site's lines of the run log stand together.
    void expectLogLinesTogether() const
    {
        QStringList seen;
        for (const QString &line : runLog()) {
            // The site is the word after the first " of ": "HTTP of Alpha begins" gives "Alpha";
            // lines without it are skipped.
            const QString site = line.section(q(" of "), 1).section(QLatin1Char(' '), 0, 0);
            if (site.isEmpty())
                continue;
            if (seen.isEmpty() || seen.last() != site) {
                // A site reappearing after another site's lines means the log interleaved them.
                EXPECT_FALSE(seen.contains(site)) << runLog().join(q("\n")).toStdString();
                seen.append(site);
            }
        }
    }

    TimedTransports m_timed;
};

// Serving four sites at once must give the same results, saved list and figures as one at a time,
// never serve two sites of one host together, and keep each site's log lines grouped.
TEST_F(SeveralSitesAtOnceTest, GiveTheResultsOfOneAtATimeAndNeverServeTwoSitesOfOneHostTogether)
{
    // Alpha and Bravo post to one form host, Charlie and Delta upload to one
    // FTP server; the rest have hosts of their own.
    const auto addSites = [](RunDataTree &tree) {
        const QStringList ftpAndMail = {q("USE_FTP_UPLOAD=1"), q("USE_EMAIL=1"),
                                        q("EMAIL_TONAME=in@site.test")};
        tree.addFormSite(q("Alpha"), q("http://forms.shared.test/a"));
        // Host comparison ignores case and the default port, so this is the same host as Alpha's.
        tree.addFormSite(q("Bravo"), q("http://Forms.Shared.test:80/b"));
        tree.addFormSite(q("Charlie"), q("http://charlie.test/"),
                         ftpAndMail + QStringList{q("FTP_SERVER=ftp.shared.test")});
        tree.addFormSite(q("Delta"), q("http://delta.test/"),
                         ftpAndMail + QStringList{q("FTP_SERVER=ftp://FTP.shared.test:21/in")});
        for (const char *name : {"Echo", "Foxtrot", "Golf", "Hotel"})
            tree.addFormSite(q(name), q("http://%1.test/").arg(q(name)),
                             ftpAndMail + QStringList{q("FTP_SERVER=ftp.%1.test").arg(q(name))});
    };
    struct Run
    {
        QStringList outcomes;
        QList<QStringList> saved;
        int succeeded = 0;
        QList<RunFigures> figures;
    };
    QList<Run> runs;
    for (const int sitesAtOnce : {1, 4}) {
        SCOPED_TRACE(sitesAtOnce);
        fresh();
        addSites(tree());
        startTimed(sitesAtOnce);
        EXPECT_EQ(runToEnd(run()), SubmissionRun::Outcome::Completed);
        Run result;
        for (const SiteOutcome &o : run().outcomes())
            result.outcomes.append(o.site + q(": ") + o.transports.join(q(",")) + q(" ") +
                                   siteResultText(o.result()));
        // Sorted, since with several at once outcomes may finish in any order.
        result.outcomes.sort();
        result.saved = tree().savedSiteList();
        result.succeeded = reports().successCount();
        result.figures = questions().endFigures;
        runs.append(result);

        // Four at once is reached despite the shared hosts, and one at a time never exceeds one.
        EXPECT_EQ(m_timed.mostInFlight, sitesAtOnce == 1 ? 1 : 4);
        EXPECT_FALSE(overlap(q("Alpha"), q("Bravo")));
        EXPECT_FALSE(overlap(q("Charlie"), q("Delta")));
        expectLogLinesTogether();
        // Each site's pages hold its own lines only.
        for (const char *name : {"Charlie", "Golf"}) {
            QFile page(reports().sitePagePath(q(name), q("EMAIL")));
            ASSERT_TRUE(page.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(page.readAll());
            EXPECT_TRUE(text.contains(q("EMAIL line of ") + q(name))) << name;
            EXPECT_EQ(text.count(q(" line of ")), 1) << text.toStdString();
        }
        EXPECT_FALSE(run().posting());
        EXPECT_TRUE(run().inFlight().isEmpty());
    }
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[1].outcomes, runs[0].outcomes);
    EXPECT_EQ(runs[1].saved, runs[0].saved);
    EXPECT_EQ(runs[1].succeeded, 8);
    EXPECT_EQ(runs[1].figures, runs[0].figures);
    // After sorting, Charlie is third, having used all three transports.
    EXPECT_EQ(runs[0].outcomes.value(2), q("Charlie: FTP,HTTP,EMAIL succeeded"));
}

// A Skip or Cancel pressed while three sites are in flight reaches each of them; Skip lets the
// later sites run, Cancel leaves them not attempted.
TEST_F(SeveralSitesAtOnceTest, SkipAndCancelReachEverySiteInFlight)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Skip");
        fresh();
        for (const char *name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
            tree().addFormSite(q(name), q("http://%1.test/").arg(q(name)));
        startTimed(3);
        // Transfers stay open until stopped, so three are in flight when the user presses.
        m_timed.hold = true;
        QList<InFlightSite> shown;
        // The user presses once three forms are on their way; later transfers end by themselves.
        pressWhen([&] { return m_timed.inFlight() == 3; },
                  [&] {
                      shown = run().inFlight();
                      // Released before the press, so transfers started afterwards end by their
                      // timers.
                      m_timed.hold = false;
                      // The cancel result is cast to void so both arms of the conditional have
                      // type void.
                      cancel ? void(run().cancel()) : run().skip();
                  });

        EXPECT_EQ(runToEnd(run()),
                  cancel ? SubmissionRun::Outcome::Cancelled : SubmissionRun::Outcome::Completed);
        ASSERT_EQ(shown.size(), 3);
        // The in-flight list follows the list order.
        EXPECT_EQ(shown[0].site, q("Alpha"));
        EXPECT_EQ(shown[2].site, q("Charlie"));
        EXPECT_EQ(shown[1].step, q("HTTP"));
        // One stop for each of the three sites in flight.
        EXPECT_EQ(m_timed.stops.size(), 3);
        QStringList results;
        for (const auto &[site, result] : run().siteResults())
            results.append(site + q(": ") + siteResultText(result));
        const QList<QStringList> saved = tree().savedSiteList();
        ASSERT_EQ(saved.size(), 5);
        if (cancel) {
            EXPECT_EQ(results, (QStringList{q("Alpha: failed"), q("Bravo: failed"), q("Charlie: failed"),
                                            q("Delta: not attempted"), q("Echo: not attempted")}));
            // Cancel leaves every entry New, including the three that were stopped.
            for (const QStringList &fields : saved)
                EXPECT_EQ(fields.value(1), q("New"));
            EXPECT_EQ(questions().cancelAsked, 1);
        } else {
            EXPECT_EQ(results, (QStringList{q("Alpha: skipped"), q("Bravo: skipped"), q("Charlie: skipped"),
                                            q("Delta: succeeded"), q("Echo: succeeded")}));
            for (const char *name : {"Alpha", "Bravo", "Charlie"})
                EXPECT_TRUE(runLog().contains(q("SKIPPED -> ") + q(name))) << name;
            // Delta, served after the skip, is saved as Update, while the skipped Alpha stays New.
            EXPECT_EQ(saved[3].value(1), q("Update"));
            EXPECT_EQ(saved[0].value(1), q("New"));
        }
        EXPECT_FALSE(run().posting());
    }
}
