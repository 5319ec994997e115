// The decisions of a site health check that need no server: reading forms,
// the names a script sends, well-formed recipients, certificate days, the
// visible form of server text, and the scheduling of probes.
#include "CoreApplication.h"

#include "health/FormFields.h"
#include "health/HealthProbes.h"
#include "health/SiteHealthCheck.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Base address of the page being read; relative and empty form actions in the cases resolve
// against it.
const QString Page = QStringLiteral("http://downloads.example/submit/index.html");

TEST(FormFields, ReadsTheFormsOfAPageAsABrowserDoes)
{
    struct Case
    {
        const char *name;
        QByteArray html;
        QStringList actions;
        QStringList fields; // of the first form, "name" or "name*" when required
    };
    // Each case feeds one page. actions lists the resolved action of every form found, and fields
    // lists the controls of the first form only, in document order.
    const Case cases[] = {
        {"relative action, required text field, hidden and submit fields never required",
         R"(<form action="add.cgi"><input name=title required><input type=hidden name=k required>
            <input type=submit name=go required><textarea name=desc></textarea></form>)",
         {QStringLiteral("http://downloads.example/submit/add.cgi")},
         {QStringLiteral("title*"), QStringLiteral("k"), QStringLiteral("go"), QStringLiteral("desc")}},
        {"empty action posts to the page itself",
         "<form><select name=cat required></select></form>",
         {Page},
         {QStringLiteral("cat*")}},
        {"a form the parser closes inside a table owns the controls after it",
         "<table><form action=/x><tr><td><input name=a><input name=b required></td></tr></form></table>",
         {QStringLiteral("http://downloads.example/x")},
         {QStringLiteral("a"), QStringLiteral("b*")}},
        {"a control outside names its form by id",
         "<form id=f action=/y></form><p><input form=f name=late required></p>",
         {QStringLiteral("http://downloads.example/y")},
         {QStringLiteral("late*")}},
        {"unclosed elements are closed as a browser closes them",
         "<form action=/z><p><input name=one><td><input name=two><p><input name=three",
         {QStringLiteral("http://downloads.example/z")},
         {QStringLiteral("one"), QStringLiteral("two")}},
        {"no form", "<p>Welcome</p>", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FormFields::Page page = FormFields::parse(c.html, Page);
        // A refused page stops the case and prints the parser's reason, since the checks below
        // would mean nothing.
        ASSERT_TRUE(page.parsed) << page.problem.toStdString();
        QStringList actions;
        for (const FormFields::Form &f : page.forms)
            actions << f.action;
        EXPECT_EQ(actions, c.actions);
        QStringList fields;
        // A page without a form leaves fields empty, as the last case expects.
        if (!page.forms.isEmpty()) {
            for (const FormFields::Field &f : page.forms.first().fields)
                fields << f.name + (f.required ? QStringLiteral("*") : QString());
        }
        // The unclosed case expects only "one" and "two" because its last input tag lacks a
        // closing ">". An HTML parser discards a tag cut off by the end of input, and it ignores a
        // <td> outside any table instead of letting it close the form.
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(FormFields, RefusesWhatIsNoPageInsteadOfGuessing)
{
    // The explicit length keeps the NUL byte that the C string constructor would stop at. A page
    // holding a NUL is refused rather than read up to it.
    EXPECT_FALSE(FormFields::parse(QByteArray("<form>\0<input name=a>", 20), Page).parsed);
    // One byte over MaxPageBytes is refused before any parsing, and the reason names the limit.
    const FormFields::Page tooLarge = FormFields::parse(QByteArray(FormFields::MaxPageBytes + 1, 'x'), Page);
    EXPECT_FALSE(tooLarge.parsed);
    EXPECT_TRUE(tooLarge.problem.contains(QLatin1String("larger than 1024 KiB")));
    // A page that only nests is refused at once: the parser would take minutes.
    QElapsedTimer clock;
    clock.start();
    // "<div><b>" is 8 bytes, so MaxPageBytes / 8 copies make a page no larger than the limit. It
    // passes the size check and must be refused for its depth alone, within the 2 s the clock
    // allows.
    const FormFields::Page deep =
        FormFields::parse(QByteArray("<div><b>").repeated(FormFields::MaxPageBytes / 8), Page);
    EXPECT_FALSE(deep.parsed);
    EXPECT_EQ(deep.problem, QStringLiteral("it nests its elements deeper than 1000"));
    EXPECT_LT(clock.elapsed(), 2000);
    // Long pages of paragraphs, list items and closed elements are no nesting.
    QByteArray flat = "<form action=/f>";
    // As a browser parses it, each copy's open elements are closed again, either implicitly by the
    // next <p> or <li> or explicitly by </div>. <br> and <input> are void, so depth stays flat
    // over 20000 copies. The divs inside <script> are raw text, not elements.
    flat += QByteArray("<p><li><div><input name=a></div><br>").repeated(20000);
    flat += "<script>" + QByteArray("<div>").repeated(5000) + "</script>";
    const FormFields::Page wide = FormFields::parse(flat, Page);
    EXPECT_TRUE(wide.parsed) << wide.problem.toStdString();
}

TEST(FormFields, DriftNamesWhatTheScriptSendsInVainAndWhatTheFormRequires)
{
    // sentNames splits the script on "&" and line breaks and takes the part before each "=". It
    // turns "+" into a blank, decodes percent escapes as "xA" shows, and lists a repeated name
    // once. Values such as %APPNAME% are never taken as names.
    const QStringList sent = FormFields::sentNames(
        QStringLiteral("name=%APPNAME%&version=%APPVERSION%&cat=%SITECAT1%&my+field=1&name=again\r\nx%41=2"));
    EXPECT_EQ(sent, (QStringList{QStringLiteral("name"), QStringLiteral("version"), QStringLiteral("cat"),
                                 QStringLiteral("my field"), QStringLiteral("xA")}));
    FormFields::Form form;
    form.fields = {{QStringLiteral("name"), true},
                   {QStringLiteral("cat"), false},
                   {QStringLiteral("captcha"), true},
                   {QStringLiteral("my field"), false},
                   {QStringLiteral("xA"), false}};
    // gone holds names the script sends that the form lacks. requiredUnsent holds required fields
    // the script does not send. "name" is required but sent, so only "captcha" is reported.
    const FormFields::Drift drift = FormFields::compare(form, sent);
    EXPECT_EQ(drift.gone, QStringList{QStringLiteral("version")});
    EXPECT_EQ(drift.requiredUnsent, QStringList{QStringLiteral("captcha")});
}

TEST(FormFields, SameHandlerIgnoresQueryAndLetterCaseOfTheHost)
{
    // The query, the host's letter case and http's default port 80 are ignored. The scheme and the
    // path's letter case are not.
    EXPECT_TRUE(FormFields::sameHandler(QStringLiteral("http://Example.COM/add?x=1"),
                                        QStringLiteral("http://example.com:80/add")));
    EXPECT_FALSE(FormFields::sameHandler(QStringLiteral("http://example.com/add"),
                                         QStringLiteral("https://example.com/add")));
    EXPECT_FALSE(FormFields::sameHandler(QStringLiteral("http://example.com/add"),
                                         QStringLiteral("http://example.com/Add")));
}

TEST(HealthProbes, TellsWhyARecipientIsMalformed)
{
    const struct
    {
        const char *address;
        const char *problem; // part of the reason; nullptr for a well-formed address
    } cases[] = {
        {"submit@downloads.example", nullptr},
        {"o'brien+tag@sub.example.org", nullptr},
        {"user@[127.0.0.1]", nullptr},
        {"", "no address"},
        {"submit.downloads.example", "no \"@\""},
        {"@downloads.example", "nothing stands before"},
        {"submit@", "no domain"},
        {"sub mit@downloads.example", "blank"},
        {"submit@downloads", "has no dot"},
        {"submit@-bad-.example", "no host name"},
        {"sub..mit@downloads.example", "misplaced dot"},
        {"Sales <sales@downloads.example>", "blank"},
        {"a(b)@downloads.example", "character ("},
        {"submit@down_loads.example", "character _"},
        {"submit@downloads.example\r\nRCPT TO:<x@y.example>", "control character"},
        {"user@[999.1.1.1]", "no IP address"},
    };
    // Each malformed address must be refused with a reason containing the given fragment, and a
    // line break followed by a further mail command counts as a control character. The well-formed
    // ones include a quote and a plus sign before "@" and an IP literal in brackets.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<QString> problem =
            HealthProbes::malformedMailAddress(QString::fromUtf8(c.address));
        if (!c.problem) {
            EXPECT_FALSE(problem) << problem->toStdString();
        } else {
            ASSERT_TRUE(problem);
            EXPECT_TRUE(problem->contains(QString::fromUtf8(c.problem))) << problem->toStdString();
        }
    }
}

TEST(HealthProbes, CountsTheDaysACertificateHasLeft)
{
    const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), Qt::UTC);
    // The first expiry lies 16 days before the month's end plus 4 into the next, giving 20. The
    // second lies one non-leap year and one hour later, giving 365, so a part day is not counted.
    EXPECT_EQ(HealthProbes::daysLeft(QStringLiteral("Jan  4 12:00:00 2027 GMT"), now), 20);
    EXPECT_EQ(HealthProbes::daysLeft(QStringLiteral("Dec 15 13:00:00 2027 GMT"), now), 365);
    // An expiry text that cannot be read gives no value rather than zero.
    EXPECT_FALSE(HealthProbes::daysLeft(QStringLiteral("soon"), now));
}

TEST(HealthResult, ShowsControlCharactersOfServersVisibly)
{
    // Control characters, including CR, LF and a C1 character above 0x7F, are written as "\x" with
    // two hex digits, and printable text is kept as it is.
    EXPECT_EQ(visibleText(QStringLiteral("220 \x1b]0;owned\x07 ready\r\n\u009b2J")),
              QStringLiteral("220 \\x1b]0;owned\\x07 ready\\x0d\\x0a\\x9b2J"));
}

/// Probes that only wait, noting how many run at once overall and per server.
class ProbeSchedule : public ::testing::Test
{
protected:
    // The QEventLoop and single-shot timers in finish need an application object, so one is made
    // for the whole suite and destroyed after its last test.
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }

    // The job's probe raises the overall and per-server counts under m_mutex and records the
    // highest values seen. It then waits and lowers the counts again. The lock is released during
    // the wait, so overlapping probes are counted.
    HealthJob job(const QString &site, const QString &server, int waitMs)
    {
        return {site, HealthProbe::Ftp, server,
                [this, server, waitMs](const ProbeSettings &, const std::atomic_bool &stop) {
                    {
                        const std::lock_guard lock(m_mutex);
                        m_peak = std::max(m_peak, ++m_now);
                        m_serverPeak[server] = std::max(m_serverPeak[server], ++m_serverNow[server]);
                    }
                    QDeadlineTimer deadline(waitMs);
                    // Polling every 2 ms lets a stop request end the wait almost at once instead
                    // of after waitMs.
                    while (!deadline.hasExpired() && !stop)
                        QThread::msleep(2);
                    const std::lock_guard lock(m_mutex);
                    --m_now;
                    --m_serverNow[server];
                    HealthResult r;
                    // The detail tells a stopped probe from one that waited its full time.
                    r.detail = stop ? QStringLiteral("stopped") : QStringLiteral("done");
                    return r;
                }};
    }

    /// Runs the check's event loop until it finishes (at most 20 s).
    static bool finish(SiteHealthCheck &check, bool *stopped = nullptr)
    {
        QEventLoop loop;
        bool ended = false;
        // finished carries whether the check was stopped. The slot records that, marks the end and
        // leaves the loop.
        QObject::connect(&check, &SiteHealthCheck::finished, &loop, [&](bool s) {
            ended = true;
            if (stopped)
                *stopped = s;
            loop.quit();
        });
        // The timer bounds the wait at 20 s, so a check that never finishes fails the test instead
        // of hanging it, with ended left false.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        // A check that no longer runs is not waited on, so if it finished before this call, the
        // result is false.
        if (check.running())
            loop.exec();
        return ended;
    }

    // Guards the four counters below, which concurrent probes update. m_now and m_serverNow hold
    // the probes running now; m_peak and m_serverPeak hold the most seen at once.
    std::mutex m_mutex;
    int m_now = 0;
    int m_peak = 0;
    QHash<QString, int> m_serverNow;
    QHash<QString, int> m_serverPeak;
};

TEST_F(ProbeSchedule, RunsSeveralAtOnceButNeverTwoOfOneServer)
{
    SiteHealthCheck check(ProbeSettings(), 4);
    QList<HealthJob> jobs;
    // Six jobs share one server and eight have a server each, 14 in all, with at most 4 running at
    // once.
    for (int i = 0; i < 6; ++i)
        jobs << job(QStringLiteral("Site%1").arg(i), QStringLiteral("shared:21"), 30);
    for (int i = 0; i < 8; ++i)
        jobs << job(QStringLiteral("Own%1").arg(i), QStringLiteral("own%1:80").arg(i), 30);
    QList<int> progress;
    QObject::connect(&check, &SiteHealthCheck::progressChanged, &check,
                     [&](int done, int) { progress << done; });
    check.start(jobs);
    ASSERT_TRUE(finish(check));
    EXPECT_EQ(check.results().size(), 14);
    // The first argument of progressChanged counts finished jobs, so its last value equals the
    // number of jobs.
    EXPECT_EQ(progress.last(), 14);
    // The six jobs of the shared server never overlapped, while jobs on distinct servers did, up
    // to the limit of 4.
    EXPECT_EQ(m_serverPeak.value(QStringLiteral("shared:21")), 1);
    EXPECT_GT(m_peak, 1);
    EXPECT_LE(m_peak, 4);
}

TEST_F(ProbeSchedule, StopEndsTheRunningProbesAndDropsTheRest)
{
    // Two at a time, ten 10 s probes would need about 50 s if run to the end.
    SiteHealthCheck check(ProbeSettings(), 2);
    QList<HealthJob> jobs;
    for (int i = 0; i < 10; ++i)
        jobs << job(QStringLiteral("S%1").arg(i), QStringLiteral("h%1:80").arg(i), 10000);
    check.start(jobs);
    // The stop arrives 100 ms in, while the first two probes are still waiting.
    QTimer::singleShot(100, &check, &SiteHealthCheck::stop);
    QElapsedTimer clock;
    clock.start();
    bool stopped = false;
    ASSERT_TRUE(finish(check, &stopped));
    EXPECT_TRUE(stopped);
    // Ending well under 3 s shows that the running probes saw the stop flag and that the waiting
    // jobs were not run to their end.
    EXPECT_LT(clock.elapsed(), 3000);
    // A stopped check keeps no results, neither from the stopped probes nor from the dropped ones.
    EXPECT_TRUE(check.results().isEmpty());
    EXPECT_FALSE(check.running());
}

TEST(SiteHealthRecord, MarksASiteByItsWorstResult)
{
    SiteHealthRecord record;
    // A site with no recorded result has an empty mark.
    EXPECT_TRUE(record.mark(QStringLiteral("Tucows")).isEmpty());
    HealthResult ok;
    ok.site = QStringLiteral("Tucows");
    ok.checkedAt = QDateTime(QDate(2026, 12, 15), QTime(14, 2));
    HealthResult bad = ok;
    bad.probe = HealthProbe::Ftp;
    bad.state = HealthState::Fail;
    bad.detail = QStringLiteral("Logon refused for ann: 530 Authentication failed.");
    // After an ok result and a failed FTP result, the mark reports the worst one, with the probe
    // name, its detail and the time of the check.
    record.add(ok);
    record.add(bad);
    const QString mark = record.mark(QStringLiteral("Tucows"));
    EXPECT_TRUE(mark.contains(QLatin1String("fail (FTP: Logon refused for ann"))) << mark.toStdString();
    EXPECT_TRUE(mark.contains(QLatin1String("2:02"))) << mark.toStdString();
    // clear takes a list of site names and removes their results.
    record.clear({QStringLiteral("Tucows")});
    EXPECT_FALSE(record.has(QStringLiteral("Tucows")));
}

} // namespace
