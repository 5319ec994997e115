#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineBuilder.h"
#include "engines/SiteEntrySource.h"
#include "engines/TextHelpers.h"
#include "platform/CredentialStore.h"
#include "reports/ReportsForm.h"
#include "reports/RunMonitor.h"
#include "store/SettingsStore.h"
#include "submission/RunReportLog.h"
#include "submission/SubmissionMail.h"

#include <QDir>
#include <QTextStream>

namespace {

const QString App = QStringLiteral("--app");
const QString Site = QStringLiteral("--site");
const QString Update = QStringLiteral("--update");

int mail(CommandContext &c)
{
    const Arguments &a = c.arguments;
    if (!a.isSet(App))
        return c.missingOption(App);
    if (!a.isSet(Site))
        return c.missingOption(Site);
    const bool isNew = !a.isSet(Update);

    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    Workspace &workspace = core.workspace;
    TGWide &global = core.global;
    TEngBuild &engines = *global.engineBuilder();
    const int row = core.loadSiteEntry(c, App, Site);
    if (row < 0)
        return ExitFailure;
    const SiteListEntry entry = workspace.siteList.at(row);
    const QString site = entry.Site;
    const SiteEngine &engine = engines.engine();
    // What the run checks before it mails a site.
    if (!engine.USE_EMAIL)
        return c.fail(QStringLiteral("%1: the engine of %2 does not send e-mail").arg(Site, site));
    if (TrimLeadingBlanks(isNew ? engine.EMAIL_TONAME : engine.EMAIL_TONAME_UPDATE).isEmpty()) {
        return c.fail(
            QStringLiteral("%1: the engine of %2 has no e-mail address for %3")
                .arg(Site, site, isNew ? QStringLiteral("a new submission") : QStringLiteral("an update")));
    }

    KeychainCredentialStore credentials;
    SettingsStore settingsStore(global.settingsFile(), credentials);
    ProgramSettings &settings = workspace.settings;
    settingsStore.LoadSettings(settings);
    // A run does not start without them either.
    if (settings.SMTP.isEmpty() || settings.EMAIL.isEmpty() || settings.NAME.isEmpty())
        return c.fail(
            QStringLiteral("settings.dat: the mail server, e-mail address and name (SMTP, EMAIL, NAME) "
                           "must all be set"));
    if (const PasswordNotice notice = settingsStore.ProvideSmtpPassword(settings))
        c.err << notice.message() << Qt::endl;
    MailSetup setup;
    setup.fill(settings);

    // The run log is printed line by line as the mail writes it.
    RunMonitor &monitor = workspace.runMonitor;
    QObject::connect(&monitor.log, &LineList::appended, &monitor,
                     [&](int row) { c.out << monitor.log.lines().at(row) << Qt::endl; });

    // The entry is mailed as the submission the command names (in memory only).
    SiteListEntry mailed = entry;
    mailed.Submit = isNew ? SiteListEntry::newText() : SiteListEntry::updateText();
    workspace.siteList.setEntry(row, mailed);

    TReportsFrm reports(global);
    reports.BeginReport();
    reports.CurrentSite = site;
    const FixedSiteEntry source({site, mailed.Submit, mailed.Category1, mailed.Category2});
    engines.setSiteEntrySource(&source);
    RunReportLog log(reports, monitor);
    const auto sendOne = [&](bool copy) {
        TSMTPForm form(engines, log, workspace, setup, global.filesDirectory());
        RunReportLog::follow(form, monitor);
        const bool sent = form.SendSubmissionMail(isNew, row, copy);
        if (!sent && !form.msSMTP1.errorMessage().isEmpty())
            c.err << (copy ? QStringLiteral("copy: ") : QString()) << form.msSMTP1.errorMessage() << Qt::endl;
        return sent;
    };
    log.BeginSitePage(QStringLiteral("EMAIL"));
    const bool sent = sendOne(false);
    // The copy's outcome does not count, as in a run.
    if (sent && engine.EMAIL_SEND_COPY)
        sendOne(true);
    log.EndSitePage(QStringLiteral("EMAIL"), site);
    engines.setSiteEntrySource(nullptr);
    ++(sent ? reports.successCount : reports.failureCount);
    reports.WriteMainReport();
    c.out << "Report: " << QDir::toNativeSeparators(reports.mainPagePath()) << Qt::endl;
    return sent ? ExitOk : ExitFailure;
}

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
