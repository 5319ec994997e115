/*
 * Runs one submission over the site list. start checks the mail settings, the application, pending
 * saves and the categories, records the counted rows, and queues startSites. startSites fills up
 * to the sites-at-once limit with RunSite objects, holding back a site whose FTP or form host
 * matches one already in flight. Each site steps through advance's stages (FTP, HTTP, e-mail), and
 * every transport reports back through a later() callback posted on the event loop. Every posted
 * step carries the run number, so steps of an ended or failed run are dropped. finishSite and
 * cancelCheck record the outcome and remove the site, which queues startSites again. When nothing
 * remains, EndRun saves the list, writes the report and offers it, while an exception in any
 * posted step goes to fail, which ends the run as Failed.
 */
#include "SubmissionRun.h"

#include "EngineEdits.h"
#include "RunQuestions.h"
#include "RunReport.h"
#include "SiteLog.h"
#include "SubmissionTransports.h"
#include "engines/EngineLibrary.h"
#include "engines/SiteEntrySource.h"
#include "engines/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/TextFiles.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/DataTree.h"
#include "store/SaveOffer.h"
#include "store/Workspace.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

using Transport = RunMonitor::Transport;

// These kinds name both the report pages and a site's phase, which inFlight and showStepsInFlight
// compare against.
const QString FtpPage = QStringLiteral("FTP");
const QString HttpPage = QStringLiteral("HTTP");
const QString MailPage = QStringLiteral("EMAIL");

/// The expander reads the categories of the entry the run is processing.
class RunEntrySource : public SiteEntrySource
{
public:
    explicit RunEntrySource(const SubmissionRun &run, const SiteList &list) : m_run(run), m_list(list) {}
    SiteEntryView currentEntry() const override
    {
        // The row is read on every call, so expansion follows whichever row the run last selected.
        // A row of -1, as set between runs, gives an empty view.
        if (!m_list.isRow(m_run.currentRow()))
            return {};
        const SiteListEntry &entry = m_list.at(m_run.currentRow());
        return {entry.Site, entry.Submit, entry.Category1, entry.Category2};
    }

private:
    const SubmissionRun &m_run;
    const SiteList &m_list;
};

/// The host of an FTP server as an engine names it ("ftp.example.com",
/// "ftp://ftp.example.com:21/in"), in lower case.
QString ftpHost(const QString &server)
{
    QString host = server.trimmed().toLower();
    if (const qsizetype scheme = host.indexOf(QStringLiteral("://")); scheme >= 0)
        host = host.mid(scheme + 3);
    host = host.section(QLatin1Char('/'), 0, 0);
    if (host.startsWith(QLatin1Char('[')))
        return host.section(QLatin1Char(']'), 0, 0).mid(1);
    return host.section(QLatin1Char(':'), 0, 0);
}

} // namespace

/// One site while the run serves it: its entry, its engine as selected when
/// it started, how far it got and where its transfers are shown and logged.
class RunSite
{
public:
    // Each transport stage is followed by an After stage that checks for Cancel. advance moves to
    // the next stage before it starts a transport, so the call made when the transport ends
    // resumes from there.
    enum class Stage
    {
        Ftp,
        AfterFtp,
        Http,
        AfterHttp,
        Mail,
        Result
    };

    // Assigned in beginSite from a counter. Posted steps find their site by this id rather than by
    // pointer, so a site that has already ended is simply not found.
    quint64 id = 0;
    int row = -1;
    QString site;
    bool isNew = true;
    SiteEngine engine;
    QString formUrl;
    QString ftpHost;
    QString formHost;
    Stage stage = Stage::Ftp;
    /// The transport phase going on ("FTP", "HTTP", "EMAIL"), empty between them.
    QString phase;
    // Any failed phase clears this flag for good. HTTP and mail then do not run, and the site
    // counts as failed.
    bool ok = true;
    bool skip = false;
    // Set from each FTP attempt's result. Once true, no further attempt starts.
    bool uploaded = false;
    int ftpAttemptLimit = 1;
    SiteOutcome outcome;
    /// The site's own monitor when several sites run at once.
    std::unique_ptr<RunMonitor> ownMonitor;
    // Points to the window's monitor when one site runs at a time, and to ownMonitor otherwise.
    RunMonitor *monitor = nullptr;
    std::unique_ptr<SiteLog> log;

    // The monitor and log pointers stay valid as long as the RunSite lives. After a failure, fail
    // keeps the sites in m_retired for that reason.
    SiteTransfer transfer() const { return {row, site, isNew, monitor, log.get()}; }
};

// The checks go in order. An outcome without a transfer is NotAttempted even though its ok is
// false. A skipped site whose FTP failed still reads Skipped. Only then does ok decide between
// Succeeded and Failed.
SiteResult SiteOutcome::result() const
{
    // A site the Cancel reached before its first transfer received nothing.
    if (!attempted)
        return SiteResult::NotAttempted;
    // Skip wins: the user gave the site up, whatever it had reached.
    if (skipped)
        return SiteResult::Skipped;
    return ok ? SiteResult::Succeeded : SiteResult::Failed;
}

SubmissionRun::SubmissionRun(SiteList &siteList, QObject *parent) : QObject(parent), m_siteList(siteList)
{
    // Any change of post flags recounts the sites through VerifyRun(false), which asks no
    // questions.
    connect(&m_siteList, &SiteList::postFlagsChanged, this, [this] { VerifyRun(); });
    connect(this, &SubmissionRun::inFlightChanged, this, &SubmissionRun::showStepsInFlight);
}

void SubmissionRun::showStepsInFlight()
{
    // One site at a time writes its statuses into the window's monitor itself.
    if (!m_posting || m_runSitesAtOnce <= 1 || m_ending)
        return;
    const QList<InFlightSite> sites = inFlight();
    RunMonitor &monitor = *m_services.monitor;
    // A step's light blinks while a site is in it.
    const auto summary = [&sites, &monitor](const QString &step, Transport light) {
        QStringList statuses;
        for (const InFlightSite &site : sites) {
            if (site.step == step)
                statuses.append(site.status);
        }
        // For example, with two sites in HTTP and none in FTP, the HTTP light blinks and reads "2
        // sites at once", while the FTP light goes off and shows the idle text.
        monitor.setLight(light, statuses.isEmpty() ? RunMonitor::Light::Off : RunMonitor::Light::Blinking);
        if (statuses.isEmpty())
            return RunMonitor::idleText();
        return statuses.size() == 1 ? statuses.first() : severalSitesText(int(statuses.size()));
    };
    monitor.setFtpStatus(summary(FtpPage, Transport::Ftp));
    monitor.setHttpStatus(summary(HttpPage, Transport::Http));
    monitor.setMailStatus(summary(MailPage, Transport::Mail));
}

QString SubmissionRun::severalSitesText(int count)
{
    return QStringLiteral("%1 sites at once").arg(count);
}

SubmissionRun::~SubmissionRun() = default;

void SubmissionRun::addStartHook(std::function<void()> hook)
{
    // Hooks run at the top of every start, including a start that is refused afterwards.
    m_startHooks.append(std::move(hook));
}

void SubmissionRun::setOnlySites(const QStringList &sites)
{
    // Names are stored in lower case, and selected compares them that way. An empty set selects
    // every site.
    m_onlySites.clear();
    for (const QString &site : sites)
        m_onlySites.insert(site.toLower());
}

QString SubmissionRun::reportQuestion(const RunFigures &figures)
{
    // The figures follow a blank line, for example "…\n\n3 succeeded, 1 failed, 1 skipped."
    return reportQuestion() + QStringLiteral("\n\n") + figures.text() + QLatin1Char('.');
}

QString SubmissionRun::categoryText()
{
    return QStringLiteral("You have a site set to post against that needs a category set.") +
           QStringLiteral(" Please set before posting!");
}

QString SubmissionRun::applicationProblem(const Workspace &workspace)
{
    const ApplicationProfile &a = workspace.application;
    // The application's company is the one its load selected: a company that
    // is no longer listed leaves the selector empty, and posting then would
    // send blank company data.
    const QString &company = workspace.company.CONAME;
    const auto missingFile = [](const QString &path) { return !DataFiles::exists(path); };
    const auto missingOptional = [](const QString &path) {
        return !path.isEmpty() && !DataFiles::exists(path);
    };
    const struct
    {
        bool failed;
        const char *message;
    } checks[] = {
        {a.name.isEmpty(), "You have not selected an app to submit."},
        {company.isEmpty(), "You have not selected a company name for the app to submit."},
        {a.CHAR8.isEmpty(), "The 8 Character Filename for this app is blank."},
        {a.PLATFORM.isEmpty(), "You have not selected the platform for this application"},
        {a.DSTATUS.isEmpty(), "You have not selected the distribution for this application"},
        {a.STATUS.isEmpty(), "You have not selected the status for this application"},
        {a.PATH.isEmpty() || missingFile(a.PATH),
         "You have selected an invalid local path for this application's file."},
        {missingOptional(a.ICOPATH), "You have selected an invalid path for the Ico file."},
        {missingOptional(a.GIFPATH), "You have selected an invalid path for the Gif file."},
        {missingOptional(a.SCREENPATH), "You have selected an invalid path for the Screen Shot file."},
        {missingOptional(a.OTHERPATH), "You have selected an invalid path for the \"Other\" file."},
    };
    // The first failing check in table order is the message returned. The application file must
    // exist, while the icon, GIF, screenshot and other files are checked only when a path is
    // given.
    for (const auto &check : checks) {
        if (check.failed)
            return QString::fromUtf8(check.message);
    }
    return {};
}

bool SubmissionRun::mailSettingsFilled() const
{
    const ProgramSettings &s = m_services.workspace->settings;
    // All three of the server, the sender address and the sender name must be set. start keeps
    // asking until they are, or until the user declines.
    return !s.SMTP.isEmpty() && !s.EMAIL.isEmpty() && !s.NAME.isEmpty();
}

bool SubmissionRun::offerSaves()
{
    Workspace &workspace = *m_services.workspace;
    const DataTree &tree = *m_services.tree;
    EngineLibrary *engines = m_services.engines;
    RunQuestions &questions = *m_services.questions;
    // The saves run here, not through the questions' attempt: a save that
    // fails ends the start with its error thrown to the caller.
    return SaveOffer::offer(questions, workspace.applicationChanged, workspace.application.name,
                            [&] {
                                ApplicationStore(tree, workspace).SaveApplicationProfile();
                                return true;
                            }) &&
           SaveOffer::offer(questions, workspace.companyChanged, SaveOffer::CompanySubject,
                            [&] {
                                CompanyStore(tree, workspace).SaveCompany();
                                return true;
                            }) &&
           SaveOffer::offer(questions, engines && !engines->EngineSaved(), SaveOffer::EngineSubject, [&] {
               EngineEdits(*engines, m_siteList, tree).saveSite();
               return true;
           });
}

SubmissionRun::Outcome SubmissionRun::start()
{
    // A start during a run is refused before any hook or check runs.
    if (m_posting)
        return Outcome::Refused;
    Workspace &workspace = *m_services.workspace;
    RunMonitor &monitor = *m_services.monitor;
    RunQuestions &questions = *m_services.questions;

    for (const std::function<void()> &hook : std::as_const(m_startHooks))
        hook();

    // The previous run's flags, FTP list, run log and outcomes are cleared before the checks, so a
    // refused start still leaves them empty.
    m_cancelRequested = false;
    m_skipRequested = false;
    monitor.ftplist.clear();
    monitor.log.clear();
    m_outcomes.clear();

    while (!mailSettingsFilled()) {
        if (!questions.fillMailSettings())
            return Outcome::Refused;
    }
    // The transports receive the settings after the mail settings are complete and before the
    // application checks.
    m_services.transports->prepareRun(workspace.settings);

    if (const QString problem = applicationProblem(workspace); !problem.isEmpty()) {
        questions.refuse(RunQuestions::Refusal::Plain, problem);
        return Outcome::Refused;
    }
    // VerifyRun(true) refuses on a missing category, on no sites, or on a declined confirmation.
    // When it passes, it resets the counters for the new run.
    if (!offerSaves() || !VerifyRun(true))
        return Outcome::Refused;

    // The rows counted at start are kept. siteResults reports exactly these rows, in this order.
    m_runRows.clear();
    for (int row = 0; row < m_siteList.count(); ++row) {
        if (counted(row))
            m_runRows.append(row);
    }

    // The limit is read before setPosting(true), because while posting sitesAtOnce returns
    // m_runSitesAtOnce instead of computing it.
    m_runSitesAtOnce = sitesAtOnce();
    emit busyChanged(true);
    setPosting(true);
    m_entrySource = std::make_unique<RunEntrySource>(*this, m_siteList);
    m_services.engines->setSiteEntrySource(m_entrySource.get());
    // A file error ends the start where it happened; the window is not left locked.
    try {
        // A file error from the report start unlocks the window and rethrows, so start's caller
        // receives it.
        m_services.reports->BeginReport();
        m_services.reports->savePagesBehind();

        // What is submitted is the wrapped text, and the editor shows it.
        ApplicationProfile &application = workspace.application;
        // Both texts are wrapped in the workspace and flagged as changed, so the editor shows
        // exactly what the sites receive.
        application.longDescription = WrapText(application.longDescription, WrapWidth);
        application.notesToReviewer = WrapText(application.notesToReviewer, WrapWidth);
        workspace.applicationChanged = true;
        emit workspace.applicationReloaded();
    } catch (...) {
        unlock();
        throw;
    }

    // Raising the run number drops any step still queued from the previous run.
    ++m_runNumber;
    m_sitesProcessed = 0;
    m_nextRow = 0;
    m_waiting.clear();
    m_sites.clear();
    m_retired.clear();
    m_ending = false;
    m_cancelledInSite = false;
    m_error = nullptr;
    m_outcome = Outcome::Started;
    // The window paints and answers clicks before the first site starts.
    startSitesLater();
    return Outcome::Started;
}

int SubmissionRun::sitesAtOnce() const
{
    if (m_posting)
        return m_runSitesAtOnce;
    int count = m_sitesAtOnceOverride;
    if (count <= 0 && m_services.workspace)
        count = m_services.workspace->settings.SitesAtOnce;
    // An override above 0 takes precedence over the saved setting. For example, an override of 0
    // and a setting of 0 give MinSitesAtOnce after clamping.
    return std::clamp(count, ProgramSettings::MinSitesAtOnce, ProgramSettings::MaxSitesAtOnce);
}

QString SubmissionRun::errorText() const
{
    if (!m_error)
        return {};
    try {
        // The stored exception is rethrown only to read its text: a FileError's message, a
        // std::exception's what() decoded as local 8-bit, or a fixed text for anything else.
        std::rethrow_exception(m_error);
    } catch (const FileError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromLocal8Bit(failure.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QList<InFlightSite> SubmissionRun::inFlight() const
{
    QList<InFlightSite> sites;
    for (const std::unique_ptr<RunSite> &site : m_sites) {
        InFlightSite shown{site->row, site->site, site->phase, QString()};
        // A site between phases has an empty phase and status. The status is taken from the site's
        // own monitor for the transport it is in.
        if (site->phase == FtpPage)
            shown.status = site->monitor->ftpStatus();
        else if (site->phase == HttpPage)
            shown.status = site->monitor->httpStatus();
        else if (site->phase == MailPage)
            shown.status = site->monitor->mailStatus();
        sites.append(shown);
    }
    // Sorting by row shows the sites in list order, whatever order they started in.
    std::sort(sites.begin(), sites.end(),
              [](const InFlightSite &a, const InFlightSite &b) { return a.row < b.row; });
    return sites;
}

void SubmissionRun::guarded(const std::function<void()> &step)
{
    try {
        // Any exception from a posted step ends the whole run through fail.
        step();
    } catch (...) {
        fail(std::current_exception());
    }
}

RunSite *SubmissionRun::siteById(quint64 id) const
{
    for (const std::unique_ptr<RunSite> &site : m_sites) {
        if (site->id == id)
            return site.get();
    }
    return nullptr;
}

void SubmissionRun::postFor(RunSite &site, std::function<void(RunSite &)> step)
{
    postFor(m_runNumber, site.id, std::move(step));
}

void SubmissionRun::postFor(quint64 run, quint64 id, std::function<void(RunSite &)> step)
{
    // The step runs from the event loop. The run number and the site id are checked only when it
    // runs.
    QMetaObject::invokeMethod(
        this,
        [this, run, id, step = std::move(step)] {
            // The site may have ended meanwhile (a failed run, a Skip's second word).
            if (run != m_runNumber)
                return;
            if (RunSite *served = siteById(id))
                guarded([&] { step(*served); });
        },
        Qt::QueuedConnection);
}

SubmissionTransports::Done SubmissionRun::later(RunSite &site, std::function<void(RunSite &, bool)> then)
{
    // The flag is shared by every copy of the callback, so only the first call counts. For
    // example, done(true) followed by done(false) posts only true.
    auto called = std::make_shared<bool>(false);
    // The QPointer keeps a callback that outlives the run from touching it.
    QPointer<SubmissionRun> self(this);
    const quint64 run = m_runNumber;
    const quint64 id = site.id;
    return [self, run, id, called, then = std::move(then)](bool ok) {
        // A transport ends a transfer once; a second word of it is not taken in.
        if (*called || !self)
            return;
        *called = true;
        self->postFor(run, id, [then, ok](RunSite &served) { then(served, ok); });
    };
}

void SubmissionRun::startSites()
{
    if (m_ending)
        return;
    const int limit = m_runSitesAtOnce;
    bool cancelSeen = false;
    while (int(m_sites.size()) < limit && !cancelSeen) {
        // A site passed by for its host goes first once the host is free.
        bool started = false;
        // Held-back rows are rebuilt with makeSite, which reselects the engine, and are started as
        // soon as none of their hosts is in flight.
        for (qsizetype i = 0; i < m_waiting.size() && !m_cancelRequested; ++i) {
            std::unique_ptr<RunSite> site = makeSite(m_waiting.at(i));
            if (sharesHost(*site))
                continue;
            m_waiting.removeAt(i);
            beginSite(std::move(site));
            started = true;
            break;
        }
        if (started)
            continue;
        if (m_nextRow >= m_siteList.count())
            break;

        const int row = m_nextRow++;
        // With one site at a time, the monitor is reset for every row looked at, including rows
        // that will not be posted.
        if (m_sites.empty() && limit == 1) {
            m_currentRow = row;
            m_services.monitor->setStatusesIdle();
            m_services.monitor->lightsOff();
        }
        const SiteListEntry entry = m_siteList.at(row);
        const bool posted = posts(row);

        // A Cancel that came between two sites: the run ends before this
        // entry, and a site that would have been posted received nothing, so
        // it is neither a success nor a failure.
        if (m_cancelRequested) {
            // Only the first postable row reached after a Cancel, and only when no site was
            // cancelled in flight, gets an outcome here. Later rows have none and appear as not
            // attempted in siteResults.
            if (posted && !m_cancelledInSite) {
                SiteOutcome outcome;
                outcome.row = row;
                outcome.site = entry.Site;
                outcome.submit = entry.Submit;
                outcome.ok = false;
                outcome.cancelled = true;
                outcome.attempted = false;
                m_outcomes.append(outcome);
                emit siteFinished(outcome);
            }
            m_cancelledInSite = true;
            cancelSeen = true;
            break;
        }
        if (!posted) {
            // A Skip that came between sites is logged against this passed-over entry and then
            // cleared.
            if (m_skipRequested) {
                addRunLogLine(skippedPrefix() + entry.Site);
                m_skipRequested = false;
            }
            continue;
        }
        std::unique_ptr<RunSite> site = makeSite(row);
        // With a limit of 1 the loop runs only while no site is in flight, so the host check would
        // never match.
        if (limit > 1 && sharesHost(*site)) {
            m_waiting.append(row);
            continue;
        }
        beginSite(std::move(site));
    }
    // While any site is in flight, its end will queue startSites again, and the run cannot end
    // yet.
    if (!m_sites.empty())
        return;
    // Otherwise the run ends once every row has been looked at and no held-back row remains, or
    // once a Cancel is pending.
    if (m_cancelRequested && m_cancelledInSite)
        EndRun(Outcome::Cancelled);
    else if (m_nextRow >= m_siteList.count() && (m_waiting.isEmpty() || m_cancelRequested))
        EndRun(m_cancelRequested && m_cancelledInSite ? Outcome::Cancelled : Outcome::Completed);
}

bool SubmissionRun::posts(int row)
{
    EngineLibrary &engines = *m_services.engines;
    const SiteListEntry &entry = m_siteList.at(row);
    // Entry checks come first. Only a listed site selects its engine, which changes the library's
    // current engine, before the engine is asked whether it takes the application.
    if (entry.P != SiteListEntry::yes() || !selected(entry) || !engines.isListed(entry.Site))
        return false;
    engines.SelectSite(entry.Site);
    return m_siteList.EngineAcceptsApplication(engines.engine());
}

std::unique_ptr<RunSite> SubmissionRun::makeSite(int row)
{
    EngineLibrary &engines = *m_services.engines;
    const SiteListEntry &entry = m_siteList.at(row);
    if (engines.engine().Name != entry.Site)
        engines.SelectSite(entry.Site);
    auto site = std::make_unique<RunSite>();
    site->row = row;
    site->site = entry.Site;
    site->isNew = entry.Submit == SiteListEntry::newText();
    // The engine is copied, so selections made later for other sites do not change what this site
    // sends.
    site->engine = engines.engine();
    site->formUrl = site->isNew ? site->engine.HTTP_NEW_SCRIPT_URL : site->engine.HTTP_UPDATE_SCRIPT_URL;
    // A host is recorded only for a transport the engine uses, so an unused transport never holds
    // a site back.
    if (site->engine.USE_FTP_UPLOAD)
        site->ftpHost = ftpHost(site->engine.FTP_SERVER);
    if (site->engine.USE_HTTP_POST)
        site->formHost = QUrl(TrimLeadingBlanks(site->formUrl).trimmed()).host().toLower();
    return site;
}

bool SubmissionRun::sharesHost(const RunSite &site) const
{
    for (const std::unique_ptr<RunSite> &other : m_sites) {
        // Empty hosts never match. For example, two sites whose engines both upload to "ftp.a.com"
        // do not run at once.
        if ((!site.ftpHost.isEmpty() && site.ftpHost == other->ftpHost) ||
            (!site.formHost.isEmpty() && site.formHost == other->formHost))
            return true;
    }
    return false;
}

void SubmissionRun::beginSite(std::unique_ptr<RunSite> owned)
{
    RunSite &site = *owned;
    RunMonitor &monitor = *m_services.monitor;
    site.id = ++m_nextSiteId;
    site.outcome.row = site.row;
    site.outcome.site = site.site;
    site.outcome.submit = m_siteList.at(site.row).Submit;
    // A Skip meant for an earlier site is cleared so it does not reach this one.
    m_skipRequested = false;
    if (m_runSitesAtOnce == 1) {
        site.monitor = &monitor;
        site.log = std::make_unique<SiteLog>(SiteLog::Mode::Direct, *m_services.reports, monitor, monitor);
        m_currentRow = site.row;
        m_services.reports->setCurrentSite(site.site);
        monitor.setCurrentSite(site.site);
    } else {
        site.ownMonitor = std::make_unique<RunMonitor>();
        site.monitor = site.ownMonitor.get();
        // The Kept log writes to the site's own monitor, and every status change there refreshes
        // the window's summary.
        site.log =
            std::make_unique<SiteLog>(SiteLog::Mode::Kept, *m_services.reports, monitor, *site.monitor);
        for (const auto changed :
             {&RunMonitor::ftpStatusChanged, &RunMonitor::httpStatusChanged, &RunMonitor::mailStatusChanged})
            connect(site.monitor, changed, this, &SubmissionRun::inFlightChanged);
    }
    m_sites.push_back(std::move(owned));
    emit siteStarted(site.row, site.site);
    emit inFlightChanged();
    // The list save is prepared before the first transport starts, so the work overlaps the site's
    // transfers.
    prepareListSave(site.row);
    advance(site);
}

void SubmissionRun::selectSite(RunSite &site)
{
    EngineLibrary &engines = *m_services.engines;
    // The library's current engine may have moved to another site between steps, and expansion
    // reads it, so it is selected again before each transport.
    if (engines.engine().Name != site.site)
        engines.SelectSite(site.site);
    m_currentRow = site.row;
}

void SubmissionRun::advance(RunSite &site)
{
    using Stage = RunSite::Stage;
    const SiteEngine &engine = site.engine;
    const ProgramSettings &settings = m_services.workspace->settings;
    // Stages without a transport fall through within this loop. The function returns when a
    // transport starts, since its end comes back through endPhase and postFor, or when the site
    // ends.
    for (;;) {
        switch (site.stage) {
        case Stage::Ftp:
            site.stage = Stage::AfterFtp;
            if (engine.USE_FTP_UPLOAD && !site.skip) {
                beginPhase(site, FtpPage, Transport::Ftp);
                site.monitor->ftplist.clear();
                // A fresh client for every attempt; none after Skip, and
                // none after Cancel, which ends the run after this transport.
                site.ftpAttemptLimit = std::max(1, settings.FTPRetries + 1);
                startFtpAttempt(site);
                return;
            }
            break;
        case Stage::AfterFtp:
            if (cancelCheck(site))
                return;
            site.stage = Stage::Http;
            break;
        case Stage::Http:
            site.stage = Stage::AfterHttp;
            // A failed or skipped site posts no form, and neither does an engine with an empty
            // form URL.
            if (engine.USE_HTTP_POST && !TrimLeadingBlanks(site.formUrl).isEmpty() && site.ok && !site.skip) {
                beginPhase(site, HttpPage, Transport::Http);
                selectSite(site);
                m_services.transports->postForm(
                    site.transfer(), later(site, [this](RunSite &s, bool ok) { endPhase(s, ok); }));
                return;
            }
            break;
        case Stage::AfterHttp:
            if (cancelCheck(site))
                return;
            site.stage = Stage::Mail;
            break;
        case Stage::Mail: {
            site.stage = Stage::Result;
            // The recipient checked here is the update address for an update, so an update whose
            // EMAIL_TONAME_UPDATE is empty sends no mail.
            const QString recipient = site.isNew ? engine.EMAIL_TONAME : engine.EMAIL_TONAME_UPDATE;
            if (engine.USE_EMAIL && !TrimLeadingBlanks(recipient).isEmpty() && site.ok && !site.skip) {
                beginPhase(site, MailPage, Transport::Mail);
                startMail(site, false);
                return;
            }
            break;
        }
        case Stage::Result:
            finishSite(site);
            return;
        }
    }
}

void SubmissionRun::beginPhase(RunSite &site, const QString &kind, RunMonitor::Transport light)
{
    site.phase = kind;
    // Each transport that is started is recorded in the outcome in the order it ran.
    site.outcome.transports.append(kind);
    site.monitor->lightOnly(light);
    site.log->BeginSitePage(kind);
    emit inFlightChanged();
}

void SubmissionRun::startFtpAttempt(RunSite &site)
{
    // Attempts continue until one uploads, the limit is reached, or a Skip or Cancel arrives. Each
    // attempt's result calls this function again.
    if (site.outcome.ftpAttempts < site.ftpAttemptLimit && !site.skip && !m_cancelRequested &&
        !site.uploaded) {
        ++site.outcome.ftpAttempts;
        selectSite(site);
        m_services.transports->uploadAttempt(site.transfer(), m_services.workspace->settings.FTPPassiveMode,
                                             later(site, [this](RunSite &s, bool uploaded) {
                                                 s.uploaded = uploaded;
                                                 startFtpAttempt(s);
                                             }));
        return;
    }
    // Each line shows when it was written, not when it is copied.
    const LineList &trace = site.monitor->ftplist;
    // The FTP trace is copied to the page only after the last attempt, with each line keeping its
    // original time.
    for (qsizetype i = 0; i < trace.lines().size(); ++i)
        site.log->AddLogLine(trace.lines().at(i), trace.times().at(i));
    // Skipped before the first attempt, the site has not failed.
    endPhase(site, site.uploaded || site.outcome.ftpAttempts == 0);
}

void SubmissionRun::startMail(RunSite &site, bool copy)
{
    selectSite(site);
    // The copy and the submission share the one EMAIL page opened by beginPhase.
    m_services.transports->sendMail(site.transfer(), copy, later(site, [this, copy](RunSite &s, bool sent) {
                                        mailEnded(s, copy, sent);
                                    }));
}

void SubmissionRun::mailEnded(RunSite &site, bool copy, bool sent)
{
    // The copy to the company contact does not count.
    if (!copy && sent && site.engine.EMAIL_SEND_COPY) {
        startMail(site, true);
        return;
    }
    // A copy always ends the phase as ok, so its own result does not change the site's result.
    endPhase(site, copy || sent);
}

void SubmissionRun::endPhase(RunSite &site, bool ok)
{
    // A failure clears ok for good, while a success never sets it back.
    if (!ok)
        site.ok = false;
    site.log->EndSitePage(site.phase, site.site);
    site.phase.clear();
    emit inFlightChanged();
    // Writing a long page takes a while: a Skip or Cancel that came meanwhile
    // is taken in before the site looks at its flags again.
    postFor(site, [this](RunSite &s) { advance(s); });
}

bool SubmissionRun::cancelCheck(RunSite &site)
{
    if (!m_cancelRequested)
        return false;
    // The site is counted by what it achieved so far; its entry stays as it was.
    m_services.reports->countSite(site.ok);
    site.outcome.ok = site.ok;
    site.outcome.skipped = site.skip;
    site.outcome.cancelled = true;
    // This tells startSites that a site already carries the cancellation, so no not-attempted
    // outcome is added.
    m_cancelledInSite = true;
    recordOutcome(site);
    removeSite(site);
    return true;
}

void SubmissionRun::finishSite(RunSite &site)
{
    site.outcome.ok = site.ok;
    site.outcome.skipped = site.skip;
    if (site.ok) {
        m_services.reports->countSite(true);
        // A successful site becomes an update dated today, unless this is a dry run.
        if (!m_dryRun) {
            m_siteList.setEntry(site.row, succeededEntry(site.row));
            m_siteList.setChanged(true);
        }
    } else {
        m_services.reports->countSite(false);
    }
    ++m_sitesProcessed;
    --m_sitesToPost;
    ++m_progressPosition;
    emit countersChanged();

    // A site that reached its end while Cancel was pending is still marked cancelled, which ends
    // the run after it.
    if (m_cancelRequested) {
        site.outcome.cancelled = true;
        m_cancelledInSite = true;
    } else if (site.skip) {
        // The skip line and the clearing of the request happen only after the skipped site has
        // ended.
        site.log->AddRunLogLine(skippedPrefix() + site.site);
        m_skipRequested = false;
    }
    // The site list is saved as each site ends, so a crash keeps every site
    // done; the run's last save makes the renames durable.
    if (!m_dryRun)
        saveListAfterSite();
    recordOutcome(site);
    removeSite(site);
}

SiteListEntry SubmissionRun::succeededEntry(int row) const
{
    // The succeeded entry keeps its other fields and can also set P to "no" when the settings ask
    // for it.
    SiteListEntry result = m_siteList.at(row);
    result.Submit = SiteListEntry::updateText();
    result.LastPost = SiteList::shortDateText(Clock::today());
    if (m_services.workspace->settings.ResetToNoPost)
        result.P = SiteListEntry::no();
    return result;
}

void SubmissionRun::prepareListSave(int row)
{
    const QString application = m_services.workspace->application.name;
    // A prepared save is used only with one site at a time, outside a dry run, and with an
    // application name.
    if (m_dryRun || m_runSitesAtOnce != 1 || application.isEmpty())
        return;
    // Forcing the list to the disk takes as long as a server's answer or
    // two: it is done while the site's transfers go on.
    m_listPreparation.settle();
    m_preparedEntries = m_siteList.entries();
    // The snapshot assumes this row succeeds. saveListAfterSite uses it only when the list then
    // matches.
    m_preparedEntries[row] = succeededEntry(row);
    m_listPrepared = true;
    // The lines are made where they are written, off this thread.
    m_listPreparation.add([path = m_services.tree->siteListFile(application), entries = m_preparedEntries] {
        TextFiles::prepareListFrequent(path, SiteList::savedLines(entries));
    });
}

void SubmissionRun::dropListPreparation()
{
    // The flag is cleared first, so saveListAfterSite never commits a preparation that was
    // dropped.
    m_listPrepared = false;
    m_listPreparation.settle();
    const QString application = m_services.workspace ? m_services.workspace->application.name : QString();
    if (!m_dryRun && m_services.tree && !application.isEmpty())
        DataFiles::dropPrepared(m_services.tree->siteListFile(application));
}

void SubmissionRun::saveListAfterSite()
{
    const DataTree &tree = *m_services.tree;
    const QString application = m_services.workspace->application.name;
    // The prepared file is committed only when the list ended exactly as predicted. A failed site,
    // or an edit made meanwhile, leads to a full save below. std::exchange clears the flag on both
    // paths.
    if (std::exchange(m_listPrepared, false) && m_siteList.entries() == m_preparedEntries) {
        try {
            m_listPreparation.finish();
            DataFiles::commitFrequent(tree.siteListFile(application));
            m_siteList.setChanged(false);
            return;
        } catch (const FileError &) {
            // The prepared list did not reach the disk: it is written anew.
        }
    }
    // The background task is completed before the full save writes the same file.
    m_listPreparation.settle();
    m_siteList.SaveSiteListInRun(tree, application);
}

void SubmissionRun::recordOutcome(RunSite &site)
{
    // The log is flushed first, so the recorded outcome holds every line the site wrote.
    site.log->flush();
    site.outcome.log = site.log->lines();
    m_outcomes.append(site.outcome);
    emit siteFinished(site.outcome);
}

void SubmissionRun::removeSite(RunSite &site)
{
    const auto served = std::find_if(m_sites.begin(), m_sites.end(),
                                     [&site](const std::unique_ptr<RunSite> &s) { return s.get() == &site; });
    // A site that is not in flight, for example one already removed, changes nothing.
    if (served == m_sites.end())
        return;
    // The run log and a Cancel's question may still refer to the monitor this tick.
    std::unique_ptr<RunSite> ended = std::move(*served);
    m_sites.erase(served);
    // The site's own monitor is deleted from the event loop rather than now.
    if (ended->ownMonitor)
        ended->ownMonitor.release()->deleteLater();
    emit inFlightChanged();
    // The next site starts from the event loop: a Cancel given as this one
    // ended is taken in first.
    startSitesLater();
}

void SubmissionRun::startSitesLater()
{
    const quint64 run = m_runNumber;
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            // A call queued before EndRun or fail raised the run number is dropped.
            if (run == m_runNumber && !m_ending)
                guarded([this] { startSites(); });
        },
        Qt::QueuedConnection);
}

void SubmissionRun::unlock()
{
    if (m_services.engines)
        m_services.engines->setSiteEntrySource(nullptr);
    m_currentRow = -1;
    // The monitor is reset and the window released only when a run is posting. unlock is also
    // called from a start that failed before posting.
    if (m_posting) {
        RunMonitor &monitor = *m_services.monitor;
        monitor.setCurrentSite(QString());
        monitor.setStatusesIdle();
        monitor.lightsOff();
        setPosting(false);
        emit busyChanged(false);
    }
}

void SubmissionRun::fail(std::exception_ptr error)
{
    // Only the first failure counts. Later ones, including failures raised by the transports being
    // stopped, are dropped.
    if (m_ending)
        return;
    m_ending = true;
    // The transfers still going on end with the run; their ends are not taken in.
    ++m_runNumber;
    // A list prepared for the site list's next save is not put in place.
    dropListPreparation();
    // Their transports may still write a last line: the sites stay until the next run.
    for (std::unique_ptr<RunSite> &site : m_sites)
        m_retired.push_back(std::move(site));
    m_sites.clear();
    if (SubmissionTransports *transports = m_services.transports) {
        // The transports are stopped as for a Skip. No report is written and the list is not saved
        // after a failure.
        for (const std::unique_ptr<RunSite> &site : m_retired)
            transports->stop(site->row, SubmissionTransports::Stop::Skip);
    }
    emit inFlightChanged();
    unlock();
    m_error = error;
    m_outcome = Outcome::Failed;
    emit ended(m_outcome);
}

void SubmissionRun::EndRun(Outcome outcome)
{
    m_ending = true;
    RunMonitor &monitor = *m_services.monitor;
    // Any exception while saving or writing the report ends the run as Failed instead.
    try {
        monitor.setCurrentSite(QString());
        monitor.setStatusesIdle();
        monitor.lightsOff();
        dropListPreparation();
        saveSiteList();
        reportSiteResults();
        m_services.reports->WriteMainReport();
    } catch (...) {
        // fail returns at once while m_ending is set, so the flag is cleared before calling it.
        m_ending = false;
        fail(std::current_exception());
        return;
    }
    m_services.engines->setSiteEntrySource(nullptr);
    m_currentRow = -1;
    // The counters keep where the run ended (the design set the bar back to 0).
    setPosting(false);
    emit busyChanged(false);
    // Raising the run number drops anything still queued before the report is offered.
    ++m_runNumber;
    m_outcome = outcome;
    OfferReport();
    emit ended(outcome);
}

void SubmissionRun::OfferReport()
{
    m_services.questions->offerReport(m_services.reports->mainPagePath(), m_services.reports->figures());
}

QList<QPair<QString, SiteResult>> SubmissionRun::siteResults() const
{
    QList<QPair<QString, SiteResult>> results;
    // The order follows the rows counted at start. For example, with rows 2, 5 and 7 and outcomes
    // only for 2 and 5, row 7 is listed as not attempted.
    for (const int row : m_runRows) {
        const auto outcome = std::find_if(m_outcomes.begin(), m_outcomes.end(),
                                          [row](const SiteOutcome &o) { return o.row == row; });
        if (outcome != m_outcomes.end())
            results.append({outcome->site, outcome->result()});
        else if (m_siteList.isRow(row))
            results.append({m_siteList.at(row).Site, SiteResult::NotAttempted});
    }
    return results;
}

void SubmissionRun::reportSiteResults()
{
    for (const auto &[site, result] : siteResults())
        m_services.reports->AddSiteResult(site, result);
}

void SubmissionRun::saveSiteList()
{
    // A dry run leaves the site list file as it was.
    if (m_dryRun)
        return;
    m_siteList.SaveSiteList(*m_services.tree, m_services.workspace->application.name);
}

void SubmissionRun::addRunLogLine(const QString &text)
{
    m_services.monitor->AddRunLogLine(text);
}

void SubmissionRun::setPosting(bool posting)
{
    // The held figures stay until VerifyRun(true) passes the confirmation of the next run.
    m_posting = posting;
    // The counters keep the run's final figures until the next run starts.
    if (!posting)
        m_holdingRunFigures = true;
    emit postingChanged(posting);
}

void SubmissionRun::skip()
{
    m_skipRequested = true;
    // Every site in flight is skipped, so with several sites at once a single Skip reaches all of
    // them. The flag also covers the next row that will not be posted.
    for (const std::unique_ptr<RunSite> &site : m_sites)
        site->skip = true;
    if (SubmissionTransports *transports = m_services.transports) {
        for (const std::unique_ptr<RunSite> &site : m_sites)
            transports->stop(site->row, SubmissionTransports::Stop::Skip);
    }
}

bool SubmissionRun::cancel()
{
    // A declined confirmation leaves the run going, and false is returned.
    if (!m_services.questions->confirmCancel())
        return false;
    requestCancel();
    return true;
}

void SubmissionRun::requestCancel()
{
    // The transports are stopped first. Sites end at their next cancelCheck or finishSite, and the
    // run ends after the last one.
    if (SubmissionTransports *transports = m_services.transports) {
        for (const std::unique_ptr<RunSite> &site : m_sites)
            transports->stop(site->row, SubmissionTransports::Stop::Cancel);
    }
    m_cancelRequested = true;
}

bool SubmissionRun::selected(const SiteListEntry &entry) const
{
    return m_onlySites.isEmpty() || m_onlySites.contains(entry.Site.toLower());
}

bool SubmissionRun::counted(int row) const
{
    const SiteListEntry &entry = m_siteList.at(row);
    // Unlike posts, this asks the site list whether the entry takes the application, and it does
    // not require the engine to be listed.
    return entry.P == SiteListEntry::yes() && m_siteList.SiteAcceptsApplication(entry) && selected(entry);
}

void SubmissionRun::VerifyRun()
{
    VerifyRun(false);
}

bool SubmissionRun::VerifyRun(bool forStart)
{
    PostCounts counts;
    for (int row = 0; row < m_siteList.count(); ++row) {
        if (!counted(row))
            continue;
        const SiteListEntry &entry = m_siteList.at(row);
        // At start, the first counted entry missing either category refuses the run and selects
        // its row.
        if (forStart &&
            (entry.Category1 == SiteListEntry::notSet() || entry.Category2 == SiteListEntry::notSet())) {
            m_services.questions->refuse(RunQuestions::Refusal::Error, categoryText());
            emit siteSelectionRequested(row);
            return false;
        }
        counts.add(entry);
    }
    m_counts = counts;
    if (forStart) {
        if (counts.total == 0) {
            m_services.questions->refuse(RunQuestions::Refusal::Error, noSitesText());
            emit siteSelectionRequested(0);
            return false;
        }
        const Workspace &workspace = *m_services.workspace;
        // The run goes ahead only if the user confirms the application, the company and the
        // counts.
        if (!m_services.questions->confirmRun({workspace.application.name, workspace.company.CONAME, counts}))
            return false;
        m_holdingRunFigures = false;
    }
    // After a run, flag edits only refresh the display, and the counters keep the last run's
    // figures.
    if (m_holdingRunFigures) {
        emit countersChanged();
        return true;
    }
    m_sitesToPost = counts.total;
    m_sitesProcessed = 0;
    m_progressMaximum = counts.total;
    m_progressPosition = 0;
    emit countersChanged();
    return true;
}
