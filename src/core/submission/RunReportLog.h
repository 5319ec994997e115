#pragma once

#include "submission/SubmissionLog.h"

class RunMonitor;
class TftpForm1;
class THTTPFrm;
class TReportsFrm;

/// A run's log: the site pages go to the report writer, the run log to the
/// monitor that the Submit page shows.
class RunReportLog : public SubmissionLog
{
public:
    RunReportLog(TReportsFrm &reports, RunMonitor &monitor);

    void BeginSitePage(const QString &kind) override;
    void AddLogLine(const QString &text) override;
    void EndSitePage(const QString &kind, const QString &site) override;
    void AddRunLogLine(const QString &text) override;

    /// Lets the monitor follow a form post: its status line, its byte count
    /// and the answer's document that the site's report page shows.
    static void follow(THTTPFrm &form, RunMonitor &monitor);
    /// Lets the monitor follow an upload attempt: its FTP status line.
    static void follow(TftpForm1 &form, RunMonitor &monitor);

private:
    TReportsFrm &m_reports;
    RunMonitor &m_monitor;
};
