/*
 * Splits a run's log calls by reference. The site-page calls go to the report writer and run-log
 * lines go to the monitor, so both must outlive this object.
 */
#include "RunReportLog.h"

#include "reports/ReportWriter.h"
#include "submission/RunMonitor.h"

RunReportLog::RunReportLog(ReportWriter &reports, RunMonitor &monitor) : m_reports(reports), m_monitor(monitor)
{
}

void RunReportLog::BeginSitePage(const QString &kind)
{
    m_reports.BeginSitePage(kind);
}

void RunReportLog::AddLogLine(const QString &text)
{
    m_reports.AddLogLine(text);
}

void RunReportLog::EndSitePage(const QString &kind, const QString &site)
{
    m_reports.EndSitePage(kind, site);
}

void RunReportLog::AddRunLogLine(const QString &text)
{
    m_monitor.AddRunLogLine(text);
}
