/*
 * Implements the mail command. SiteCommand opens the application and site, then the engine and
 * settings are checked as a run checks them before mailing. The site's entry is replaced in memory
 * by a copy marked new or update, and a report page is begun. Each mail is sent by a fresh
 * SubmissionMailer, driven to its finished signal by runUntil while the run monitor follows it.
 * Only the first mail's outcome decides the result passed to finish.
 */
#include "Command.h"
#include "RunUntil.h"
#include "SiteCommand.h"

#include "engines/EngineLibrary.h"
#include "engines/TextHelpers.h"
#include "store/DataTree.h"
#include "submission/RunMonitor.h"
#include "submission/SubmissionMailer.h"
#include "submission/SubmissionSession.h"

#include <QTextStream>

namespace {

const QString &App = SiteCommand::App;
const QString &Site = SiteCommand::Site;
const QString Update = QStringLiteral("--update");

int mail(CommandContext &c)
{
    // The mail is for a new submission unless --update is given.
    const bool isNew = !c.arguments.isSet(Update);
    SiteCommand command(c);
    // A non-zero result from open is returned as the command's exit code.
    if (const int failed = command.open())
        return failed;
    Workspace &workspace = command.workspace;
    EngineLibrary &engines = command.engines();
    const QString site = command.entry.Site;
    const SiteEngine &engine = engines.engine();
    // What the run checks before it mails a site.
    if (!engine.USE_EMAIL)
        return c.fail(QStringLiteral("%1: the engine of %2 does not send e-mail").arg(Site, site));
    // Leading blanks are trimmed first, so an address made only of blanks counts as missing.
    if (TrimLeadingBlanks(isNew ? engine.EMAIL_TONAME : engine.EMAIL_TONAME_UPDATE).isEmpty()) {
        return c.fail(
            QStringLiteral("%1: the engine of %2 has no e-mail address for %3")
                .arg(Site, site, isNew ? QStringLiteral("a new submission") : QStringLiteral("an update")));
    }

    ProgramSettings &settings = workspace.settings;
    // A run does not start without them either.
    if (settings.SMTP.isEmpty() || settings.EMAIL.isEmpty() || settings.NAME.isEmpty())
        return c.fail(
            QStringLiteral("settings.dat: the mail server, e-mail address and name (SMTP, EMAIL, NAME) "
                           "must all be set"));
    // A password notice is only a warning, and the command goes on.
    if (const PasswordNotice notice = command.settingsStore.ProvideSmtpPassword(settings))
        c.err << notice.message() << Qt::endl;
    MailSetup setup;
    // setup is filled only after ProvideSmtpPassword has seen the settings, so the fill reads them
    // as that call left them.
    setup.fill(settings);

    // The run log is printed line by line as the mail writes it.
    RunMonitor &monitor = command.core.session().runMonitor;
    // The log printing is connected before any mail is sent, so log lines from the first send are
    // printed too.
    command.print(monitor.log);

    // The entry is mailed as the submission the command names (in memory only).
    SiteListEntry mailed = command.entry;
    mailed.Submit = isNew ? SiteListEntry::newText() : SiteListEntry::updateText();
    // The mailer is given the site list and command.row, so the edited copy is stored back at that
    // row for it to read.
    command.core.session().siteList.setEntry(command.row, mailed);

    RunReportLog &log = command.beginPage(QStringLiteral("EMAIL"), mailed.Submit);
    // Each call builds a new mailer, so the copy shares no mailer state with the first send.
    // Errors go to standard error, prefixed "copy: " for the copy.
    const auto sendOne = [&](bool copy) {
        SubmissionMailer form(engines, log, workspace, command.core.session().siteList, setup,
                              command.core.tree().filesDirectory());
        monitor.follow(form);
        const bool sent = runUntil(form, &SubmissionMailer::finished,
                                   [&] { form.SendSubmissionMail(isNew, command.row, copy); });
        // A failed send whose client has an empty error message writes nothing here.
        if (!sent && !form.client().errorMessage().isEmpty())
            c.err << (copy ? QStringLiteral("copy: ") : QString()) << form.client().errorMessage()
                  << Qt::endl;
        return sent;
    };
    const bool sent = sendOne(false);
    // The copy's outcome does not count, as in a run.
    if (sent && engine.EMAIL_SEND_COPY)
        sendOne(true);
    // finish receives the first mail's result only.
    return command.finish(sent);
}

// Registers mail in Command::all() at start-up with the same --app and --site options that
// SiteCommand reads.
const Command::Registration registration{{
    QStringLiteral("mail"),
    QStringLiteral("Send a site's submission e-mail as a run does and write its report"),
    {QStringLiteral("--app NAME"), QStringLiteral("--site NAME"), QStringLiteral("[--update]")},
    QStringLiteral(
        "Loads the application as the window does (which builds and saves its site list), selects the "
        "site's engine, builds its e-mail for a new submission (--update: for an update) with the "
        "categories of the site list entry and sends it through the mail server of the settings (port, "
        "security and login too; the password from the key ring, read only when a mail server user name "
        "is set); then, when the engine asks for it, the copy to the company's contact. Prints the "
        "run-log lines and the path of the report's main page; the run folder under reports holds the "
        "site's EMAIL page, the log page and the main page. Exits with 1 when the submission was not "
        "sent; the copy's outcome does not count."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")},
        {Site, QStringLiteral("NAME"), QStringLiteral("The site, from the all-sites list.")},
        {Update, {}, QStringLiteral("Send the e-mail of an update instead of a new submission.")},
    },
    mail,
}};

} // namespace
