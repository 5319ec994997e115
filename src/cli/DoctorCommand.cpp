/*
 * Implements the doctor command. It validates its options, starts the core, loads the settings and
 * an application, and picks the sites to probe. It then runs a SiteHealthCheck inside a local
 * event loop until the check signals finished. The results are sorted back into site and probe
 * order, counted by state, and printed either as tab-separated lines with a summary or as one JSON
 * object. Any failed probe makes the exit code ExitFailure.
 */
#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineLibrary.h"
#include "health/HealthPlan.h"
#include "health/SiteHealthCheck.h"
#include "platform/CredentialStore.h"
#include "platform/FileError.h"
#include "store/ApplicationStore.h"
#include "store/SettingsStore.h"
#include "store/DataTree.h"
#include "submission/SubmissionSession.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>

namespace {

const QString App = QStringLiteral("--app");
const QString Site = QStringLiteral("--site");
const QString Json = QStringLiteral("--json");
const QString Jobs = QStringLiteral("--jobs");

int doctor(CommandContext &c)
{
    const Arguments &a = c.arguments;
    // --app and --site choose the set of sites in different ways, so giving both is rejected
    // before anything is started.
    if (a.isSet(App) && a.isSet(Site))
        return c.usageError(Site, QStringLiteral("cannot be given with %1").arg(App));
    int jobs = SiteHealthCheck::DefaultJobs;
    // numberOption leaves jobs at DefaultJobs when --jobs is absent and writes the usage error
    // itself, so returning ExitUsage is all that is left to do.
    if (!c.numberOption(Jobs, 1, SiteHealthCheck::MaxJobs, jobs))
        return ExitUsage;

    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    Workspace &workspace = core.workspace;
    // Dereferenced only after start has succeeded, because the library is null until then.
    EngineLibrary &engines = *core.engineLibrary();
    KeychainCredentialStore credentials;
    // The same store loads the settings below and later supplies the proxy password, so it is
    // built once on the tree's settings file.
    SettingsStore settingsStore(core.tree().settingsFile(), credentials);

    QStringList sites;
    try {
        settingsStore.LoadSettings(workspace.settings);
        // Logins and addresses expand with the application as a run would:
        // the one named, else the one used last.
        QString application;
        if (a.isSet(App)) {
            const QString wanted = a.value(App).value_or(QString());
            application = listedName(workspace.applicationList, wanted);
            if (application.isEmpty())
                return c.usageError(App, QStringLiteral("no application named %1").arg(wanted));
        } else {
            // Without --app, the last loaded application is looked up the same way. An unknown or
            // empty name leaves application empty; nothing is then loaded, and no error is
            // reported.
            application = listedName(workspace.applicationList, workspace.settings.LastAppLoaded);
        }
        if (!application.isEmpty())
            core.applications().LoadApplication(application);

        if (a.isSet(App)) {
            // The site list read here is the one the LoadApplication call above left in the
            // session. Without a loaded application, it is whatever the session already holds.
            sites = HealthPlan::postedSites(core.session().siteList);
        } else if (a.isSet(Site)) {
            const QString wanted = a.value(Site).value_or(QString());
            const QString site = listedName(engines.allSites(), wanted);
            if (site.isEmpty())
                return c.usageError(Site, QStringLiteral("no site named %1").arg(wanted));
            sites = QStringList{site};
        } else {
            sites = engines.allSites();
            // A site that appears twice in the all-sites list is probed only once.
            sites.removeDuplicates();
        }
    } catch (const FileError &error) {
        return c.fail(error.message());
    }
    // The password is fetched only when the proxy settings need one. A notice is written as a
    // warning on standard error and does not stop the check.
    if (workspace.settings.proxyNeedsPassword()) {
        if (const PasswordNotice notice = settingsStore.ProvideProxyPassword(workspace.settings))
            c.err << notice.message() << Qt::endl;
    }

    const QList<HealthJob> plan = HealthPlan::jobsForSites(engines, workspace, core.session().siteList, sites);
    // At most jobs probes run at once, with the probe settings derived from the loaded program
    // settings.
    SiteHealthCheck check(HealthPlan::probeSettings(workspace.settings), jobs);
    QEventLoop loop;
    QObject::connect(&check, &SiteHealthCheck::finished, &loop, &QEventLoop::quit);
    if (!a.isSet(Json)) {
        // Progress is written to standard error as one line that each carriage return overwrites.
        // It stays off with --json, and a report of zero done is not shown.
        QObject::connect(&check, &SiteHealthCheck::progressChanged, &check, [&](int done, int total) {
            if (done > 0)
                c.err << "\rChecked " << done << " of " << total << Qt::flush;
        });
    }
    check.start(plan);
    // The loop is entered only while the check is still running. A finished signal sent during
    // start, before exec, would quit nothing, and exec would then never return.
    if (check.running())
        loop.exec();
    // Ends the progress line so the results start on a fresh line. With an empty plan no progress
    // was written, so no newline is needed.
    if (!a.isSet(Json) && !plan.isEmpty())
        c.err << '\n' << Qt::flush;

    // The rows in the order of the sites and of their probes, whatever the
    // order the probes ended in.
    QList<HealthResult> results = check.results();
    // Results are ranked by their site's index in sites, then by probe value; stable_sort keeps
    // ties in arrival order. For example, with sites {A, B}, the results B/ftp and then A/form-new
    // sort to A/form-new, B/ftp.
    std::stable_sort(results.begin(), results.end(), [&](const HealthResult &x, const HealthResult &y) {
        const qsizetype i = sites.indexOf(x.site);
        const qsizetype j = sites.indexOf(y.site);
        return i != j ? i < j : x.probe < y.probe;
    });
    // One counter for each of three state values, indexed by the integer value of HealthState.
    int counts[3] = {};
    for (const HealthResult &r : std::as_const(results))
        ++counts[int(r.state)];

    if (a.isSet(Json)) {
        QJsonArray rows;
        for (const HealthResult &r : std::as_const(results)) {
            rows.append(QJsonObject{
                {QStringLiteral("site"), visibleText(r.site)},
                {QStringLiteral("probe"), HealthResult::probeName(r.probe)},
                {QStringLiteral("state"), HealthResult::stateName(r.state)},
                {QStringLiteral("target"), r.target},
                {QStringLiteral("detail"), r.detail},
            });
        }
        // "sites" counts the chosen sites, including any that produced no result, so it can differ
        // from the number of distinct sites in results.
        c.out << QJsonDocument(QJsonObject{
                                   {QStringLiteral("sites"), int(sites.size())},
                                   {QStringLiteral("ok"), counts[int(HealthState::Ok)]},
                                   {QStringLiteral("warn"), counts[int(HealthState::Warn)]},
                                   {QStringLiteral("fail"), counts[int(HealthState::Fail)]},
                                   {QStringLiteral("results"), rows},
                               })
                     .toJson(QJsonDocument::Indented);
    } else {
        for (const HealthResult &r : std::as_const(results)) {
            c.out << visibleText(r.site) << '\t' << HealthResult::probeName(r.probe) << '\t'
                  << HealthResult::stateName(r.state) << '\t' << r.target << '\t' << r.detail << '\n';
        }
        // For example, 2 sites with 5 results, of which 4 are ok and 1 failed, print "2 sites, 5
        // probes: 4 ok, 0 warn, 1 fail".
        c.out << sites.size() << " sites, " << results.size() << " probes: " << counts[int(HealthState::Ok)]
              << " ok, " << counts[int(HealthState::Warn)] << " warn, " << counts[int(HealthState::Fail)]
              << " fail" << Qt::endl;
    }
    // Warnings alone still exit with 0.
    return counts[int(HealthState::Fail)] > 0 ? ExitFailure : ExitOk;
}

// The static Registration adds doctor to Command::all() when the program starts. Its fields are,
// in order: name, summary, synopsis groups, description, options and run function.
const Command::Registration registration{{
    QStringLiteral("doctor"),
    QStringLiteral("Check the sites online without submitting anything: form addresses, forms, FTP logons, "
                   "recipients"),
    {QStringLiteral("[--app NAME | --site NAME]"), QStringLiteral("[--json]"), QStringLiteral("[--jobs N]")},
    QStringLiteral(
        "Probes the sites of every engine, of an application's site list (the entries set to post whose site "
        "accepts the application) or one site, as a run would reach them: addresses, logins and remote paths "
        "are expanded with the application named, else the one used last, and the proxy and HTTP time-out "
        "of the settings are used. Nothing is submitted, uploaded or mailed. The probes: form-new and "
        "form-update (the form address answers a HEAD, or a GET when HEAD is refused; redirects are "
        "reported, "
        "not followed; the TLS certificate is valid for the host and its days left are shown, a warning "
        "under "
        "30), form-drift (the form on the site's web page that posts to the engine's address, against the "
        "fields the script sends: fields it no longer has, required fields the script does not send), ftp "
        "(logon with the engine's user name and password, change into the remote path, QUIT; no listing) "
        "and mail, mail-update (the recipient is well formed and its domain has an MX or address record, "
        "\"not checked\" when no name server answers). Prints one line per site and probe: the site, the "
        "probe, ok, warn or fail, what was probed and the detail, separated by tabs; then a count. Several "
        "probes run at once, never two of one server at the same moment; every wait is bounded by the "
        "time-out. Text from servers is printed with control characters made visible (\\x1b). Exits with "
        "0 when no probe failed, 1 when one failed, 2 on a usage error."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral("Check the sites this application's site list posts to, expanded with it.")},
        {Site, QStringLiteral("NAME"), QStringLiteral("Check only this site of the all-sites list.")},
        {Json, QString(),
         QStringLiteral("Print the results as one JSON object (sites, ok, warn, fail and the results, each "
                        "with site, probe, state, target and detail) instead of lines.")},
        {Jobs, QStringLiteral("N"),
         QStringLiteral("Run at most N probes at once (1 to %1, default %2).")
             .arg(SiteHealthCheck::MaxJobs)
             .arg(SiteHealthCheck::DefaultJobs)},
    },
    doctor,
}};

} // namespace
