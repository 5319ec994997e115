#pragma once

#include "submission/RunReport.h"
#include "submission/SiteResults.h"

#include "platform/BackgroundWrites.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class DataTree;
class RunMonitor;
class Workspace;

/// The report writer of submission runs. Every run leaves a folder of static
/// HTML pages under the reports directory: one page per site and transport
/// with that transport's transcript, a page with the whole run log, and a
/// main page with the run's summary and links to the others. The run calls
/// BeginReport once before its first site, the transports feed lines to the
/// open site page between BeginSitePage and EndSitePage, and WriteMainReport
/// closes the run.
///
/// The writer decides the folder layout, the lines of every page and their
/// escaping; it reads the application name, the run log and the response of
/// the last HTTP post from the workspace at the moment it writes. Pages are
/// saved through the file layer: a page that cannot be saved throws FileError
/// "Cannot create file", which stops the run. Folders that cannot be created
/// are not reported; the page saves that follow fail instead.
///
/// Every name, log line and date goes into a page escaped, and characters
/// beyond ASCII as character references, so a page is plain ASCII that shows
/// the text as typed whatever charset the browser assumes. Links and picture
/// references are file:// addresses of the absolute path, percent-encoded.
/// Every transcript and log line shows the moment it was written, and a long
/// line (post data, a long name) wraps within the window.
class ReportWriter : public RunReport
{
public:
    /// Writes into the data tree's reports folder; reads the application from
    /// the workspace and the run log and last answer from the monitor.
    ReportWriter(const DataTree &tree, const Workspace &workspace, const RunMonitor &monitor);

    /// Starts the report of a run: times, counters, picture references, the
    /// application and run folders (created here), page paths and links.
    void BeginReport() override;

    /// The site being processed; the run sets it before the site's first page.
    void setCurrentSite(const QString &site) override { m_currentSite = site; }

    /// Starts the page of one transport ("FTP", "HTTP", "EMAIL") of the current site.
    void BeginSitePage(const QString &kind) override;
    /// Adds one time-stamped transcript line to the open site page.
    void AddLogLine(const QString &text);
    /// The same for a line written earlier (the FTP transcript, copied after
    /// the attempts): it shows the moment it was written.
    void AddLogLine(const QString &text, const QDateTime &written) override;
    /// Closes the open page and saves it as the page of `site` and `kind`;
    /// an "HTTP" page ends with the response document of the post.
    void EndSitePage(const QString &kind, const QString &site) override;
    void savePagesBehind() override { m_pagesBehind = true; }

    /// A dry run of the command line: the main page says that nothing was sent.
    void setDryRun(bool on) { m_dryRun = on; }

    /// Sites of this run that succeeded and failed; the run adds to them.
    void countSite(bool succeeded) override { ++(succeeded ? m_successCount : m_failureCount); }
    qint32 successCount() const { return m_successCount; }
    qint32 failureCount() const { return m_failureCount; }

    /// The result of one site of the run. The main page lists every site
    /// given here, in this order, with its result and links to its pages.
    void AddSiteResult(const QString &site, SiteResult result) override;
    struct SiteRecord
    {
        QString site;
        SiteResult result;
    };
    const QList<SiteRecord> &siteResults() const { return m_siteResults; }
    /// How many of the sites given ended in each result.
    RunFigures figures() const override;

    /// Writes the log page, then the main page (at the end of a run, also a cancelled one).
    void WriteMainReport() override;
    /// Writes the log page from the run log.
    void WriteLogReport();

    /// A run's folder name: year, month, day, hour, minute, second and
    /// millisecond joined by "-", every part after the year below 10 with one
    /// leading "0" (1999-03-04-14-05-07-45 for 14:05:07.045).
    static QString RunStamp(const QDateTime &moment);
    /// The file:// address of a local file, absolute and percent-encoded.
    static QString FileLink(const QString &path);

    /// One line of the main page's "Site Responses:" list.
    struct SiteResponse
    {
        QString label;
        QString link;
        QString site = {};
        QString kind = {};
    };
    const QList<SiteResponse> &FinalSubsList() const { return m_finalSubsList; }
    /// The lines of the open site page.
    const QStringList &XferMemo() const { return m_xferMemo; }

    const QString &applicationFolder() const { return m_applicationFolder; }
    const QString &runFolder() const { return m_runFolder; }
    /// The main page: what the run offers to open at its end.
    QString mainPagePath() const override { return m_mainPagePath; }
    const QString &mainPageLink() const { return m_mainPageLink; }
    const QString &logPagePath() const { return m_logPagePath; }
    const QString &logPageLink() const { return m_logPageLink; }
    /// Where the page of a site and transport is saved in the current run folder.
    QString sitePagePath(const QString &site, const QString &kind) const;

    const QString &runDate() const { return m_runDate; }
    const QString &timeStarted() const { return m_timeStarted; }
    const QString &timeCompleted() const { return m_timeCompleted; }

    /// The one line that closes every page.
    static QString footerText();

    /// What "Print Log" prints at the top of every page: the application and
    /// its version as the run began, then the run's date and start time and
    /// the program that printed it. Empty before the first run.
    QStringList printHeading() const;

private:
    QStringList pageHeader(const QString &title, const QString &heading) const;
    QString logLine(const QString &text, const QString &time) const;
    QStringList siteResultRows() const;
    QString footerParagraph() const;
    QString applicationName() const;

    const DataTree &m_tree;
    const Workspace &m_workspace;
    const RunMonitor &m_monitor;
    QString m_currentSite;
    bool m_dryRun = false;
    qint32 m_successCount = 0;
    qint32 m_failureCount = 0;

    QString m_logoReference;
    QString m_backgroundReference;
    QString m_applicationFolder;
    QString m_runFolder;
    QString m_mainPagePath;
    QString m_mainPageLink;
    QString m_logPagePath;
    QString m_logPageLink;
    QString m_runDate;
    QString m_timeStarted;
    QString m_timeCompleted;
    QStringList m_xferMemo;
    QList<SiteResponse> m_finalSubsList;
    /// The run folder was made by BeginReport and only this writer writes
    /// into it: its pages are known without looking at the disk.
    bool m_folderIsOurs = false;
    /// The site pages written into it: case-folded name -> name.
    QHash<QString, QString> m_pageNames;
    /// Site pages saved behind the caller (savePagesBehind(), for this report);
    /// the log page waits for them. Until then nothing waits for them: they
    /// take the processor the run's transfers and the window leave free
    /// (making a file can cost a disk without a journal a good part of a
    /// millisecond, several percent of a run over loopback servers).
    bool m_pagesBehind = false;
    BackgroundWrites m_pages{BackgroundWrites::Priority::Behind};
    QList<SiteRecord> m_siteResults;
    QString m_runApplication;
    QString m_runVersion;
};
