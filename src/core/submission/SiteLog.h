#pragma once

#include "SubmissionLog.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class RunMonitor;
class RunReport;

/// Where one site of a run writes its report pages and run-log lines.
///
/// Served alone, a site writes straight to the report and the run log, as it
/// goes. Served beside others, it keeps what it writes: each page goes to the
/// report whole when it closes, and its run-log lines join the run log
/// together when the site ends, so that no page and no stretch of the log
/// mixes two sites.
class SiteLog : public SubmissionLog
{
public:
    enum class Mode
    {
        Direct,
        Kept
    };
    /// `siteMonitor` is the monitor that follows the site's transfers (the
    /// run's own in Direct mode); the answer document of an HTTP page is its.
    SiteLog(Mode mode, RunReport &report, RunMonitor &runMonitor, RunMonitor &siteMonitor);

    void BeginSitePage(const QString &kind) override;
    void AddLogLine(const QString &text) override;
    /// A page line written earlier, stamped with the moment it was written.
    void AddLogLine(const QString &text, const QDateTime &written);
    void EndSitePage(const QString &kind, const QString &site) override;
    void AddRunLogLine(const QString &text) override;

    /// Adds the kept run-log lines to the run log (Kept mode); the site's
    /// lines of the run log from then on are lines().
    void flush();
    /// The site's run-log lines so far (Direct mode: from its start).
    QStringList lines() const;

private:
    struct Line
    {
        QString text;
        QDateTime written;
    };

    Mode m_mode;
    RunReport &m_report;
    RunMonitor &m_runMonitor;
    RunMonitor &m_siteMonitor;
    QList<Line> m_page;
    QList<Line> m_runLog;
    qsizetype m_runLogStart = 0;
};
