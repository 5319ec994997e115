#pragma once

#include <QWidget>

class LineList;
class QGridLayout;
class QLabel;
class QLCDNumber;
class QListView;
class QListWidget;
class QProgressBar;
class QPushButton;
class RunMonitor;
class SubmissionRun;
class LedLight;
struct InFlightSite;

/// The "Submit" tab: what a submission run shows while it goes on. Every
/// control follows the run monitor (site, status lines, lights, lists) and the
/// run's counters; the lists scroll to each new line. The buttons are the
/// main window's to connect; setPosting locks and unlocks them.
class SubmitPage : public QWidget
{
    Q_OBJECT

public:
    SubmitPage(RunMonitor &monitor, SubmissionRun &run, QWidget *parent = nullptr);

    /// The run log.
    QListView *log() const { return m_log; }
    /// The FTP transcript of the current site.
    QListView *ftplist() const { return m_ftplist; }
    /// The response of the last HTTP post; kept hidden, as the report shows it.
    QListView *xfer() const { return m_xfer; }
    QLabel *currentsite() const { return m_currentsite; }
    /// The sites in flight, one row each ("Tucows — FTP: Uploading"), in
    /// place of the "Current:" line while a run serves several at once.
    QListWidget *inflight() const { return m_inflight; }
    /// A row of the in-flight list.
    static QString inFlightText(const InFlightSite &site);
    QLabel *httpstatus() const { return m_httpstatus; }
    QLabel *mailstatus() const { return m_mailstatus; }
    QLabel *ftpstatus() const { return m_ftpstatus; }
    QLabel *httpbytes() const { return m_httpbytes; }
    LedLight *httpled() const { return m_httpled; }
    LedLight *ftpled() const { return m_ftpled; }
    LedLight *mailled() const { return m_mailled; }
    QLCDNumber *SitesToPostdgt() const { return m_SitesToPostdgt; }
    QLCDNumber *SitesProcesseddgt() const { return m_SitesProcesseddgt; }
    QProgressBar *PostStatus() const { return m_PostStatus; }
    /// Shown only while a message goes out.
    QProgressBar *MailProgress() const { return m_mailProgress; }

    QPushButton *submitBtn() const { return m_submitBtn; }
    QPushButton *skip() const { return m_skip; }
    QPushButton *cancel() const { return m_cancel; }
    QPushButton *ViewReport() const { return m_ViewReport; }
    QPushButton *print() const { return m_print; }
    QPushButton *exitb() const { return m_exitb; }

    /// The buttons of a run: during it only "Skip" and "Cancel"; after it
    /// the others again, each as it was before.
    void setPosting(bool posting);

private:
    QListView *lineList(LineList &lines, const QString &objectName);
    QPushButton *button(const QString &objectName, const QString &text);
    void showCounters();
    void showInFlight();

    RunMonitor &m_monitor;
    SubmissionRun &m_run;
    QListView *m_log;
    QListView *m_ftplist;
    QListView *m_xfer;
    QLabel *m_currentCaption;
    QLabel *m_currentsite;
    QListWidget *m_inflight;
    QGridLayout *m_status;
    QLabel *m_httpstatus;
    QLabel *m_mailstatus;
    QLabel *m_ftpstatus;
    QLabel *m_httpbytes;
    LedLight *m_httpled;
    LedLight *m_ftpled;
    LedLight *m_mailled;
    QLCDNumber *m_SitesToPostdgt;
    QLCDNumber *m_SitesProcesseddgt;
    QProgressBar *m_PostStatus;
    QProgressBar *m_mailProgress;
    QPushButton *m_submitBtn;
    QPushButton *m_skip;
    QPushButton *m_cancel;
    QPushButton *m_ViewReport;
    QPushButton *m_print;
    QPushButton *m_exitb;
    /// What the locked buttons were before the run.
    QList<QPair<QPushButton *, bool>> m_lockedButtons;
};
