#pragma once

#include "RunMonitor.h"
#include "SiteList.h"
#include "SiteResults.h"
#include "SubmissionTransports.h"
#include "platform/BackgroundWrites.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class RunQuestions;
class RunSite;
class SiteEntrySource;
class DataTree;
class EngineLibrary;
class RunReport;
class Workspace;

/// What became of one site of a run.
struct SiteOutcome
{
    int row = -1;
    QString site;
    /// "New" or "Update" as the entry read when the site started.
    QString submit;
    /// The transports whose phase was entered, in run order ("FTP", "HTTP", "EMAIL").
    QStringList transports;
    /// Everything attempted succeeded (a site without any transport too).
    bool ok = true;
    /// The user skipped the site.
    bool skipped = false;
    /// The run was cancelled while the site was being processed.
    bool cancelled = false;
    /// False when the Cancel came before the site's turn: nothing was sent
    /// and the site counts neither as a success nor as a failure.
    bool attempted = true;
    /// FTP attempts made.
    int ftpAttempts = 0;
    /// The run-log lines written while the site was processed.
    QStringList log;

    /// What the report and the run's closing question call this outcome.
    SiteResult result() const;
};

/// A site of a run while it is served, as the Submit page lists it when
/// several sites run at once.
struct InFlightSite
{
    int row = -1;
    QString site;
    /// "FTP", "HTTP" or "EMAIL"; empty before the first transport and after the last.
    QString step;
    /// The status line of that step's transport ("Idle" while it waits).
    QString status;

    bool operator==(const InFlightSite &) const = default;
};

/// The submission run of the current application, driven by the window's
/// "Save/Submit" button and by `sendora-cli submit` alike. It decides
/// everything of a run: the checks before it starts, which entries are
/// posted and which passed over, the order and conditions of the FTP, HTTP
/// and e-mail phases, the reading of Skip and Cancel between them, what a
/// site's result writes into its entry, the counters and the end of the run.
/// The questions go to a RunQuestions, the transfers to SubmissionTransports;
/// what the Submit page shows is in the workspace's RunMonitor and in the
/// counters here, and every change is signalled so the window only binds.
///
/// The run moves by events: start() checks and begins, each transfer's end
/// starts the site's next step, and ended() tells when it is over. It never
/// waits inside a call, so Skip and Cancel are taken in as they come. It
/// serves one site at a time, or several (sitesAtOnce()): each site still
/// goes FTP, HTTP, e-mail in order, sites sharing an FTP server or a form
/// host never run together, and each site's pages and log lines are written
/// together when its steps end.
///
/// Also holds the run state of the main window (posting()) and the counters
/// that follow the site list when no run is going on.
class SubmissionRun : public QObject
{
    Q_OBJECT

public:
    explicit SubmissionRun(SiteList &siteList, QObject *parent = nullptr);
    ~SubmissionRun() override;

    /// What a run works with; set once before the first run.
    struct Services
    {
        Workspace *workspace = nullptr;
        const DataTree *tree = nullptr;
        EngineLibrary *engines = nullptr;
        RunMonitor *monitor = nullptr;
        RunReport *reports = nullptr;
        RunQuestions *questions = nullptr;
        SubmissionTransports *transports = nullptr;
    };
    void setServices(const Services &services) { m_services = services; }
    const Services &services() const { return m_services; }

    /// A step that runs first when a run is started, before any check (the
    /// upload password step installs one). Run in the order added.
    void addStartHook(std::function<void()> hook);

    // --- Run state.

    /// A run is in progress: the window is locked and refuses to change tabs.
    bool posting() const { return m_posting; }
    /// Sets the run state and tells the window (the run locks and unlocks
    /// its controls this way).
    void setPosting(bool posting);
    bool cancelRequested() const { return m_cancelRequested; }
    bool skipRequested() const { return m_skipRequested; }
    /// The entry being processed; the expander reads its categories.
    int currentRow() const { return m_currentRow; }

    enum class Outcome
    {
        /// A check or a question stopped the start: nothing was posted, no report written.
        Refused,
        /// The run has begun; ended() tells how it ends.
        Started,
        /// Every entry was processed.
        Completed,
        /// Cancel ended the run.
        Cancelled,
        /// A file error (a report page or the site list that cannot be
        /// written) ended the run where it happened; error() holds it.
        Failed
    };

    /// Checks, asks and begins a run (`submitBtnClick`): Refused, or Started
    /// with ended() to follow. A file error before the first site is thrown
    /// on to the caller.
    Outcome start();
    /// How the last run ended (Started while it goes on).
    Outcome outcome() const { return m_outcome; }
    /// The file error that ended the last run (Failed).
    std::exception_ptr error() const { return m_error; }
    /// The error's text for the user.
    QString errorText() const;

    /// How many sites are served at once: `count` (1 to 16) for the next
    /// runs, or 0 for the SitesAtOnce setting.
    void setSitesAtOnce(int count) { m_sitesAtOnceOverride = count; }
    /// What the next run (or the one going on) serves at once.
    int sitesAtOnce() const;
    /// The sites being served now, in site list order.
    QList<InFlightSite> inFlight() const;
    /// The sites of the last run, in run order.
    const QList<SiteOutcome> &outcomes() const { return m_outcomes; }
    /// The result of every site of the last run (the entries it set out to
    /// post), in site list order: a site the run never attempted (Cancel
    /// ended the run first, or it was passed over) is "not attempted".
    QList<QPair<QString, SiteResult>> siteResults() const;

    /// Skip: no further transport for the sites being served; their
    /// transfers in progress end at once.
    void skip();
    /// Cancel after the user's confirmation (`cancelClick`); false when not confirmed.
    bool cancel();
    /// Cancel without asking (the command line's Ctrl+C): the HTTP posts are
    /// cancelled, the FTP uploads aborted, a running e-mail goes on; the run
    /// ends once the sites in progress have their results.
    void requestCancel();

    // --- Options of the command line.

    /// Only entries of these sites are posted (letter case ignored); all when empty.
    void setOnlySites(const QStringList &sites);
    /// A dry run: every site is expanded and written as it would be sent,
    /// and no entry of the site list is changed or saved.
    void setDryRun(bool on) { m_dryRun = on; }
    bool dryRun() const { return m_dryRun; }

    // --- The counters.

    /// VerifyRun in its counting form (not for start): counts the entries that
    /// will be posted (post flag "Y" and accepted by the site) into the seven
    /// pre-run counts, sets the sites-to-post counter, the "Total To Post:"
    /// figure and the progress maximum to the total, the processed counter
    /// and the progress position to 0, and emits countersChanged. After a
    /// run the three counters keep the run's final figures until the next run
    /// starts; only the counts (and the "Total To Post::" figure) follow.
    void VerifyRun();
    /// VerifyRun for start, too: the category check, the refusal of a run
    /// without sites and the Submission Verification dialog. False stops the start.
    bool VerifyRun(bool forStart);

    /// The seven pre-run counts of the last VerifyRun.
    const PostCounts &counts() const { return m_counts; }
    /// SitesToPostdgt: sites left to post; the Sites tab's "Total To Post:" shows the total.
    int sitesToPost() const { return m_sitesToPost; }
    /// SitesProcesseddgt.
    int sitesProcessed() const { return m_sitesProcessed; }
    /// PostStatus, the progress bar.
    int progressMaximum() const { return m_progressMaximum; }
    int progressPosition() const { return m_progressPosition; }

    // --- The run's texts.

    /// The first failing check of the application, or empty when it may be submitted.
    static QString applicationProblem(const Workspace &workspace);
    static QString noSitesText() { return QStringLiteral("You do not have any sites set to post!"); }
    static QString categoryText();
    static QString cancelQuestion() { return QStringLiteral("Sure you want to cancel all posts?"); }
    static QString reportQuestion() { return QStringLiteral("Submission Process Done. View Report?"); }
    /// The question with the run's figures under it:
    /// "Submission Process Done. View Report?\n\n3 succeeded, 1 failed, 1 skipped".
    static QString reportQuestion(const RunFigures &figures);
    static QString skippedPrefix() { return QStringLiteral("SKIPPED -> "); }
    /// A status line of the window while several sites are in that step.
    static QString severalSitesText(int count);
    /// The description and the notes are wrapped to this width before a run.
    static constexpr int WrapWidth = 72;

signals:
    void countersChanged();
    /// The run state was set or cleared (setPosting).
    void postingChanged(bool posting);
    /// The busy pointer on or off.
    void busyChanged(bool busy);
    /// A check refers the user to an entry: the Sites page with that row selected.
    void siteSelectionRequested(int row);
    /// A site is about to be posted.
    void siteStarted(int row, const QString &site);
    /// A posted site is done (also when cancelled in the middle, or before
    /// its first transfer).
    void siteFinished(const SiteOutcome &outcome);
    /// A site moved to its next step, or a step's status changed.
    void inFlightChanged();
    /// The run is over: Completed, Cancelled or Failed.
    void ended(SubmissionRun::Outcome outcome);

private:
    friend class RunSite;

    bool mailSettingsFilled() const;
    bool offerSaves();
    /// With several sites at once, the window's status lines tell what the
    /// sites in each step do: the one site's status, or how many are in it.
    void showStepsInFlight();
    bool selected(const SiteListEntry &entry) const;
    bool counted(int row) const;

    /// Starts the sites whose turn it is, as many as may run at once; ends
    /// the run when none is left. Called again whenever a site ends.
    void startSites();
    /// startSites() from the event loop, unless the run has ended by then.
    void startSitesLater();
    /// Looks at the entry of `row` for a start: whether the run posts it
    /// (its engine is selected then).
    bool posts(int row);
    /// Whether the site shares an FTP server or a form host with one in flight.
    bool sharesHost(const RunSite &site) const;
    std::unique_ptr<RunSite> makeSite(int row);
    void beginSite(std::unique_ptr<RunSite> site);
    /// Takes the site through its steps up to the next transfer, or to its end.
    void advance(RunSite &site);
    void startFtpAttempt(RunSite &site);
    void startMail(RunSite &site, bool copy);
    void mailEnded(RunSite &site, bool copy, bool sent);
    /// Opens the page of a transport phase; endPhase closes it and moves on.
    void beginPhase(RunSite &site, const QString &kind, RunMonitor::Transport light);
    void endPhase(RunSite &site, bool ok);
    /// The engine library and the current row are the site's while a transport starts.
    void selectSite(RunSite &site);
    /// A transfer's end, taken in by the event loop after the call that made it.
    SubmissionTransports::Done later(RunSite &site, std::function<void(RunSite &, bool)> then);
    /// Runs `step` for `site` on the event loop, when the site is still served.
    void postFor(RunSite &site, std::function<void(RunSite &)> step);
    void postFor(quint64 run, quint64 id, std::function<void(RunSite &)> step);
    /// Runs `step`; a file error it throws ends the run.
    void guarded(const std::function<void()> &step);
    RunSite *siteById(quint64 id) const;
    /// A Cancel came: the site ends with what it achieved so far.
    bool cancelCheck(RunSite &site);
    /// The site's result into its entry and the counters; the site ends.
    void finishSite(RunSite &site);
    /// The entry of `row` as a site that succeeded leaves it.
    SiteListEntry succeededEntry(int row) const;
    /// One site at a time: the site list as the site will leave it when it
    /// succeeds is written beside the file while the site is served.
    void prepareListSave(int row);
    /// The site list saved after a site: the prepared one put in place when
    /// it is what the list is now, else written anew.
    void saveListAfterSite();
    /// The run is over: no prepared list is put in place, and its file goes.
    void dropListPreparation();
    void recordOutcome(RunSite &site);
    void removeSite(RunSite &site);
    void EndRun(Outcome outcome);
    void fail(std::exception_ptr error);
    void unlock();
    void OfferReport();
    void saveSiteList();
    /// The results of the run's sites handed to the report writer, before its main page.
    void reportSiteResults();
    void addRunLogLine(const QString &text);

    SiteList &m_siteList;
    bool m_posting = false;
    bool m_cancelRequested = false;
    bool m_skipRequested = false;
    int m_currentRow = -1;
    Services m_services;
    QList<std::function<void()>> m_startHooks;
    QSet<QString> m_onlySites;
    bool m_dryRun = false;
    QList<SiteOutcome> m_outcomes;
    /// The entries the run set out to post (counted at its start), in order.
    QList<int> m_runRows;
    /// The counters show the figures of the last run, not the next one's.
    bool m_holdingRunFigures = false;
    PostCounts m_counts;
    int m_sitesToPost = 0;
    int m_sitesProcessed = 0;
    int m_progressMaximum = 0;
    int m_progressPosition = 0;

    int m_sitesAtOnceOverride = 0;
    /// What the run going on serves at once.
    int m_runSitesAtOnce = 1;
    /// The next entry to look at; entries before it were started or passed over.
    int m_nextRow = 0;
    /// Entries passed by for a shared host, started as soon as it is free.
    QList<int> m_waiting;
    std::vector<std::unique_ptr<RunSite>> m_sites;
    /// The sites a failed run left, kept for their transports' last words.
    std::vector<std::unique_ptr<RunSite>> m_retired;
    /// Every run gets a number: the ends of an earlier run's transfers are dropped.
    quint64 m_runNumber = 0;
    bool m_ending = false;
    /// A site's transfer was cancelled in the middle: the run ends without looking further.
    bool m_cancelledInSite = false;
    std::unique_ptr<SiteEntrySource> m_entrySource;
    quint64 m_nextSiteId = 0;
    Outcome m_outcome = Outcome::Refused;
    std::exception_ptr m_error;
    /// The site list prepared by prepareListSave(), written by a worker.
    BackgroundWrites m_listPreparation;
    QList<SiteListEntry> m_preparedEntries;
    bool m_listPrepared = false;
};
