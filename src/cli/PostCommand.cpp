#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineBuilder.h"
#include "engines/SiteEntrySource.h"
#include "engines/TextHelpers.h"
#include "platform/CredentialStore.h"
#include "store/ApplicationStore.h"
#include "store/SettingsStore.h"
#include "submission/HttpPost.h"
#include "submission/SubmissionLog.h"

#include <QTextStream>

#include <algorithm>

namespace {

const char *const Usage = "Usage: sendora-cli [--data-root DIR] post --app NAME --site NAME [--update]\n";

/// The run log on standard output, one line each as it comes. The site's
/// report page belongs to the report writer, which this command does not
/// drive: its lines are not printed.
class PrintedRunLog : public SubmissionLog
{
public:
    explicit PrintedRunLog(QTextStream &out) : m_out(out) {}
    void BeginSitePage(const QString &) override {}
    void AddLogLine(const QString &) override {}
    void EndSitePage(const QString &, const QString &) override {}
    void AddRunLogLine(const QString &text) override { m_out << text << Qt::endl; }

private:
    QTextStream &m_out;
};

int post(CommandContext &c)
{
    QString app;
    QString siteWanted;
    bool isNew = true;
    QStringList args = c.arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if ((option == QLatin1String("--app") || option == QLatin1String("--site")) && !args.isEmpty()) {
            (option == QLatin1String("--app") ? app : siteWanted) = args.takeFirst();
        } else if (option == QLatin1String("--update")) {
            isNew = false;
        } else {
            c.err << "sendora-cli post: unexpected argument " << option << '\n' << Usage;
            return ExitUsage;
        }
    }
    if (app.isEmpty() || siteWanted.isEmpty()) {
        c.err << "sendora-cli post: --app NAME and --site NAME are required\n" << Usage;
        return ExitUsage;
    }

    CoreSession core(c.dataRoot);
    if (!core.start(c.err))
        return ExitFailure;
    Workspace &workspace = core.workspace;
    TGWide &global = core.global;
    const QString application = listedName(workspace.applicationList, app);
    if (application.isEmpty()) {
        c.err << "sendora-cli post: no application named " << app << '\n';
        return ExitFailure;
    }
    TEngBuild &engines = *global.engineBuilder();
    const QString site = listedName(engines.allSites(), siteWanted);
    if (site.isEmpty()) {
        c.err << "sendora-cli post: no site named " << siteWanted << '\n';
        return ExitFailure;
    }

    // Loaded as the window loads it, which builds and saves its site list:
    // the entry of the site gives the categories the expansion uses.
    ApplicationStore(global).LoadApplication(application);
    const QList<SiteListEntry> &entries = workspace.siteList.entries();
    const auto entry =
        std::find_if(entries.begin(), entries.end(), [&](const SiteListEntry &e) { return e.Site == site; });
    if (entry == entries.end()) {
        c.err << "sendora-cli post: " << site << " has no engine settings file\n";
        return ExitFailure;
    }
    engines.SelectSite(site);
    const SiteEngine &engine = engines.engine();
    // What the run checks before it posts a site's form.
    if (!engine.USE_HTTP_POST) {
        c.err << "sendora-cli post: the engine of " << site << " does not post by HTTP\n";
        return ExitFailure;
    }
    if (TrimLeadingBlanks(isNew ? engine.HTTP_NEW_SCRIPT_URL : engine.HTTP_UPDATE_SCRIPT_URL).isEmpty()) {
        c.err << "sendora-cli post: the engine of " << site << " has no form URL for "
              << (isNew ? "a new submission" : "an update") << '\n';
        return ExitFailure;
    }

    KeychainCredentialStore credentials;
    SettingsStore settingsStore(global.settingsFile(), credentials);
    if (const PasswordNotice notice = settingsStore.LoadSettings(workspace.settings))
        c.err << notice.message() << '\n';

    const FixedSiteEntry source({site, isNew ? SiteListEntry::newText() : SiteListEntry::updateText(),
                                 entry->Category1, entry->Category2});
    engines.setSiteEntrySource(&source);
    PrintedRunLog log(c.out);
    THTTPFrm form(engines, log);
    form.ConfigureHttpClient(workspace.settings, credentials);
    log.BeginSitePage(QStringLiteral("HTTP"));
    const bool posted = form.PostHttp(isNew);
    log.EndSitePage(QStringLiteral("HTTP"), site);
    engines.setSiteEntrySource(nullptr);
    return posted ? ExitOk : ExitFailure;
}

const Command::Registration registration{
    {QStringLiteral("post"),
     QStringLiteral("post --app NAME --site NAME [--update]  Post a site's HTTP form as a run does and "
                    "print the run log"),
     post}};

} // namespace
