#pragma once

#include "SiteList.h"
#include "RunMonitor.h"
#include "SiteResults.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class RunQuestions;
class SubmissionTransports;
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
/// Also holds the run state of the main window (`Posting`) and the counters
/// that follow the site list when no run is going on.
class SubmissionRun : public QObject
{
    Q_OBJECT

public:
    explicit SubmissionRun(SiteList &siteList, QObject *parent = nullptr);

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

    /// A step that runs first when a run is started, before any check (the
    /// upload password step installs one). Run in the order added.
    void addStartHook(std::function<void()> hook);

    // --- Run state.

    /// A run is in progress: the window is locked and refuses to change tabs.
    bool Posting = false;
    bool CancelRequested = false;
    bool SkipRequested = false;
    /// The entry being processed; the expander reads its categories.
    int CurrentRow = -1;
    /// The outcome of the current site so far.
    bool SiteOk = true;

    enum class Outcome
    {
        /// A check or a question stopped the start: nothing was posted, no report written.
        Refused,
        /// Every entry was processed.
        Completed,
        /// Cancel ended the run.
        Cancelled
    };

    /// Starts a run and returns when it is over (`submitBtnClick`). A file
    /// error (a report page or the site list that cannot be written) ends the
    /// run with the controls unlocked and is thrown on to the caller.
    Outcome submitBtnClick();
    /// The sites of the last run, in run order.
    const QList<SiteOutcome> &outcomes() const { return m_outcomes; }
    /// The result of every site of the last run (the entries it set out to
    /// post), in site list order: a site the run never attempted (Cancel
    /// ended the run first, or it was passed over) is "not attempted".
    QList<QPair<QString, SiteResult>> siteResults() const;

    /// Skip: no further transport for the current site; the transfer in
    /// progress is aborted.
    void skipClick();
    /// Cancel after the user's confirmation (`cancelClick`); false when not confirmed.
    bool cancelClick();
    /// Cancel without asking (the command line's Ctrl+C): the HTTP post is
    /// cancelled, the FTP upload aborted, a running e-mail goes on; the run
    /// ends at its next cancel check.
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
    /// The description and the notes are wrapped to this width before a run.
    static constexpr int WrapWidth = 72;

signals:
    void countersChanged();
    /// `Posting` was set (LockRunControls) or cleared (UnlockRunControls).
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

private:
    bool mailSettingsFilled() const;
    bool offerSaves();
    bool selected(const SiteListEntry &entry) const;
    bool counted(int row) const;
    void LockRunControls();
    void UnlockRunControls();
    /// One entry; false when the run ended there (Cancel).
    bool processEntry(int row);
    /// One transport phase: its light, its report page and the transfer; a
    /// failed transfer fails the site.
    void runPhase(SiteOutcome &outcome, const QString &kind, RunMonitor::Transport light,
                  const std::function<bool()> &transfer);
    bool cancelCheck(SiteOutcome &outcome);
    void finishSite(SiteOutcome &outcome);
    void EndRun();
    void OfferReport();
    void saveSiteList();
    /// The results of the run's sites handed to the report writer, before its main page.
    void reportSiteResults();
    void addRunLogLine(const QString &text);

    SiteList &m_siteList;
    Services m_services;
    QList<std::function<void()>> m_startHooks;
    QSet<QString> m_onlySites;
    bool m_dryRun = false;
    QList<SiteOutcome> m_outcomes;
    /// The entries the run set out to post (counted at its start), in order.
    QList<int> m_runRows;
    /// The counters show the figures of the last run, not the next one's.
    bool m_holdingRunFigures = false;
    qsizetype m_siteLogStart = 0;
    PostCounts m_counts;
    int m_sitesToPost = 0;
    int m_sitesProcessed = 0;
    int m_progressMaximum = 0;
    int m_progressPosition = 0;
};
