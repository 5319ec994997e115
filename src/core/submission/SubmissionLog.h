#pragma once

#include <QString>

/// Where a submission writes what happens: the report page of the site being
/// posted (one page per site and transport, kind "FTP", "HTTP" or "EMAIL")
/// and the run log of the Submit page. The report writer and the window
/// provide it in a run; the command line and tests give their own.
class SubmissionLog
{
public:
    virtual ~SubmissionLog() = default;

    /// Starts the page of the current site for one transport.
    virtual void BeginSitePage(const QString &kind) = 0;
    /// One line of the open page.
    virtual void AddLogLine(const QString &text) = 0;
    /// Closes and saves the open page of `site`.
    virtual void EndSitePage(const QString &kind, const QString &site) = 0;
    /// One line of the run log.
    virtual void AddRunLogLine(const QString &text) = 0;
};
