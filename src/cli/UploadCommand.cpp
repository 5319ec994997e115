#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineBuilder.h"
#include "engines/SiteEntrySource.h"
#include "platform/CredentialStore.h"
#include "reports/ReportsForm.h"
#include "reports/RunMonitor.h"
#include "store/SettingsStore.h"
#include "submission/FtpUpload.h"
#include "submission/RunReportLog.h"

#include <QDir>
#include <QTextStream>

namespace {

const QString App = QStringLiteral("--app");
const QString Site = QStringLiteral("--site");

int upload(CommandContext &c)
{
    const Arguments &a = c.arguments;
    if (!a.isSet(App))
        return c.missingOption(App);
    if (!a.isSet(Site))
        return c.missingOption(Site);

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
    if (!engines.engine().USE_FTP_UPLOAD)
        return c.fail(QStringLiteral("%1: the engine of %2 does not upload by FTP").arg(Site, site));

    // No proxy serves FTP: the password in the key ring is not needed.
    KeychainCredentialStore credentials;
    SettingsStore settingsStore(global.settingsFile(), credentials);
    settingsStore.LoadSettings(workspace.settings);

    // The transcript is printed line by line as the attempt writes it; the
    // run log follows it.
    RunMonitor &monitor = workspace.runMonitor;
    QObject::connect(&monitor.ftplist, &LineList::appended, &monitor,
                     [&](int row) { c.out << monitor.ftplist.lines().at(row) << Qt::endl; });

    TReportsFrm reports(global);
    reports.BeginReport();
    reports.CurrentSite = site;
    const FixedSiteEntry source({site, entry.Submit, entry.Category1, entry.Category2});
    engines.setSiteEntrySource(&source);
    RunReportLog log(reports, monitor);
    FtpUpload ftp(engines, workspace.application, global.filesDirectory(), log);
    log.BeginSitePage(QStringLiteral("FTP"));
    bool uploaded = false;
    {
        TftpForm1 form(monitor);
        RunReportLog::follow(form, monitor);
        form.ApplySettings(workspace.settings);
        uploaded = ftp.UploadToSite(form);
    }
    for (const QString &line : monitor.ftplist.lines())
        log.AddLogLine(line);
    log.EndSitePage(QStringLiteral("FTP"), site);
    engines.setSiteEntrySource(nullptr);
    ++(uploaded ? reports.successCount : reports.failureCount);
    reports.WriteMainReport();

    c.out << Qt::endl << "Run log:" << Qt::endl;
    for (const QString &line : monitor.log.lines())
        c.out << line << Qt::endl;
    c.out << "Report: " << QDir::toNativeSeparators(reports.mainPagePath()) << Qt::endl;
    return uploaded ? ExitOk : ExitFailure;
}

const Command::Registration registration{{
    QStringLiteral("upload"),
    QStringLiteral("Make one FTP upload attempt for a site as a run does and write its report"),
    {QStringLiteral("--app NAME"), QStringLiteral("--site NAME")},
    QStringLiteral(
        "Loads the application as the window does (which builds and saves its site list), selects the "
        "site's engine and makes one upload attempt: logs on to the engine's FTP server with the expanded "
        "login, writes the added text file, makes or copies the zip in the work directory and uploads the "
        "archive and the text file, in passive mode and over TLS as the settings say. Prints the FTP "
        "transcript as it goes (the password masked), then the run-log lines and the path of the report's "
        "main page; the run folder under reports holds the site's FTP page, the log page and the main "
        "page. Exits with 1 when the attempt fails."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")},
        {Site, QStringLiteral("NAME"), QStringLiteral("The site, from the all-sites list.")},
    },
    upload,
}};

} // namespace
