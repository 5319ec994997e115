#pragma once

#include <QWidget>

class LineList;
class QLabel;
class QListView;
class RunMonitor;

/// The "Submit" tab: what a submission run shows while it goes on. The lists
/// show the run monitor's lines as they are added and scroll to each new one;
/// the labels follow its HTTP and FTP status. The run's own controls (status lines of
/// the other transports, lights, counters, buttons) join them with the run.
class TSubmitPage : public QWidget
{
    Q_OBJECT

public:
    explicit TSubmitPage(RunMonitor &monitor, QWidget *parent = nullptr);

    /// The run log.
    QListView *log() const { return m_log; }
    /// The FTP transcript of the current site.
    QListView *ftplist() const { return m_ftplist; }
    /// The response of the last HTTP post; kept hidden, as the report shows it.
    QListView *xfer() const { return m_xfer; }
    QLabel *httpstatus() const { return m_httpstatus; }
    QLabel *httpbytes() const { return m_httpbytes; }
    QLabel *ftpstatus() const { return m_ftpstatus; }

private:
    QListView *lineList(LineList &lines, const QString &objectName);

    QListView *m_log;
    QListView *m_ftplist;
    QListView *m_xfer;
    QLabel *m_httpstatus;
    QLabel *m_httpbytes;
    QLabel *m_ftpstatus;
};
