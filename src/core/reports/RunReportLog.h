#pragma once

#include "submission/SubmissionLog.h"

class RunMonitor;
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


private:
    ReportWriter &m_reports;
    RunMonitor &m_monitor;
};
