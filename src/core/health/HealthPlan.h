#pragma once

#include "HealthProbes.h"
#include "HealthResult.h"

#include <QList>
#include <QString>

#include <functional>

struct ApplicationProfile;
struct CompanyProfile;
struct ProgramSettings;
struct SiteEntryView;
class SiteList;
class EngineLibrary;
class SiteList;
class Workspace;

/// One probe of one site, ready to run on a worker: its templates are
/// expanded already, so it needs nothing of the program's state.
struct HealthJob
{
    QString site;
    HealthProbe probe = HealthProbe::FormNew;
    /// The server the probe talks to ("host:port" in lower case); two probes
    /// of one server never run at the same moment.
    QString server;
    std::function<HealthResult(const ProbeSettings &, const std::atomic_bool &stop)> run;
};

/// Which probes a site's engine gets, with its templates expanded as a run
/// would expand them: the company and application as they stand (unsaved
/// edits included), the engine and field translations read from the site's
/// files (the engine open in the Site Builder is not touched), and the site
/// list entry's submit type and categories. An address, login or remote path
/// that does not expand is used as written, as the run does.
namespace HealthPlan {

/// The probes of one site: the form addresses and the form on the site's
/// web page when the engine posts a form, the FTP logon when it uploads, the
/// recipients when it mails. None for a site without a settings file.
QList<HealthJob> jobsForSite(const EngineLibrary &engines, const CompanyProfile &company,
                             const ApplicationProfile &application, const SiteEntryView &entry);

/// The probes of several sites, in their order; each site's entry is its
/// row of the site list (a fresh "New" entry when it has none).
QList<HealthJob> jobsForSites(const EngineLibrary &engines, const Workspace &workspace, const SiteList &siteList,
                              const QStringList &sites);

/// The sites a run of the list would post to: entries marked "Y" whose site
/// accepts the application, in list order.
QStringList postedSites(const SiteList &siteList);

/// The probes' network settings as a run uses them: the HTTP time-out (also
/// for FTP sessions), the proxy of the settings (its password as provided).
ProbeSettings probeSettings(const ProgramSettings &settings);

/// "host:port" of an address, in lower case, for the one-probe-per-server rule.
QString serverOf(const QString &url, int defaultPort);

} // namespace HealthPlan
