#pragma once

#include "SiteResults.h"

#include <QDateTime>
#include <QString>

/// Where a run writes its report as it goes: a page per site and transport,
/// the sites' results and a main page at the end. The run calls BeginReport
/// once before its first site and WriteMainReport at its end (a cancelled
/// run too); the report writer of the reports folder is the real one.
class RunReport
{
public:
    virtual ~RunReport() = default;

    /// Starts the report of a run: its folder, counters and times.
    virtual void BeginReport() = 0;
    /// The site being processed; set before the site's first page.
    virtual void setCurrentSite(const QString &site) = 0;
    /// Starts the page of one transport ("FTP", "HTTP", "EMAIL") of the current site.
    virtual void BeginSitePage(const QString &kind) = 0;
    /// Adds a transcript line written earlier to the open site page.
    virtual void AddLogLine(const QString &text, const QDateTime &written) = 0;
    /// Closes the open page and saves it as the page of `site` and `kind`.
    virtual void EndSitePage(const QString &kind, const QString &site) = 0;
    /// Lets EndSitePage save the pages of this report behind the caller, on a
    /// worker; WriteMainReport waits for them and raises a failure among them.
    /// A run asks for it: its next site need not wait for the disk.
    virtual void savePagesBehind() {}
    /// Counts one site of the run as succeeded or failed.
    virtual void countSite(bool succeeded) = 0;
    /// The result of one site; the main page lists them in this order.
    virtual void AddSiteResult(const QString &site, SiteResult result) = 0;
    /// Writes the log page, then the main page.
    virtual void WriteMainReport() = 0;
    /// The main page: what the run offers to open at its end.
    virtual QString mainPagePath() const = 0;
    /// How many of the sites given ended in each result.
    virtual RunFigures figures() const = 0;
};
