#pragma once

#include "submission/SubmissionLog.h"

class RunMonitor;
class FtpAttempt;
class FormPoster;
class SubmissionMailer;
class ReportWriter;

/// A run's log: the site pages go to the report writer, the run log to the
/// monitor that the Submit page shows.
class RunReportLog : public SubmissionLog
{
public:
    RunReportLog(ReportWriter &reports, RunMonitor &monitor);

    void BeginSitePage(const QString &kind) override;
    void AddLogLine(const QString &text) override;
    void EndSitePage(const QString &kind, const QString &site) override;
    void AddRunLogLine(const QString &text) override;

    /// Lets the monitor follow a form post: its status line, its byte count
    /// and the answer's document that the site's report page shows.
    static void follow(FormPoster &form, RunMonitor &monitor);
    /// Lets the monitor follow an upload attempt: its FTP status line.
    static void follow(FtpAttempt &form, RunMonitor &monitor);
    /// Lets the monitor follow a submission e-mail: its status line and the
    /// progress bar shown while the message goes out.
    static void follow(SubmissionMailer &form, RunMonitor &monitor);

private:
    ReportWriter &m_reports;
    RunMonitor &m_monitor;
};
