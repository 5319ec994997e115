/*
 * Implements submit. It loads the listed application, checks the --only names against its site
 * list, reads the settings, and wires a submission run to a report writer, live transports and
 * CliQuestions, which answer the run's questions from the options and the terminal. Log lines and
 * one result line per site are printed as the run's signals arrive, while a 50 ms timer turns a
 * caught SIGINT or SIGTERM into a cancel request. A local event loop turns until the run ends.
 * Then either a JSON summary or the report's path is printed, and the exit code follows from the
 * run's outcome and each site's result.
 */
#include "Command.h"
#include "CoreSession.h"

#include "platform/CredentialStore.h"
#include "platform/FileError.h"
#include "platform/VisibleText.h"
#include "reports/ReportWriter.h"
#include "reports/RunReportLog.h"
#include "reports/RunSummary.h"
#include "store/ApplicationStore.h"
#include "store/DataTree.h"
#include "store/ProgramSettings.h"
#include "store/SettingsStore.h"
#include "submission/LiveTransports.h"
#include "submission/RunMonitor.h"
#include "submission/RunQuestions.h"
#include "submission/SubmissionRun.h"
#include "submission/SubmissionSession.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <exception>

#include <unistd.h>

namespace {

const QString App = QStringLiteral("--app");
const QString Yes = QStringLiteral("--yes");
const QString DryRun = QStringLiteral("--dry-run");
const QString Only = QStringLiteral("--only");
const QString Json = QStringLiteral("--json");
const QString Jobs = QStringLiteral("--jobs");

// Written only by the signal handler and read by the polling timer in submit; a volatile
// sig_atomic_t is the type a handler may write to.
volatile std::sig_atomic_t interrupted = 0;

/// Ctrl+C (and a polite kill) cancel the run as the Cancel button does; a
/// second one ends the program at once.
extern "C" void onInterrupt(int signal)
{
    // The handler only sets the flag and restores the default action; the cancel itself is
    // requested later, from the event loop.
    interrupted = 1;
    std::signal(signal, SIG_DFL);
}

/// The command line answers the run's questions from its options.
class CliQuestions : public RunQuestions
{
public:
    CliQuestions(CommandContext &c, QTextStream &out, bool yes, bool dryRun)
        : m_c(c), m_out(out), m_yes(yes), m_dryRun(dryRun)
    {
    }

    // No mail settings can be filled in from the command line, so the run gets a failure message
    // and a false answer.
    bool fillMailSettings() override
    {
        m_c.fail(QStringLiteral("the mail settings SMTP, EMAIL and NAME are not all set; fill them in with "
                                "File > Settings of the program"));
        return false;
    }
    void refuse(Refusal, const QString &text) override { m_c.fail(text); }
    // A freshly loaded application has nothing unsaved.
    Reply ask(const QString &) override { return Reply::No; }
    // A FileError from the save becomes a failure message and a false answer; any other exception
    // passes through.
    bool attempt(const std::function<void()> &save) override
    {
        try {
            save();
            return true;
        } catch (const FileError &error) {
            m_c.fail(error.message());
            return false;
        }
    }
    void showError(const QString &line1, const QString &line2) override
    {
        // Joined as "line1: line2", or line1 alone when line2 is empty.
        m_c.fail(line2.isEmpty() ? line1 : line1 + QStringLiteral(": ") + line2);
    }
    bool confirmRun(const VerificationFigures &f) override
    {
        // Either --dry-run or --yes starts the run without a prompt.
        if (m_dryRun || m_yes)
            return true;
        // With no terminal there is nobody to answer, so the run is refused rather than left
        // reading from a pipe or file.
        if (!isatty(STDIN_FILENO)) {
            m_c.fail(QStringLiteral("standard input is no terminal to confirm the run on; give %1 to start "
                                    "without asking")
                         .arg(Yes));
            return false;
        }
        m_out << "Submission Verification\n"
              << "Application: " << f.application << "\nCompany: " << f.company << '\n'
              << "Total Sites: " << f.counts.total << "\nNew: " << f.counts.newSites
              << "\nUpdate: " << f.counts.update << "\nHTTP: " << f.counts.http << "\nFTP: " << f.counts.ftp
              << "\nFTP w/Zips: " << f.counts.ftpWithZip << "\nEMAIL: " << f.counts.email << '\n'
              << "Start Submission? [y/N] " << Qt::flush;
        QTextStream in(stdin);
        // Only "y" or "yes", in any letter case and with blanks trimmed, confirms; an empty line
        // or the end of input refuses.
        const QString answer = in.readLine().trimmed().toLower();
        if (answer == QLatin1String("y") || answer == QLatin1String("yes"))
            return true;
        m_c.fail(QStringLiteral("the run was not confirmed"));
        return false;
    }
    // Cancelling needs no confirmation here, because an interrupt has already asked for it.
    bool confirmCancel() override { return true; }
    // Keeps the main page path for the closing "Report:" line; it stays empty if the run never
    // offers one.
    void offerReport(const QString &mainPagePath, const RunFigures &) override { m_report = mainPagePath; }
    void passwordNotice(const PasswordNotice &notice) override { m_c.err << notice.message() << Qt::endl; }

    const QString &report() const { return m_report; }

private:
    CommandContext &m_c;
    QTextStream &m_out;
    bool m_yes;
    bool m_dryRun;
    QString m_report;
};

int submit(CommandContext &c)
{
    const Arguments &a = c.arguments;
    if (!a.isSet(App))
        return c.missingOption(App);
    // 0: as many as the SitesAtOnce setting says.
    int jobs = 0;
    // The range is the program settings' limits for SitesAtOnce, so --jobs and the setting accept
    // the same numbers.
    if (!c.numberOption(Jobs, ProgramSettings::MinSitesAtOnce, ProgramSettings::MaxSitesAtOnce, jobs))
        return ExitUsage;
    const bool dryRun = a.isSet(DryRun);
    const bool json = a.isSet(Json);
    // With --json standard output carries only the summary.
    QTextStream &out = json ? c.err : c.out;

    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    Workspace &workspace = core.workspace;
    const QString application = core.listedApplication(c, App);
    if (application.isEmpty())
        return ExitUsage;
    core.applications().LoadApplication(application);

    QStringList only;
    if (const std::optional<QString> value = a.value(Only)) {
        // Empty parts are skipped, so "A,,b" names A and b, while ",," names none and is refused
        // below. Each name must match a site of the list with letter case ignored, and it is kept
        // as typed.
        for (const QString &name : value->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString wanted = name.trimmed();
            const auto &entries = core.session().siteList.entries();
            const bool listed = std::any_of(entries.begin(), entries.end(), [&](const SiteListEntry &e) {
                return e.Site.compare(wanted, Qt::CaseInsensitive) == 0;
            });
            if (!listed)
                return c.usageError(
                    Only, QStringLiteral("no site named %1 in the site list of %2").arg(wanted, application));
            only.append(wanted);
        }
        if (only.isEmpty())
            return c.usageError(Only, QStringLiteral("names no site"));
    }

    KeychainCredentialStore credentials;
    SettingsStore settingsStore(core.tree().settingsFile(), credentials);
    // The settings are read into the workspace before the transports are created with the
    // workspace and the settings store.
    settingsStore.LoadSettings(workspace.settings);

    RunMonitor &monitor = core.session().runMonitor;
    // On a terminal each line of the live log shows as it comes. Into a pipe
    // or a file the lines go out with their site's result line, one write a
    // site, as programs buffer what they print there: a write a line made a
    // run of a hundred sites read through a pipe about 3 % slower.
    const bool lineByLine = ::isatty(json ? STDERR_FILENO : STDOUT_FILENO) == 1;
    // Lines are written with '\n' and flushed only on a terminal. Otherwise they leave together
    // with the site's result line, whose Qt::endl flushes the stream.
    QObject::connect(&monitor.log, &LineList::appended, &monitor, [&](int row) {
        out << monitor.log.lines().at(row) << '\n';
        if (lineByLine)
            out.flush();
    });

    ReportWriter reports(core.tree(), workspace, monitor);
    // Dry run is set separately on the report writer, the transports and the run.
    reports.setDryRun(dryRun);
    CliQuestions questions(c, out, a.isSet(Yes), dryRun);
    RunReportLog log(reports, monitor);
    LiveTransports transports(*core.engineLibrary(), workspace, core.session(), core.tree(), log,
                              settingsStore, questions);
    transports.setDryRun(dryRun);
    SubmissionRun &run = core.session().run;
    run.setServices(
        {&workspace, &core.tree(), core.engineLibrary(), &monitor, &reports, &questions, &transports});
    run.setOnlySites(only);
    run.setDryRun(dryRun);
    run.setSitesAtOnce(jobs);

    int total = 0;
    // Example line: "[3/12] Site (FTP, HTTP): RESULT", where 12 is the run's total count; "no
    // transport" is printed when the site used none.
    QObject::connect(&run, &SubmissionRun::siteFinished, &run, [&](const SiteOutcome &o) {
        ++total;
        out << '[' << total << '/' << run.counts().total << "] " << VisibleText::of(o.site) << " ("
            << (o.transports.isEmpty() ? QStringLiteral("no transport")
                                       : o.transports.join(QStringLiteral(", ")))
            << "): " << RunSummary::resultText(o) << Qt::endl;
    });

    // The flag is reset before the handlers are installed, so an interrupt from an earlier call
    // does not cancel this run.
    interrupted = 0;
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    QTimer interruptWatch;
    // The flag is checked every 50 ms, and cancelRequested keeps later ticks from asking again. A
    // second interrupt never reaches the flag, because the handler has already restored the
    // default action.
    QObject::connect(&interruptWatch, &QTimer::timeout, &run, [&] {
        if (interrupted && !run.cancelRequested()) {
            c.err << "Cancelling: the run ends after the current transport." << Qt::endl;
            run.requestCancel();
        }
    });
    interruptWatch.start(50);

    // The run moves by events: the loop turns until it ends.
    QEventLoop loop;
    QObject::connect(&run, &SubmissionRun::ended, &loop, &QEventLoop::quit);
    SubmissionRun::Outcome outcome = SubmissionRun::Outcome::Refused;
    try {
        outcome = run.start();
    } catch (const FileError &error) {
        // The default handlers are restored on this early return too, so no later interrupt sets a
        // flag nobody reads.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        return c.fail(error.message());
    }
    if (outcome == SubmissionRun::Outcome::Started) {
        // A run that ended inside start has already emitted ended, and a quit before exec would be
        // lost, so the loop is entered only while the run is still going.
        if (run.outcome() == SubmissionRun::Outcome::Started)
            loop.exec();
        outcome = run.outcome();
    }
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // Refused means the run stopped before it began, which the help gives its own exit code.
    if (outcome == SubmissionRun::Outcome::Refused)
        return ExitUsage;
    if (outcome == SubmissionRun::Outcome::Failed)
        return c.fail(run.errorText());

    // Under --json, standard output gets only this document, because the log and the result lines
    // went to standard error.
    if (json)
        c.out << QJsonDocument(RunSummary::json(run, reports, application, outcome))
                     .toJson(QJsonDocument::Indented);
    else
        c.out << "Report: " << QDir::toNativeSeparators(questions.report()) << Qt::endl;
    // Every site must have succeeded and the run must have completed. A cancelled run fails even
    // when each finished site was ok, and a completed run with no outcomes succeeds, since all_of
    // is true on an empty range.
    const bool allOk =
        std::all_of(run.outcomes().begin(), run.outcomes().end(), [](const SiteOutcome &o) { return o.ok; });
    return allOk && outcome == SubmissionRun::Outcome::Completed ? ExitOk : ExitFailure;
}

const Command::Registration registration{{
    QStringLiteral("submit"),
    QStringLiteral("Run the submission of an application to every site of its list, as Save/Submit does"),
    {QStringLiteral("--app NAME"), QStringLiteral("[--yes]"), QStringLiteral("[--dry-run]"),
     QStringLiteral("[--only SITE,...]"), QStringLiteral("[--jobs N]"), QStringLiteral("[--json]")},
    QStringLiteral(
        "Loads the application as the window does and runs the submission: the same checks, then every "
        "site list entry set to post, by FTP, HTTP and e-mail as its engine says, with the results written "
        "into the site list and a report. Without --yes the verification figures are shown and the run is "
        "confirmed on the terminal. Prints the run log, one line per site and the report's main page. "
        "Ctrl+C cancels like the Cancel button: the site list is saved and the report written. Exits with "
        "0 when every site succeeded, 1 when one failed or the run was cancelled, 2 when the run was "
        "refused before it started."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")},
        {Yes, {}, QStringLiteral("Start without asking for confirmation.")},
        {DryRun,
         {},
         QStringLiteral("Send nothing and change no site list entry: the report's pages show what each site "
                        "would receive.")},
        {Only, QStringLiteral("SITE,..."),
         QStringLiteral("Post only these sites of the list (each still set to post).")},
        {Jobs, QStringLiteral("N"),
         QStringLiteral("Serve N sites at once (1 to 16) in this run, in place of the SitesAtOnce setting; "
                        "sites on one FTP server or form host never run together.")},
        {Json,
         {},
         QStringLiteral("Print a summary in JSON on standard output; the log goes to standard error.")},
    },
    submit,
}};

} // namespace
