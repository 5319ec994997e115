#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineBuilder.h"
#include "engines/SiteEntrySource.h"
#include "engines/TextHelpers.h"
#include "platform/CredentialStore.h"
#include "reports/ReportsForm.h"
#include "reports/RunMonitor.h"
#include "store/SettingsStore.h"
#include "submission/HttpPost.h"
#include "submission/RunReportLog.h"

#include <QDir>
#include <QTextStream>

namespace {

const QString App = QStringLiteral("--app");
const QString Site = QStringLiteral("--site");
const QString Update = QStringLiteral("--update");

int post(CommandContext &c)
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
    // What the run checks before it posts a site's form.
    if (!engine.USE_HTTP_POST)
        return c.fail(QStringLiteral("%1: the engine of %2 does not post by HTTP").arg(Site, site));
    if (TrimLeadingBlanks(isNew ? engine.HTTP_NEW_SCRIPT_URL : engine.HTTP_UPDATE_SCRIPT_URL).isEmpty()) {
        return c.fail(
            QStringLiteral("%1: the engine of %2 has no form URL for %3")
                .arg(Site, site, isNew ? QStringLiteral("a new submission") : QStringLiteral("an update")));
    }

    KeychainCredentialStore credentials;
    SettingsStore settingsStore(global.settingsFile(), credentials);
    settingsStore.LoadSettings(workspace.settings);

    // The run log is printed line by line as the post writes it.
    RunMonitor &monitor = workspace.runMonitor;
    QObject::connect(&monitor.log, &LineList::appended, &monitor,
                     [&](int row) { c.out << monitor.log.lines().at(row) << Qt::endl; });

    TReportsFrm reports(global);
    reports.BeginReport();
    reports.CurrentSite = site;
    const FixedSiteEntry source({site, isNew ? SiteListEntry::newText() : SiteListEntry::updateText(),
                                 entry.Category1, entry.Category2});
    engines.setSiteEntrySource(&source);
    RunReportLog log(reports, monitor);
    THTTPFrm form(engines, log);
    RunReportLog::follow(form, monitor);
    if (const PasswordNotice notice = form.ConfigureHttpClient(workspace.settings, settingsStore))
        c.err << notice.message() << Qt::endl;
    log.BeginSitePage(QStringLiteral("HTTP"));
    const bool posted = form.PostHttp(isNew);
    log.EndSitePage(QStringLiteral("HTTP"), site);
    engines.setSiteEntrySource(nullptr);
    ++(posted ? reports.successCount : reports.failureCount);
    reports.WriteMainReport();
    c.out << "Report: " << QDir::toNativeSeparators(reports.mainPagePath()) << Qt::endl;
    return posted ? ExitOk : ExitFailure;
}

const Command::Registration registration{{
    QStringLiteral("post"),
    QStringLiteral("Post a site's HTTP form as a run does and write its report"),
    {QStringLiteral("--app NAME"), QStringLiteral("--site NAME"), QStringLiteral("[--update]")},
    QStringLiteral(
        "Loads the application as the window does (which builds and saves its site list), selects the "
        "site's engine, expands its form address and script with the categories of the site list entry "
        "and sends one GET or POST with the proxy and time-out of the settings (the proxy password from "
        "the key ring, read only when a proxy user name is set). Prints the run-log lines and the path "
        "of the report's main page; the run folder under reports holds the site's HTTP page, the log "
        "page and the main page. Exits with 1 when the post fails, also on an answer of 400 or above."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")},
        {Site, QStringLiteral("NAME"), QStringLiteral("The site, from the all-sites list.")},
        {Update, {}, QStringLiteral("Post the form of an update instead of a new submission.")},
    },
    post,
}};

} // namespace
