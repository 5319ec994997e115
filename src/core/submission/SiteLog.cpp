/*
 * Routes one site's report pages and run-log lines. In Direct mode they go straight to the report
 * and the run monitor; in Kept mode they are buffered and replayed whole, a page at EndSitePage
 * and the run-log lines at flush. m_runLogStart marks where this site's lines begin in the run
 * log, so lines() returns only those.
 */
#include "SiteLog.h"

#include "RunMonitor.h"
#include "RunReport.h"
#include "platform/Clock.h"

#include <algorithm>

// Starting at the run log's current length means lines() in Direct mode returns only what this
// site adds.
SiteLog::SiteLog(Mode mode, RunReport &report, RunMonitor &runMonitor, RunMonitor &siteMonitor)
    : m_mode(mode), m_report(report), m_runMonitor(runMonitor), m_siteMonitor(siteMonitor),
      m_runLogStart(runMonitor.log.lines().size())
{
}

void SiteLog::BeginSitePage(const QString &kind)
{
    if (m_mode == Mode::Direct)
        m_report.BeginSitePage(kind);
    else
        m_page.clear();
}

void SiteLog::AddLogLine(const QString &text)
{
    AddLogLine(text, Clock::now());
}

void SiteLog::AddLogLine(const QString &text, const QDateTime &written)
{
    if (m_mode == Mode::Direct)
        m_report.AddLogLine(text, written);
    else
        m_page.append({text, written});
}

void SiteLog::EndSitePage(const QString &kind, const QString &site)
{
    if (m_mode == Mode::Kept) {
        // The page is replayed under this site's name, and each line keeps its original time
        // stamp, so pages of sites served side by side never interleave.
        m_report.setCurrentSite(site);
        m_report.BeginSitePage(kind);
        for (const Line &line : std::as_const(m_page))
            m_report.AddLogLine(line.text, line.written);
        m_page.clear();
        // The page shows the answer of this site's post, which the report
        // takes from the run's monitor.
        if (kind == QStringLiteral("HTTP")) {
            // The run monitor's transfer text is replaced by the site's, because the report reads
            // the HTTP answer from the run monitor.
            m_runMonitor.xfer.clear();
            for (const QString &line : m_siteMonitor.xfer.lines())
                m_runMonitor.xfer.append(line);
        }
    }
    m_report.EndSitePage(kind, site);
}

void SiteLog::AddRunLogLine(const QString &text)
{
    if (m_mode == Mode::Direct)
        m_runMonitor.AddRunLogLine(text);
    else
        m_runLog.append({text, Clock::now()});
}

void SiteLog::flush()
{
    if (m_mode == Mode::Direct)
        return;
    // Lines a transport wrote to the site's own monitor join in the order written.
    QList<Line> lines = m_runLog;
    const LineList &own = m_siteMonitor.log;
    for (qsizetype i = 0; i < own.lines().size(); ++i)
        lines.append({own.lines().at(i), own.times().at(i)});
    // stable_sort orders the lines by write time, and lines with equal times keep their order,
    // with kept lines before monitor lines.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line &a, const Line &b) { return a.written < b.written; });
    // The mark moves to the end of the run log before appending, so lines() afterwards returns
    // exactly this site's merged lines.
    m_runLogStart = m_runMonitor.log.lines().size();
    for (const Line &line : std::as_const(lines))
        m_runMonitor.log.append(line.text, line.written);
    m_runLog.clear();
}

QStringList SiteLog::lines() const
{
    return m_runMonitor.log.lines().mid(m_runLogStart);
}
