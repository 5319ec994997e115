/*
 * Builds the main window: four tab pages (App Info, Sites, Submit, Site Builder) and File, Tools
 * and Help menus, wired to the shared AppContext and Workspace. The window owns the credential
 * store, the settings store built on it, the report writer and the Simtel password holder. A tab
 * change the user makes passes through PageControl1Changing and PageControl1Change; a change made
 * through showPage sets m_changingTabInCode and skips both. The first show runs FormShow and the
 * first-display hooks. A close runs FormCloseQuery and the close hooks, then saves the window
 * placement. While a run is posting, the menus, tab changes, saving and closing are refused.
 */
#include "MainWindow.h"

#include "AboutDialog.h"
#include "AppInfo.h"
#include "Artwork.h"
#include "Dialogs.h"
#include "ElidedText.h"
#include "WindowQuestions.h"
#include "WindowPlacement.h"

#include "engines/EngineLibrary.h"
#include "engines/SiteBuilderTab.h"
#include "health/HealthPlan.h"
#include "pad/PadFileActions.h"
#include "platform/CredentialStore.h"
#include "platform/DataFiles.h"
#include "platform/FlagStore.h"
#include "reports/LogPrinter.h"
#include "reports/ReportWriter.h"
#include "reports/ReportsListDialog.h"
#include "services/BhsDialog.h"
#include "services/BhsAccounts.h"
#include "services/ContributeDialog.h"
#include "services/DataFileUpdate.h"
#include "services/DataUpdateDialog.h"
#include "services/EngineContribution.h"
#include "services/ServiceAddresses.h"
#include "services/ServiceMail.h"
#include "services/SimtelPasswordDialog.h"
#include "services/SimtelPassword.h"
#include "shell/CloseQuery.h"
#include "shell/FirstDisplay.h"
#include "store/AppInfoTab.h"
#include "shell/AppContext.h"
#include "store/HintSwitch.h"
#include "store/SettingsDialog.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"
#include "submission/EngineEdits.h"
#include "submission/FormPoster.h"
#include "submission/LiveTransports.h"
#include "submission/SubmissionSession.h"
#include "reports/RunReportLog.h"
#include "submission/SetupDialog.h"
#include "submission/SitesTab.h"
#include "submission/SubmitPage.h"
#include "submission/WindowRunQuestions.h"
#include "store/DataTree.h"

#include <QAction>
#include <QCloseEvent>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// m_settingsStore is built from *m_credentials, so the credential store has to exist by the time
// that initializer runs.
MainWindow::MainWindow(Workspace &workspace, AppContext &global, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      m_workspace(workspace), m_global(global), m_credentials(std::make_unique<KeychainCredentialStore>()),
      m_settingsStore(std::make_unique<SettingsStore>(global.tree().settingsFile(), *m_credentials)),
      m_reports(std::make_unique<ReportWriter>(global.tree(), global.workspace(), global.session().runMonitor)),
      m_simtel(std::make_unique<SimtelPassword>(global.tree(), global.session())), m_pageControl(new QTabWidget(this))
{
    setObjectName(QStringLiteral("MainFrm"));
    setWindowTitle(AppInfo::caption());
    setWindowIcon(Artwork::applicationIcon());

    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    m_pageControl->setUsesScrollButtons(false);
    m_appInfoPage = addPage(QStringLiteral("AppInfoSheet"), QStringLiteral("App Info"));
    m_sitesPage = addPage(QStringLiteral("SitesSheet"), QStringLiteral("Sites"));
    m_submitPage = addPage(QStringLiteral("SubmitSheet"), QStringLiteral("Submit"));
    m_siteBuilderPage = addPage(QStringLiteral("SiteBuilderSheet"), QStringLiteral("Site Builder"));
    // App Info is the page shown first.
    m_pageControl->setCurrentWidget(m_appInfoPage);
    m_appInfoTab = new AppInfoTab(global, m_appInfoPage);
    m_appInfoPage->layout()->addWidget(m_appInfoTab);
    m_sitesTab = new SitesTab(global, m_sitesPage);
    m_sitesPage->layout()->addWidget(m_sitesTab);
    m_submitTab = new SubmitPage(global.session().runMonitor, global.session().run, m_submitPage);
    m_submitPage->layout()->addWidget(m_submitTab);
    m_setupDlg = new SetupDialog(this);
    connect(m_appInfoTab->BHSIDBtn(), &QPushButton::clicked, this, &MainWindow::BHSIDBtnClick);
    // The Simtel upload password lives in the two Simtel engines between runs
    // of the program (an update that replaces them gets it back at the close).
    addFirstDisplayHook([this] { m_simtel->ReadFromFiles(); });
    addCloseHook([this] { m_simtel->WriteToFiles(); });
    connect(m_sitesTab, &SitesTab::siteBuilderRequested, this, [this] { showPage(m_siteBuilderPage); });
    m_siteBuilderTab = new SiteBuilderTab(global, m_siteBuilderPage);
    m_siteBuilderPage->layout()->addWidget(m_siteBuilderTab);
    m_sitesTab->setEngineLeaveQuery([this] { return m_siteBuilderTab->EngineLeaveQuery(); });
    // The health check reaches sites as a run does: through the proxy, with
    // its password from the key ring when one is needed.
    m_sitesTab->setProbeSettings([this] {
        // The key ring is asked for the proxy password only when the settings say the proxy needs
        // one. Any notice is shown before the probe settings are built.
        if (m_workspace.settings.proxyNeedsPassword()) {
            if (const PasswordNotice notice = m_settingsStore->ProvideProxyPassword(m_workspace.settings))
                SettingsDialog::ReportPassword(notice);
        }
        return HealthPlan::probeSettings(m_workspace.settings);
    });
    connect(this, &MainWindow::engineCheckerRequested, m_siteBuilderTab, &SiteBuilderTab::GoMassChangeClick);
    // m_shownTab is the last tab accepted, so a refused change has somewhere to go back to.
    m_shownTab = m_pageControl->currentIndex();
    connect(m_pageControl, &QTabWidget::currentChanged, this, [this](int index) {
        // A change made through showPage is taken as it is, with no rules run.
        if (m_changingTabInCode) {
            m_shownTab = index;
            return;
        }
        // Refused while posting. showPage sets the flag, so switching back does not come through
        // this handler again.
        if (!PageControl1Changing()) {
            // Back to the tab shown before, without running the rules again.
            showPage(m_pageControl->widget(m_shownTab));
            return;
        }
        m_shownTab = index;
        PageControl1Change();
    });

    setCentralWidget(m_pageControl);
    createMenus();
    // This must follow createMenus, which creates the three actions it is given.
    m_siteBuilderTab->connectDefaultScriptMenu(m_defaultFtpScript, m_newEmailScript, m_updateEmailScript);
    bindRun();
    bindServices();
    ElidedText::showWholeTextOnHover(this);
    // The design's client area is the smallest the window gets, and the size
    // it opens at the first time; the menu bar sits above it. The pages'
    // lists, editors and fields take whatever the user gives beyond it.
    ensurePolished();
    // The menu bar's height comes from its size hint, which is read after ensurePolished has
    // applied the style.
    const QSize smallest(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    setMinimumSize(smallest);
    resize(smallest);
}

MainWindow::~MainWindow() = default;

// Each page is a plain widget with a vertical layout and 6-pixel margins. The constructor adds the
// tab's content to that layout.
QWidget *MainWindow::addPage(const QString &objectName, const QString &caption)
{
    auto *page = new QWidget(m_pageControl);
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    m_pageControl->addTab(page, caption);
    return page;
}

void MainWindow::createMenus()
{
    auto addItem = [this](QMenu *menu, const QString &objectName, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setObjectName(objectName);
        // Ownership moves to the window, so the action is deleted with the window rather than with
        // its menu.
        action->setParent(this);
        return action;
    };

    // The menus are kept in members so that LockRunControls and UnlockRunControls can disable
    // them.
    QMenu *file = m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    m_settings = addItem(file, QStringLiteral("Settings1"), QStringLiteral("&Settings"));
    m_viewReports = addItem(file, QStringLiteral("ViewReports1"), QStringLiteral("&View Reports"));
    file->addSeparator();
    m_importPad = addItem(file, QStringLiteral("ImportPad1"), QStringLiteral("&Import PAD File\u2026"));
    m_exportPad = addItem(file, QStringLiteral("ExportPad1"), QStringLiteral("&Export PAD File\u2026"));
    file->addSeparator();
    m_updateDataFiles =
        addItem(file, QStringLiteral("UpdateDataFiles1"), QStringLiteral("&Update Data Files"));
    file->addSeparator();
    m_defaultFtpScript =
        addItem(file, QStringLiteral("DefaultFTPScript1"), QStringLiteral("Default FTP Script"));
    m_defaultEmailScripts = file->addMenu(QStringLiteral("Default Email Scripts"));
    m_defaultEmailScripts->setObjectName(QStringLiteral("DefaultEmailScripts1"));
    m_newEmailScript = addItem(m_defaultEmailScripts, QStringLiteral("New1"), QStringLiteral("New"));
    m_updateEmailScript = addItem(m_defaultEmailScripts, QStringLiteral("Update1"), QStringLiteral("Update"));
    file->addSeparator();
    m_exit = addItem(file, QStringLiteral("exitpd"), QStringLiteral("E&xit"));
    // Spelled out: not every desktop theme names a key for quitting.
    m_exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *tools = m_toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    m_engineChecker =
        addItem(tools, QStringLiteral("EngineChecker1"), QStringLiteral("Engine Checker\u2026"));

    QMenu *help = m_helpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help2"));
    m_help = addItem(help, QStringLiteral("Help1"), QStringLiteral("&Help"));
    m_help->setShortcut(QKeySequence::HelpContents);
    m_sendoraHomePage =
        addItem(help, QStringLiteral("SendoraHomePage1"), QStringLiteral("Sendora Home Page"));
    m_delmoraHomePage =
        addItem(help, QStringLiteral("DelmoraHQHomePage1"), QStringLiteral("Delmora HQ Home Page"));
    // Ctrl+A is select-all in the lists and editors, so the about box has no shortcut.
    m_about = addItem(help, QStringLiteral("About2"), QStringLiteral("&About"));

    // Saving has no menu item of its own: Ctrl+S saves what the page in front edits.
    m_save = new QAction(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("SavePage"));
    m_save->setShortcut(QKeySequence::Save);
    // Added to the window, so the shortcut works on every page even though no menu shows it.
    addAction(m_save);

    // The features behind these items are wired by their own windows, which
    // enable the items when they connect them.
    for (QAction *later : {m_defaultFtpScript, m_newEmailScript, m_updateEmailScript})
        later->setEnabled(false);

    connect(m_settings, &QAction::triggered, this, &MainWindow::Mnu_SettingsClick);
    connect(m_importPad, &QAction::triggered, this, &MainWindow::Mnu_ImportPadClick);
    connect(m_exportPad, &QAction::triggered, this, &MainWindow::Mnu_ExportPadClick);
    connect(m_exit, &QAction::triggered, this, &MainWindow::exitpdClick);
    connect(m_help, &QAction::triggered, this, &MainWindow::Help1Click);
    connect(m_sendoraHomePage, &QAction::triggered, this, &MainWindow::SendoraHomePage1Click);
    connect(m_delmoraHomePage, &QAction::triggered, this, &MainWindow::DelmoraHQHomePage1Click);
    connect(m_about, &QAction::triggered, this, &MainWindow::About2Click);
    connect(m_save, &QAction::triggered, this, &MainWindow::SaveCurrentPage);
    // The Tools item only re-emits the signal, which the constructor connected to the Site
    // Builder's GoMassChangeClick.
    connect(m_engineChecker, &QAction::triggered, this, &MainWindow::engineCheckerRequested);
    connect(m_viewReports, &QAction::triggered, this, &MainWindow::Mnu_ReportsClick);
    connect(m_updateDataFiles, &QAction::triggered, this, &MainWindow::Mnu_UpdateDataFilesClick);
}

// Connects the Submit tab's buttons and follows the run. The posting state locks or unlocks the
// controls, and the busy state switches the wait cursor.
void MainWindow::bindRun()
{
    SubmissionRun &run = m_global.session().run;
    m_runLog = std::make_unique<RunReportLog>(*m_reports, m_global.session().runMonitor);
    connect(m_submitTab->submitBtn(), &QPushButton::clicked, this, &MainWindow::submitBtnClick);
    connect(m_submitTab->skip(), &QPushButton::clicked, this, &MainWindow::skipClick);
    connect(m_submitTab->cancel(), &QPushButton::clicked, this, &MainWindow::cancelClick);
    connect(m_submitTab->exitb(), &QPushButton::clicked, this, &MainWindow::exitpdClick);
    connect(&run, &SubmissionRun::postingChanged, this,
            [this](bool posting) { posting ? LockRunControls() : UnlockRunControls(); });
    connect(&run, &SubmissionRun::busyChanged, this,
            [](bool busy) { busy ? Dialogs::WaitCursorOn() : Dialogs::WaitCursorOff(); });
    // The switch goes through showPage, so it is made even while posting, when a switch by the
    // user would be refused.
    connect(&run, &SubmissionRun::siteSelectionRequested, this, [this](int row) {
        showPage(m_sitesPage);
        m_sitesTab->selectRow(row);
    });
}

void MainWindow::submitBtnClick()
{
    // A second click while a run is posting is ignored.
    if (m_global.session().run.Posting)
        return;
    // The questions and transports of this run; the settings store is the
    // one in use now (tests replace it).
    m_runQuestions = std::make_unique<WindowRunQuestions>(m_workspace.settings, *m_settingsStore, m_setupDlg, this);
    SubmissionSession &session = m_global.session();
    // transports lives only for this call, so once the run returns its services are set again
    // without it, and the run is not left pointing at a destroyed object.
    LiveTransports transports(*m_global.engineLibrary(), m_workspace, session, m_global.tree(), *m_runLog,
                              *m_settingsStore, *m_runQuestions);
    SubmissionRun &run = session.run;
    SubmissionRun::Services services{&m_workspace,       &m_global.tree(),     m_global.engineLibrary(),
                                     &session.runMonitor, m_reports.get(),      m_runQuestions.get(),
                                     &transports};
    run.setServices(services);
    Dialogs::Guarded([&run] { run.submitBtnClick(); });
    services.transports = nullptr;
    run.setServices(services);
}

void MainWindow::skipClick()
{
    if (m_global.session().run.Posting)
        m_global.session().run.skipClick();
}

void MainWindow::cancelClick()
{
    if (m_global.session().run.Posting)
        m_global.session().run.cancelClick();
}

void MainWindow::LockRunControls()
{
    m_submitTab->setPosting(true);
    // The File menu is disabled as a whole as well as its menu-bar entry; Help and Tools lose only
    // their entries.
    m_fileMenu->setEnabled(false);
    m_fileMenu->menuAction()->setEnabled(false);
    m_helpMenu->menuAction()->setEnabled(false);
    m_toolsMenu->menuAction()->setEnabled(false);
    m_save->setEnabled(false);
    // The earlier state of View Reports is remembered, so UnlockRunControls restores it instead of
    // always enabling the item.
    m_viewReportsEnabled = m_viewReports->isEnabled();
    m_viewReports->setEnabled(false);
}

void MainWindow::UnlockRunControls()
{
    m_submitTab->setPosting(false);
    m_fileMenu->setEnabled(true);
    m_fileMenu->menuAction()->setEnabled(true);
    m_helpMenu->menuAction()->setEnabled(true);
    m_toolsMenu->menuAction()->setEnabled(true);
    m_save->setEnabled(true);
    m_viewReports->setEnabled(m_viewReportsEnabled);
}

// m_placed limits the placement to the first show. When no saved placement can be restored, the
// window is centred instead.
void MainWindow::setVisible(bool visible)
{
    // Placed before the native window shows, so it opens where it was left.
    if (visible && !m_placed) {
        m_placed = true;
        if (!WindowPlacement::restore(this, m_global.flags().windowState(PlacementKey)))
            WindowPlacement::centreOnScreen(this);
    }
    QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Showing the window again later, for example after it was minimised, does not run FormShow a
    // second time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void MainWindow::savePlacement()
{
    m_global.flags().setWindowState(PlacementKey, WindowPlacement::save(this));
}

void MainWindow::FormShow()
{
    // The settings are loaded first, since the application to select comes from their
    // LastAppLoaded.
    LoadSettings();
    m_sitesTab->applyGridLines();
    showPage(m_appInfoPage);
    m_appInfoTab->showCompanyPage();
    // The engine lists are read by now, so this load builds the site list.
    const int application =
        FirstDisplay::applicationToSelect(m_workspace.applicationList, m_workspace.settings.LastAppLoaded);
    // A negative result means no application to select, and none is loaded.
    if (application >= 0)
        m_appInfoTab->AppNameChange(application);
    FirstDisplay::MarkUnchanged(m_global);
    m_global.session().run.VerifyRun();
    m_sitesTab->ShowSiteEntry();
    m_siteBuilderTab->ShowSiteList();
    // The hooks run last, in the order they were added; the Simtel password read is added in the
    // constructor.
    for (const std::function<void()> &hook : std::as_const(m_firstDisplayHooks))
        Dialogs::Guarded(hook);
}

void MainWindow::addFirstDisplayHook(std::function<void()> hook)
{
    m_firstDisplayHooks.append(std::move(hook));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A run in progress is not closed under its feet: it ends first (its Cancel stops it).
    if (m_global.session().run.Posting || !FormCloseQuery()) {
        // An ignored event keeps the window open, and nothing is saved.
        event->ignore();
        return;
    }
    FormClose();
    // The placement is saved only when the close goes ahead.
    savePlacement();
    event->accept();
}

bool MainWindow::FormCloseQuery()
{
    // A close for a restart skips the questions.
    if (m_closeForRestart)
        return true;
    // SaveSettings is handed over as the save step the questions can run.
    return CloseQuery::Run(m_global, WindowQuestions::instance(), [this] { SaveSettings(); });
}

void MainWindow::FormClose()
{
    for (const std::function<void()> &hook : std::as_const(m_closeHooks))
        Dialogs::Guarded(hook);
}

void MainWindow::addCloseHook(std::function<void()> hook)
{
    m_closeHooks.append(std::move(hook));
}

void MainWindow::showPage(QWidget *page)
{
    // The earlier value is restored rather than cleared, so a nested call does not turn the flag
    // off for its caller.
    const bool before = m_changingTabInCode;
    m_changingTabInCode = true;
    // A same-thread connection emits currentChanged inside this call, so the handler sees the flag
    // set.
    m_pageControl->setCurrentWidget(page);
    m_changingTabInCode = before;
}

bool MainWindow::PageControl1Changing()
{
    if (!m_global.session().run.Posting)
        return true;
    Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain,
                            QStringLiteral("Tab Change Not Allowed While Posting!"));
    return false;
}

// Applies the rules of the tab just entered. App Info and Sites need a company. Sites also needs
// an application and otherwise sends the user back to App Info. Submit verifies the run, and Site
// Builder is told it was entered.
void MainWindow::PageControl1Change()
{
    QWidget *chosen = m_pageControl->currentWidget();
    const auto askForCompany = [this] {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error,
                                QStringLiteral("You have not entered your company info. Please do so now!"));
        showPage(m_appInfoPage);
        m_appInfoTab->showCompanyPage();
        m_appInfoTab->NewCompanyBtnClick();
    };
    // The selector, not the list: an application whose company is no longer
    // listed leaves it empty too.
    const bool noCompanyShown = m_workspace.company.CONAME.isEmpty();
    if (chosen == m_appInfoPage) {
        if (noCompanyShown)
            askForCompany();
    } else if (chosen == m_sitesPage) {
        if (noCompanyShown) {
            askForCompany();
        } else if (m_workspace.application.name.isEmpty()) {
            Dialogs::ShowMessageBox(
                Dialogs::MessageKind::Error,
                QStringLiteral("You have not entered or selected an application yet. Please do so now!"));
            showPage(m_appInfoPage);
        } else if (!m_global.session().siteList.isEmpty()) {
            m_global.session().run.VerifyRun();
            m_sitesTab->focusList();
        }
    } else if (chosen == m_submitPage) {
        m_global.session().run.VerifyRun();
    } else if (chosen == m_siteBuilderPage) {
        m_siteBuilderTab->TabEntered();
    }
}

// The new settings store replaces the old one first, and only then does the move free the old
// credential store, so the old settings store is gone before the credentials it was built from.
void MainWindow::setCredentialStore(std::unique_ptr<CredentialStore> store)
{
    m_settingsStore = std::make_unique<SettingsStore>(m_global.tree().settingsFile(), *store);
    m_credentials = std::move(store);
}

void MainWindow::LoadSettings()
{
    Dialogs::Guarded([this] { m_settingsStore->LoadSettings(m_workspace.settings); });
    // The hint setting takes effect as soon as the settings are loaded.
    HintSwitch::setHintsShown(m_workspace.settings.ShowHints);
}

void MainWindow::SaveSettings()
{
    m_settingsStore->SaveSettings(m_workspace.settings);
}

void MainWindow::Mnu_SettingsClick()
{
    SettingsDialog form(m_workspace.settings, *m_settingsStore, this);
    form.exec();
}

void MainWindow::Mnu_ImportPadClick()
{
    PadFileActions::importPadFile(m_global, this);
}

void MainWindow::Mnu_ExportPadClick()
{
    PadFileActions::exportPadFile(m_global, this);
}

void MainWindow::exitpdClick()
{
    close();
}

void MainWindow::Help1Click()
{
    // A help file that is missing or cannot be opened is not reported.
    const QString helpFile = DataFiles::resolve(AppInfo::helpFile());
    if (DataFiles::exists(helpFile))
        Dialogs::OpenWebAddress(helpFile);
}

void MainWindow::SendoraHomePage1Click()
{
    Dialogs::OpenWebAddress(AppInfo::productHomePage());
}

void MainWindow::DelmoraHQHomePage1Click()
{
    Dialogs::OpenWebAddress(AppInfo::makerHomePage());
}

void MainWindow::About2Click()
{
    AboutDialog box(this);
    box.exec();
    // The engine checker opens only after the box has gone; it connects itself
    // to engineCheckerRequested.
    if (box.engineCheckRequested())
        emit engineCheckerRequested();
}

void MainWindow::SaveCurrentPage()
{
    // Does nothing while posting; the Save action is disabled then too.
    if (m_global.session().run.Posting)
        return;
    QWidget *page = m_pageControl->currentWidget();
    if (page == m_appInfoPage) {
        // On App Info, the inner page in front decides whether the company or the application is
        // saved. The Submit page has nothing to save.
        if (m_appInfoTab->pages()->currentWidget() == m_appInfoTab->companyPage())
            m_appInfoTab->SaveCompanyBtnClick();
        else
            m_appInfoTab->SaveAppBtnClick();
    } else if (page == m_sitesPage) {
        m_sitesTab->AppSiteChangeBtnClick();
    } else if (page == m_siteBuilderPage) {
        m_siteBuilderTab->EB_UpdateSiteBtnClick();
    }
}

void MainWindow::Mnu_ReportsClick()
{
    ReportsListDialog form(m_global.tree().reportsDirectory(), this);
    // An empty reports folder gives a message instead of an empty list.
    if (form.nothingFound()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain, QStringLiteral("No Reports Found"));
        return;
    }
    form.exec();
}

void MainWindow::ViewReportClick()
{
    // Goes through the View Reports action, so the Submit tab's button and the File menu item do
    // the same thing.
    m_viewReports->trigger();
}

void MainWindow::printClick()
{
    // The log printed is the run monitor's, not the report files.
    const QStringList &lines = m_global.session().runMonitor.log.lines();
    if (lines.isEmpty()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                                QStringLiteral("You do not have a log to print."));
        return;
    }
    QPrinter printer;
    if (!Dialogs::ShowPrintDialog(this, printer))
        return;
    // The log is printed in the font of the Submit tab's log view.
    if (!LogPrinter::printLines(printer, lines, m_submitTab->log()->font(), reportsFrm().printHeading()))
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error,
                                QStringLiteral("The printer could not be opened."));
}

ServiceAddresses MainWindow::serviceAddresses() const
{
    // The defaults are replaced only when reading the settings file completes and assigns its
    // result.
    ServiceAddresses addresses = ServiceAddresses::defaults();
    Dialogs::Guarded([&] { addresses = ServiceAddresses::read(m_global.tree().settingsFile()); });
    return addresses;
}

void MainWindow::bindServices()
{
    // Before a run's own checks: the Simtel password goes to both engines,
    // and is asked for when a Simtel row posts without one.
    m_global.session().run.addStartHook([this] { SimtelRunStart(); });
    m_siteBuilderTab->addEngineChangeHook([this] {
        // Without an engine library the change is not passed on.
        if (EngineLibrary *builder = m_global.engineLibrary())
            m_simtel->EngineChanged(builder->engine());
    });
    connect(m_siteBuilderTab, &SiteBuilderTab::contributeRequested, this, &MainWindow::ContributeBtnClick);
    connect(m_submitTab->ViewReport(), &QPushButton::clicked, this, &MainWindow::ViewReportClick);
    connect(m_submitTab->print(), &QPushButton::clicked, this, &MainWindow::printClick);
    m_submitTab->ViewReport()->setEnabled(true);
    m_submitTab->print()->setEnabled(true);
}

void MainWindow::SimtelRunStart()
{
    // The password dialog opens only when RunStarting returns true.
    if (!m_simtel->RunStarting())
        return;
    const ServiceAddresses addresses = serviceAddresses();
    SimtelPasswordDialog form(
        *m_simtel, m_workspace.settings, m_global.tree().settingsFile(), addresses.SIMTELMAILBOX,
        [this](const SimtelPassword::RequestMail &mail, const QString &smtpServer) {
            return ServiceMail::SendSimtelRequest(mail, smtpServer, m_workspace.settings, *m_settingsStore);
        },
        this);
    Dialogs::ExecDialog(form);
}

void MainWindow::ContributeBtnClick()
{
    EngineLibrary *builder = m_global.engineLibrary();
    // There is nothing to contribute without an engine that has a name.
    if (!builder || builder->engine().Name.isEmpty())
        return;
    // An unsaved engine is saved first. If that fails, nothing is contributed.
    if (!builder->EngineSaved() &&
        !Dialogs::GuardedWithWaitCursor([this] { m_global.engineEdits().saveSite(); }))
        return;
    const ServiceAddresses addresses = serviceAddresses();
    const EngineContribution contribution(m_global.tree());
    bool sent = false;
    {
        ContributeDialog form(
            contribution, builder->engine().Name, m_workspace.company, addresses.MAKERMAILBOX,
            m_simtel->password,
            [addresses](const EngineContribution::Mail &mail) {
                return ServiceMail::SendContribution(mail, addresses);
            },
            this);
        Dialogs::ExecDialog(form);
        sent = form.sent();
    }
    if (sent)
        m_siteBuilderTab->ContributeBtn()->hide();
}

void MainWindow::Mnu_UpdateDataFilesClick()
{
    DataFileUpdate update(m_global.tree());
    const ServiceAddresses addresses = serviceAddresses();
    update.setAddress(addresses.UPDATEURL);
    update.setUpdateKeys(addresses.UPDATEKEY);
    update.httpClient().setTimeOut(m_workspace.settings.HTTPTimeOut);
    update.setMaxBytes(m_workspace.settings.UPDATEMAXBYTES);
    QString portProblem;
    // A port problem and a password notice are both reported, and the update still goes ahead.
    const PasswordNotice notice = update.useProxyOf(m_workspace.settings, *m_settingsStore, &portProblem);
    if (!portProblem.isEmpty())
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, portProblem);
    if (notice)
        SettingsDialog::ReportPassword(notice);
    bool done = false;
    {
        DataUpdateDialog form(update, this);
        form.exec();
        done = form.updateDone();
    }
    // A dialog closed without an update changes nothing.
    if (!done)
        return;
    if (m_global.session().run.Posting) {
        // A run reads the engines as it goes: they are not changed under it.
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                                QStringLiteral("You must now restart Sendora!"));
        // The flag makes FormCloseQuery let this close through without its questions.
        setCloseForRestart(true);
        close();
        return;
    }
    ReloadEngines();
    Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                            QStringLiteral("The new site engines are loaded: there is no need to restart "
                                           "Sendora."));
}

void MainWindow::ReloadEngines()
{
    // The update may have replaced the Simtel engines: the password goes back
    // into them, as the close for a restart did.
    Dialogs::Guarded([this] { m_simtel->WriteToFiles(); });
    Dialogs::GuardedWithWaitCursor([this] { m_global.ReloadEngines(); });
    // The run is verified again and both site views are redrawn against the engines just loaded.
    m_global.session().run.VerifyRun();
    m_siteBuilderTab->ShowSiteList();
    m_sitesTab->ShowSiteEntry();
}

void MainWindow::BHSIDBtnClick()
{
    const CompanyProfile &company = m_workspace.company;
    if (company.CONAME.isEmpty()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error,
                                QStringLiteral("You first need to define a company name!"));
        return;
    }
    // A company that already has an ID is shown it, with no new lookup.
    if (!company.BHSID.isEmpty()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                                QStringLiteral("Your BHS ID# is: ") + company.BHSID);
        return;
    }
    const ServiceAddresses addresses = serviceAddresses();
    BhsLookup lookup(addresses.BHSURL);
    // The lookup's HTTP client takes the proxy and password from the settings, as a run does, and
    // any password notice is shown before the dialog opens.
    if (const PasswordNotice notice =
            FormPoster::ConfigureClient(lookup.httpClient(), m_workspace.settings, *m_settingsStore))
        SettingsDialog::ReportPassword(notice);
    BhsDialog form(m_workspace, lookup, this);
    form.exec();
}
