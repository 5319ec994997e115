/*
 * Connects the Submit page's buttons to the session's SubmissionRun, and the run's signals back to
 * the window. A Save/Submit click builds the questions and transports of one run, hands them to
 * the run with setServices and starts it; if the run does not start, the transports are dropped
 * again at once. When the run ends, a failure is shown, and the transports are removed one queued
 * event later unless a new run is already posting by then.
 */
#include "RunActions.h"

#include "SetupDialog.h"
#include "SitesTab.h"
#include "SubmitPage.h"
#include "WindowRunQuestions.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"

#include "reports/ReportWriter.h"
#include "reports/RunReportLog.h"
#include "shell/AppContext.h"
#include "store/DataTree.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"
#include "submission/LiveTransports.h"
#include "submission/SubmissionRun.h"
#include "submission/SubmissionSession.h"

#include <QPushButton>

RunActions::RunActions(MainWindow &window)
    : m_window(window), m_workspace(window.workspace()), m_global(window.global())
{
    SubmissionRun &run = m_global.session().run;
    // Made once and kept for the object's life; each run's LiveTransports gets it by reference, so
    // the log outlives every set of transports.
    m_runLog = std::make_unique<RunReportLog>(m_window.reportsFrm(), m_global.session().runMonitor);
    SubmitPage *page = m_window.submitTab();
    connect(page->submitBtn(), &QPushButton::clicked, this, &RunActions::submitBtnClick);
    connect(page->skip(), &QPushButton::clicked, this, &RunActions::skipClick);
    connect(page->cancel(), &QPushButton::clicked, this, &RunActions::cancelClick);
    connect(page->exitb(), &QPushButton::clicked, &m_window, &MainWindow::exitpdClick);
    connect(&run, &SubmissionRun::postingChanged, this,
            [this](bool posting) { posting ? m_window.LockRunControls() : m_window.UnlockRunControls(); });
    connect(&run, &SubmissionRun::busyChanged, this,
            [](bool busy) { busy ? Dialogs::WaitCursorOn() : Dialogs::WaitCursorOff(); });
    connect(&run, &SubmissionRun::siteSelectionRequested, this, [this](int row) {
        m_window.showPage(m_window.sitesPage());
        m_window.sitesTab()->selectRow(row);
    });
    connect(&run, &SubmissionRun::ended, this, [this](SubmissionRun::Outcome outcome) {
        SubmissionRun &run = m_global.session().run;
        if (outcome == SubmissionRun::Outcome::Failed)
            Dialogs::ShowError(run.error());
        // The transports go once the event that ended the run is over: a
        // transfer's last call may still be on its way out.
        QMetaObject::invokeMethod(
            this,
            [this] {
                SubmissionRun &run = m_global.session().run;
                // A run started again before this queued call arrives is posting with new
                // transports, and dropping them here would take them from under it.
                if (run.posting())
                    return;
                SubmissionRun::Services services = run.services();
                // The run's transport pointer is cleared before the object is destroyed, so the
                // run is not left pointing at a deleted transport.
                services.transports = nullptr;
                run.setServices(services);
                m_transports.reset();
            },
            Qt::QueuedConnection);
    });
}

RunActions::~RunActions() = default;

void RunActions::submitBtnClick()
{
    // A click while a run posts does nothing, so the questions and transports of the run in
    // progress are not replaced under it.
    if (m_global.session().run.posting())
        return;
    // The questions and transports of this run; the settings store is the
    // one in use now (tests replace it).
    m_runQuestions = std::make_unique<WindowRunQuestions>(m_workspace.settings, m_window.settingsStore(),
                                                          m_window.setupDlg(), &m_window);
    SubmissionSession &session = m_global.session();
    m_transports =
        std::make_unique<LiveTransports>(*m_global.engineLibrary(), m_workspace, session, m_global.tree(),
                                         *m_runLog, m_window.settingsStore(), *m_runQuestions);
    SubmissionRun &run = session.run;
    SubmissionRun::Services services{&m_workspace,        &m_global.tree(),       m_global.engineLibrary(),
                                     &session.runMonitor, &m_window.reportsFrm(), m_runQuestions.get(),
                                     m_transports.get()};
    run.setServices(services);
    // The outcome stays Refused unless start() returns, so any result other than Started drops the
    // transports just made.
    SubmissionRun::Outcome outcome = SubmissionRun::Outcome::Refused;
    Dialogs::Guarded([&run, &outcome] { outcome = run.start(); });
    if (outcome != SubmissionRun::Outcome::Started) {
        services.transports = nullptr;
        run.setServices(services);
        m_transports.reset();
    }
}

void RunActions::skipClick()
{
    // Skip and Cancel only reach the run while it posts; otherwise the click is ignored.
    if (m_global.session().run.posting())
        m_global.session().run.skip();
}

void RunActions::cancelClick()
{
    if (m_global.session().run.posting())
        m_global.session().run.cancel();
}
