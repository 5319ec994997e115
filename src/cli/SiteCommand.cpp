/*
 * Carries out the steps the single-site commands share, meant to be called in this order. open
 * checks the options and loads the entry and the settings, and print hooks a line list to standard
 * output. beginPage creates the report writer, the engine's fixed entry source and the site's log
 * page. finish closes that page, clears the source and writes the main report, and it relies on
 * what beginPage created.
 */
#include "SiteCommand.h"

#include "Command.h"

#include "engines/EngineLibrary.h"
#include "submission/RunMonitor.h"
#include "submission/SubmissionSession.h"
#include "store/DataTree.h"

#include <QDir>
#include <QTextStream>

// Members are initialized in declaration order: core comes first so that workspace can refer to
// its workspace, and credentials comes before settingsStore, which is handed it.
SiteCommand::SiteCommand(CommandContext &c)
    : core(c.dataRoot), workspace(core.workspace),
      settingsStore(core.tree().settingsFile(), credentials), m_c(c)
{
}

int SiteCommand::open()
{
    for (const QString &option : {App, Site}) {
        if (!m_c.arguments.isSet(option))
            return m_c.missingOption(option);
    }
    if (!core.start(m_c))
        return ExitFailure;
    row = core.loadSiteEntry(m_c, App, Site);
    if (row < 0)
        return ExitFailure;
    entry = core.session().siteList.at(row);
    // Secrets stay in the key ring until a transport asks for them.
    settingsStore.LoadSettings(workspace.settings);
    return ExitOk;
}

EngineLibrary &SiteCommand::engines() const
{
    return *core.engineLibrary();
}

void SiteCommand::print(LineList &lines)
{
    // The slot prints the line at the index the signal carries; the run monitor is the context
    // object, so the connection ends when the monitor does.
    QObject::connect(&lines, &LineList::appended, &core.session().runMonitor,
                     [this, &lines](int added) { m_c.out << lines.lines().at(added) << Qt::endl; });
}

RunReportLog &SiteCommand::beginPage(const QString &kind, const QString &submit)
{
    m_kind = kind;
    m_reports = std::make_unique<ReportWriter>(core.tree(), workspace, core.session().runMonitor);
    m_reports->BeginReport();
    m_reports->setCurrentSite(entry.Site);
    m_source =
        std::make_unique<FixedSiteEntry>(SiteEntryView{entry.Site, submit, entry.Category1, entry.Category2});
    // The engine library is given a raw pointer to m_source; finish sets it back to null before
    // the outcome is counted.
    engines().setSiteEntrySource(m_source.get());
    m_log = std::make_unique<RunReportLog>(*m_reports, core.session().runMonitor);
    m_log->BeginSitePage(kind);
    return *m_log;
}

int SiteCommand::finish(bool ok)
{
    m_log->EndSitePage(m_kind, entry.Site);
    engines().setSiteEntrySource(nullptr);
    m_reports->countSite(ok);
    m_reports->AddSiteResult(entry.Site, ok ? SiteResult::Succeeded : SiteResult::Failed);
    m_reports->WriteMainReport();
    m_c.out << "Report: " << QDir::toNativeSeparators(m_reports->mainPagePath()) << Qt::endl;
    return ok ? ExitOk : ExitFailure;
}
