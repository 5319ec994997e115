#pragma once

#include "WindowServices.h"

#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>

class CredentialStore;
class SettingsStore;
class SimtelPassword;
class QAction;
class QMenu;
class QTabWidget;
class RunActions;
class AppInfoTab;
class ReportWriter;
class SiteBuilderTab;
class SitesTab;
class SubmitPage;
class ServiceActions;
class SetupDialog;
class AppContext;
class Workspace;

/// The main window: four tabs and the main menu. It reaches the data of the
/// program through the workspace and the global context given at creation;
/// the pages of the tabs are filled by the windows of each subsystem.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    /// The window on the services the start-up built.
    MainWindow(Workspace &workspace, AppContext &global, WindowServices services, QWidget *parent = nullptr);
    /// The window on the desktop's services (ProgramStart::windowServices).
    MainWindow(Workspace &workspace, AppContext &global, QWidget *parent = nullptr);
    ~MainWindow() override;

    Workspace &workspace() const { return m_workspace; }
    AppContext &global() const { return m_global; }
    /// The report writer of submission runs, kept as long as the window.
    ReportWriter &reportsFrm() const { return *m_reports; }
    /// The Simtel upload password, read at the first display and written back
    /// into both Simtel engines at the close.
    SimtelPassword &simtelPassword() const { return *m_simtel; }

    /// The tabs and their pages; each page has a QVBoxLayout to put a widget in.
    QTabWidget *PageControl1() const { return m_pageControl; }
    QWidget *appInfoPage() const { return m_appInfoPage; }
    /// The App Info tab's content: the application and company pages.
    AppInfoTab *appInfoTab() const { return m_appInfoTab; }
    QWidget *sitesPage() const { return m_sitesPage; }
    /// The Sites tab's content: the site list with its editor and buttons.
    SitesTab *sitesTab() const { return m_sitesTab; }
    QWidget *submitPage() const { return m_submitPage; }
    /// The Submit tab's content: the run log, the FTP transcript and the status lines.
    SubmitPage *submitTab() const { return m_submitTab; }
    /// The mail setup dialog, long-lived like the window.
    SetupDialog *setupDlg() const { return m_setupDlg; }
    QWidget *siteBuilderPage() const { return m_siteBuilderPage; }
    /// The Site Builder tab's content: the engine editor.
    SiteBuilderTab *siteBuilderTab() const { return m_siteBuilderTab; }

    /// The menu items, for the subsystems that wire them (they start disabled
    /// where their feature is not there yet).
    QAction *settingsAction() const { return m_settings; }
    QAction *viewReportsAction() const { return m_viewReports; }
    QAction *importPadAction() const { return m_importPad; }
    QAction *exportPadAction() const { return m_exportPad; }
    QAction *updateDataFilesAction() const { return m_updateDataFiles; }
    QAction *defaultFtpScriptAction() const { return m_defaultFtpScript; }
    QMenu *defaultEmailScriptsMenu() const { return m_defaultEmailScripts; }
    QAction *newEmailScriptAction() const { return m_newEmailScript; }
    QAction *updateEmailScriptAction() const { return m_updateEmailScript; }
    QAction *exitAction() const { return m_exit; }
    QAction *helpAction() const { return m_help; }
    QAction *sendoraHomePageAction() const { return m_sendoraHomePage; }
    QAction *delmoraHomePageAction() const { return m_delmoraHomePage; }
    QAction *aboutAction() const { return m_about; }
    /// Tools > "Engine Checker…": the engine checker, as the about box's "&D" opens it.
    QAction *engineCheckerAction() const { return m_engineChecker; }
    /// Ctrl+S: saves what the current page edits (SaveCurrentPage).
    QAction *saveAction() const { return m_save; }

    /// First display (`FormShow`): loads the settings and the application used
    /// last (which selects its company and builds its site list), opens on the
    /// "App Info" tab with its "Company Information" page, marks everything
    /// unchanged, refreshes the tally and runs the first-display hooks.
    void FormShow();
    /// Steps another feature adds to the first display, run in the order added.
    void addFirstDisplayHook(std::function<void()> hook);

    /// The save questions of closing (`FormCloseQuery`); true when the window may close.
    bool FormCloseQuery();
    /// After the close was allowed: runs the close hooks.
    void FormClose();
    /// Steps another feature adds to the close, run in the order added.
    void addCloseHook(std::function<void()> hook);
    /// Set by the data file update just before it closes the program: the
    /// window then closes at once, without questions and without saving.
    void setCloseForRestart(bool on) { m_closeForRestart = on; }
    bool closeForRestart() const { return m_closeForRestart; }

    /// Program settings: read into the workspace when the window is first
    /// shown (hints switched by them), without the key ring; the last
    /// application written at close (SaveSettings throws FileError when the
    /// file cannot be written), without the key ring either.
    void LoadSettings();
    void SaveSettings();
    /// Where the proxy password is kept: the desktop's key ring unless another
    /// store is given (tests).
    CredentialStore &credentialStore() const { return *m_credentials; }
    void setCredentialStore(std::unique_ptr<CredentialStore> store);
    /// The settings store of this run: it reads the proxy password from the
    /// credential store when first needed (the Settings dialog, a request
    /// through a proxy with a user name) and tells a trouble with it once.
    SettingsStore &settingsStore() const { return *m_settingsStore; }

    // The submission run of the Submit page.

    /// "Save/Submit", "Skip" and "Cancel" of the Submit page.
    RunActions &runActions() const { return *m_run; }
    /// While a run posts: the File and Help menus and the page's buttons
    /// other than "Skip" and "Cancel" are disabled; Unlock puts them back.
    void LockRunControls();
    void UnlockRunControls();

    // Menu handlers.
    void Mnu_SettingsClick();
    void Mnu_ImportPadClick();
    void Mnu_ExportPadClick();
    void exitpdClick();
    void Help1Click();
    void SendoraHomePage1Click();
    void DelmoraHQHomePage1Click();
    void About2Click();
    /// Ctrl+S: the company or the application on the "App Info" tab (as its
    /// page in front shows), the site list on "Sites", the engine on "Site
    /// Builder"; nothing on "Submit", which edits nothing.
    void SaveCurrentPage();
    /// After a data file update: the engine lists, the Site Builder's engine
    /// and the current application's site list are read again from the new
    /// files (the Simtel password goes back into its engines first).
    void ReloadEngines();
    /// File > "&View Reports": the report browser, unless there is no report.
    void Mnu_ReportsClick();
    /// The Submit page's "View Reports": the same as the menu item.
    void ViewReportClick();
    /// The Submit page's "Print Log": prints the run log on a printer the user picks.
    void printClick();
    /// The service handlers (data file update, BHS, Simtel, contribution).
    ServiceActions *serviceActions() const { return m_services; }

    /// The smallest client area, the design's: the tabs fill at least this.
    static constexpr int ClientWidth = 596;
    static constexpr int ClientHeight = 407;

    /// Shows a tab page from the program's own code: the rules for the user's
    /// change of tabs (PageControl1Change) do not run.
    void showPage(QWidget *page);
    /// Before the user's change of tabs: refused while a run is posting.
    bool PageControl1Changing();
    /// After the user's change of tabs: the rules for the tab chosen.
    void PageControl1Change();

    /// The key of the window's size and position in the user's configuration.
    static inline const QString PlacementKey = QStringLiteral("MainFrm");
    /// Keeps the window's size and position for the next start (done at the close).
    void savePlacement();
    /// The first show puts the window where the last run left it (centred the
    /// first time, at the design's size).
    void setVisible(bool visible) override;

signals:
    /// The about box was closed with its "&D" button: the engine checker should open.
    void engineCheckerRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *addPage(const QString &objectName, const QString &caption);
    void createMenus();
    void bindServices();

    Workspace &m_workspace;
    AppContext &m_global;
    std::unique_ptr<CredentialStore> m_credentials;
    std::unique_ptr<SettingsStore> m_settingsStore;
    std::unique_ptr<ReportWriter> m_reports;
    std::unique_ptr<RunActions> m_run;
    std::unique_ptr<SimtelPassword> m_simtel;
    bool m_placed = false;
    bool m_shown = false;
    bool m_closeForRestart = false;
    QList<std::function<void()>> m_firstDisplayHooks;
    QList<std::function<void()>> m_closeHooks;

    QTabWidget *m_pageControl;
    QWidget *m_appInfoPage = nullptr;
    AppInfoTab *m_appInfoTab = nullptr;
    SitesTab *m_sitesTab = nullptr;
    // The tab shown before the current one, to go back to when a change is refused.
    int m_shownTab = 0;
    bool m_changingTabInCode = false;
    QWidget *m_sitesPage = nullptr;
    QWidget *m_submitPage = nullptr;
    SubmitPage *m_submitTab = nullptr;
    SetupDialog *m_setupDlg = nullptr;
    QWidget *m_siteBuilderPage = nullptr;
    SiteBuilderTab *m_siteBuilderTab = nullptr;
    ServiceActions *m_services = nullptr;

    QMenu *m_fileMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QAction *m_engineChecker = nullptr;
    QAction *m_save = nullptr;
    bool m_viewReportsEnabled = false;
    QAction *m_settings = nullptr;
    QAction *m_viewReports = nullptr;
    QAction *m_importPad = nullptr;
    QAction *m_exportPad = nullptr;
    QAction *m_updateDataFiles = nullptr;
    QAction *m_defaultFtpScript = nullptr;
    QMenu *m_defaultEmailScripts = nullptr;
    QAction *m_newEmailScript = nullptr;
    QAction *m_updateEmailScript = nullptr;
    QAction *m_exit = nullptr;
    QAction *m_help = nullptr;
    QAction *m_sendoraHomePage = nullptr;
    QAction *m_delmoraHomePage = nullptr;
    QAction *m_about = nullptr;
};
