#include "SubmissionRun.h"

#include "EngineEdits.h"
#include "RunQuestions.h"
#include "RunReport.h"
#include "SubmissionTransports.h"
#include "engines/EngineLibrary.h"
#include "engines/SiteEntrySource.h"
#include "engines/TextHelpers.h"
#include "platform/Clock.h"
#include "platform/DataFiles.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/SaveOffer.h"
#include "store/Workspace.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

using Transport = RunMonitor::Transport;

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
        if (!m_list.isRow(m_run.CurrentRow))
            return {};
        const SiteListEntry &entry = m_list.at(m_run.CurrentRow);
        return {entry.Site, entry.Submit, entry.Category1, entry.Category2};
    }

private:
    const SubmissionRun &m_run;
    const SiteList &m_list;
};

/// The flag it was set to, cleared on leaving however the scope is left.
class ClearOnExit
{
public:
    explicit ClearOnExit(std::function<void()> clear) : m_clear(std::move(clear)) {}
    ~ClearOnExit() { m_clear(); }
    ClearOnExit(const ClearOnExit &) = delete;
    ClearOnExit &operator=(const ClearOnExit &) = delete;

private:
    std::function<void()> m_clear;
};

} // namespace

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

SubmissionRun::SubmissionRun(SiteList &siteList, QObject *parent)
    : QObject(parent), m_siteList(siteList)
{
    connect(&m_siteList, &SiteList::postFlagsChanged, this, [this] { VerifyRun(); });
}

void SubmissionRun::addStartHook(std::function<void()> hook)
{
    m_startHooks.append(std::move(hook));
}

void SubmissionRun::setOnlySites(const QStringList &sites)
{
    m_onlySites.clear();
    for (const QString &site : sites)
        m_onlySites.insert(site.toLower());
}

QString SubmissionRun::reportQuestion(const RunFigures &figures)
{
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
    for (const auto &check : checks) {
        if (check.failed)
            return QString::fromUtf8(check.message);
    }
    return {};
}

bool SubmissionRun::mailSettingsFilled() const
{
    const ProgramSettings &s = m_services.workspace->settings;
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

SubmissionRun::Outcome SubmissionRun::submitBtnClick()
{
    if (Posting)
        return Outcome::Refused;
    Workspace &workspace = *m_services.workspace;
    RunMonitor &monitor = *m_services.monitor;
    RunQuestions &questions = *m_services.questions;

    for (const std::function<void()> &hook : std::as_const(m_startHooks))
        hook();

    CancelRequested = false;
    SkipRequested = false;
    monitor.ftplist.clear();
    monitor.log.clear();
    m_outcomes.clear();

    while (!mailSettingsFilled()) {
        if (!questions.fillMailSettings())
            return Outcome::Refused;
    }
    m_services.transports->prepareRun(workspace.settings);

    if (const QString problem = applicationProblem(workspace); !problem.isEmpty()) {
        questions.refuse(RunQuestions::Refusal::Plain, problem);
        return Outcome::Refused;
    }
    if (!offerSaves() || !VerifyRun(true))
        return Outcome::Refused;

    m_runRows.clear();
    for (int row = 0; row < m_siteList.count(); ++row) {
        if (counted(row))
            m_runRows.append(row);
    }

    emit busyChanged(true);
    LockRunControls();
    RunEntrySource entrySource(*this, m_siteList);
    EngineLibrary &engines = *m_services.engines;
    engines.setSiteEntrySource(&entrySource);
    bool ended = false;
    // A file error ends the run where it happened; the window is not left locked.
    const ClearOnExit unlock([&] {
        engines.setSiteEntrySource(nullptr);
        CurrentRow = -1;
        if (Posting && !ended) {
            monitor.setCurrentSite(QString());
            monitor.setStatusesIdle();
            monitor.lightsOff();
            UnlockRunControls();
            emit busyChanged(false);
        }
    });

    m_services.reports->BeginReport();

    // What is submitted is the wrapped text, and the editor shows it.
    ApplicationProfile &application = workspace.application;
    application.longDescription = WrapText(application.longDescription, WrapWidth);
    application.notesToReviewer = WrapText(application.notesToReviewer, WrapWidth);
    workspace.applicationChanged = true;
    emit workspace.applicationReloaded();

    m_sitesProcessed = 0;
    for (int row = 0; row < m_siteList.count(); ++row) {
        if (!processEntry(row)) {
            ended = true;
            return Outcome::Cancelled;
        }
    }

    monitor.setCurrentSite(QString());
    monitor.setStatusesIdle();
    monitor.lightsOff();
    saveSiteList();
    reportSiteResults();
    m_services.reports->WriteMainReport();
    ended = true;
    emit busyChanged(false);
    UnlockRunControls();
    OfferReport();
    return Outcome::Completed;
}

bool SubmissionRun::processEntry(int row)
{
    RunMonitor &monitor = *m_services.monitor;
    EngineLibrary &engines = *m_services.engines;
    SubmissionTransports &transports = *m_services.transports;
    const ProgramSettings &settings = m_services.workspace->settings;

    CurrentRow = row;
    SiteOk = true;
    monitor.setStatusesIdle();
    monitor.lightsOff();
    // The window repaints and answers clicks between sites too.
    QCoreApplication::processEvents();

    const SiteListEntry entry = m_siteList.at(row);
    bool posted = false;
    if (entry.P == SiteListEntry::yes() && selected(entry) && engines.isListed(entry.Site)) {
        engines.SelectSite(entry.Site);
        posted = m_siteList.EngineAcceptsApplication(engines.engine());
    }

    // A Cancel that came between two sites: the run ends before this entry,
    // and a site that would have been posted received nothing, so it is
    // neither a success nor a failure.
    if (CancelRequested) {
        if (posted) {
            SiteOutcome outcome;
            outcome.row = row;
            outcome.site = entry.Site;
            outcome.submit = entry.Submit;
            outcome.ok = false;
            outcome.cancelled = true;
            outcome.attempted = false;
            m_siteLogStart = monitor.log.lines().size();
            finishSite(outcome);
        }
        EndRun();
        return false;
    }

    if (posted) {
        SkipRequested = false;
        saveSiteList();
        const SiteEngine &engine = engines.engine();
        const QString site = entry.Site;
        const bool isNew = entry.Submit == SiteListEntry::newText();
        m_services.reports->setCurrentSite(site);
        monitor.setCurrentSite(site);
        SiteOutcome outcome;
        outcome.row = row;
        outcome.site = site;
        outcome.submit = entry.Submit;
        m_siteLogStart = monitor.log.lines().size();
        emit siteStarted(row, site);

        if (engine.USE_FTP_UPLOAD && !SkipRequested) {
            runPhase(outcome, FtpPage, Transport::Ftp, [&] {
                monitor.ftplist.clear();
                // A fresh client for every attempt; none after Skip, and
                // none after Cancel, which ends the run after this transport.
                const int attempts = std::max(1, settings.FTPRetries + 1);
                bool uploaded = false;
                while (outcome.ftpAttempts < attempts && !SkipRequested && !CancelRequested && !uploaded) {
                    ++outcome.ftpAttempts;
                    uploaded = transports.uploadAttempt(settings.FTPPassiveMode);
                }
                // Each line shows when it was written, not when it is copied.
                for (qsizetype i = 0; i < monitor.ftplist.lines().size(); ++i)
                    m_services.reports->AddLogLine(monitor.ftplist.lines().at(i),
                                                   monitor.ftplist.times().at(i));
                // Skipped before the first attempt, the site has not failed.
                return uploaded || outcome.ftpAttempts == 0;
            });
        }
        if (cancelCheck(outcome))
            return false;

        const QString formUrl = isNew ? engine.HTTP_NEW_SCRIPT_URL : engine.HTTP_UPDATE_SCRIPT_URL;
        if (engine.USE_HTTP_POST && !TrimLeadingBlanks(formUrl).isEmpty() && SiteOk && !SkipRequested)
            runPhase(outcome, HttpPage, Transport::Http, [&] { return transports.postForm(isNew); });
        if (cancelCheck(outcome))
            return false;

        const QString recipient = isNew ? engine.EMAIL_TONAME : engine.EMAIL_TONAME_UPDATE;
        if (engine.USE_EMAIL && !TrimLeadingBlanks(recipient).isEmpty() && SiteOk && !SkipRequested) {
            runPhase(outcome, MailPage, Transport::Mail, [&] {
                if (!transports.sendMail(isNew, row, false))
                    return false;
                // The copy to the company contact does not count.
                if (engine.EMAIL_SEND_COPY)
                    transports.sendMail(isNew, row, true);
                return true;
            });
        }

        outcome.ok = SiteOk;
        outcome.skipped = SkipRequested;
        if (SiteOk) {
            m_services.reports->countSite(true);
            if (!m_dryRun) {
                SiteListEntry result = m_siteList.at(row);
                result.Submit = SiteListEntry::updateText();
                result.LastPost = SiteList::shortDateText(Clock::today());
                if (settings.ResetToNoPost)
                    result.P = SiteListEntry::no();
                m_siteList.setEntry(row, result);
                m_siteList.setChanged(true);
            }
        } else {
            m_services.reports->countSite(false);
        }
        ++m_sitesProcessed;
        --m_sitesToPost;
        ++m_progressPosition;
        emit countersChanged();

        if (CancelRequested) {
            outcome.cancelled = true;
            finishSite(outcome);
            EndRun();
            return false;
        }
        if (SkipRequested) {
            addRunLogLine(skippedPrefix() + site);
            SkipRequested = false;
        }
        finishSite(outcome);
        return true;
    }

    if (SkipRequested) {
        addRunLogLine(skippedPrefix() + entry.Site);
        SkipRequested = false;
    }
    return true;
}

void SubmissionRun::runPhase(SiteOutcome &outcome, const QString &kind, RunMonitor::Transport light,
                             const std::function<bool()> &transfer)
{
    outcome.transports.append(kind);
    m_services.monitor->lightOnly(light);
    m_services.reports->BeginSitePage(kind);
    if (!transfer())
        SiteOk = false;
    m_services.reports->EndSitePage(kind, outcome.site);
    // Writing a long page takes a while: a Skip or Cancel that came meanwhile
    // is taken in before the run looks at its flags again.
    QCoreApplication::processEvents();
}

bool SubmissionRun::cancelCheck(SiteOutcome &outcome)
{
    if (!CancelRequested)
        return false;
    // The site is counted by what it achieved so far; its entry stays as it was.
    m_services.reports->countSite(SiteOk);
    outcome.ok = SiteOk;
    outcome.skipped = SkipRequested;
    outcome.cancelled = true;
    finishSite(outcome);
    EndRun();
    return true;
}

void SubmissionRun::finishSite(SiteOutcome &outcome)
{
    outcome.log = m_services.monitor->log.lines().mid(m_siteLogStart);
    m_outcomes.append(outcome);
    emit siteFinished(outcome);
}

void SubmissionRun::EndRun()
{
    RunMonitor &monitor = *m_services.monitor;
    saveSiteList();
    monitor.setCurrentSite(QString());
    monitor.setStatusesIdle();
    monitor.lightsOff();
    reportSiteResults();
    m_services.reports->WriteMainReport();
    // The counters keep where the run ended (the design set the bar back to 0).
    UnlockRunControls();
    emit busyChanged(false);
    OfferReport();
}

void SubmissionRun::OfferReport()
{
    m_services.questions->offerReport(m_services.reports->mainPagePath(), m_services.reports->figures());
}

QList<QPair<QString, SiteResult>> SubmissionRun::siteResults() const
{
    QList<QPair<QString, SiteResult>> results;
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

void SubmissionRun::LockRunControls()
{
    Posting = true;
    emit postingChanged(true);
}

void SubmissionRun::UnlockRunControls()
{
    Posting = false;
    // The counters keep the run's final figures until the next run starts
    // (the design set them back to 0 here).
    m_holdingRunFigures = true;
    emit postingChanged(false);
}

void SubmissionRun::skipClick()
{
    SkipRequested = true;
    if (SubmissionTransports *transports = m_services.transports) {
        transports->abortFtp();
        transports->cancelHttp();
        transports->cancelMail();
    }
}

bool SubmissionRun::cancelClick()
{
    if (!m_services.questions->confirmCancel())
        return false;
    requestCancel();
    return true;
}

void SubmissionRun::requestCancel()
{
    if (SubmissionTransports *transports = m_services.transports) {
        transports->cancelHttp();
        transports->abortFtp();
    }
    CancelRequested = true;
}

bool SubmissionRun::selected(const SiteListEntry &entry) const
{
    return m_onlySites.isEmpty() || m_onlySites.contains(entry.Site.toLower());
}

bool SubmissionRun::counted(int row) const
{
    const SiteListEntry &entry = m_siteList.at(row);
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
        if (!m_services.questions->confirmRun({workspace.application.name, workspace.company.CONAME, counts}))
            return false;
        m_holdingRunFigures = false;
    }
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
