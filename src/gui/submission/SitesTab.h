#pragma once

#include "health/HealthProbes.h"
#include "health/SiteHealthCheck.h"
#include "submission/SiteList.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class EmptyStateLabel;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class SiteListModel;
class AppContext;
class SiteEntryGroup;
class SiteHealthDialog;
class Workspace;

/// The "Sites" tab: the current application's site list (`SiteGrid`) with its
/// counters, the entry editor below it, the buttons and the pop-up menu. The
/// site list core decides everything; the handlers ask the user's questions
/// and call it.
class SitesTab : public QWidget
{
    Q_OBJECT

public:
    explicit SitesTab(AppContext &global, QWidget *parent = nullptr);

    QTableView *SiteGrid() const { return m_SiteGrid; }
    /// The selected entry's row, or -1.
    int selectedRow() const;
    /// Selects a row, focuses the list and scrolls the row into view.
    void selectRow(int row);

    /// Shows or hides the grid lines as the settings in memory say, and sets
    /// the check box to match (when the window is first shown).
    void applyGridLines();
    /// The list takes the focus when it has entries (the tab was chosen).
    void focusList();

    // Handlers, named after their controls.
    void ShowSiteEntry();
    void SiteGridChange();
    void SiteGridUpBtnClick();
    void SiteGridDownBtnClick();
    void GridAllBtnsClick(SiteList::AllEntries action);
    void SiteGridPopupMenuPopup();
    void SG_PopUp_ToPostClick();
    void SG_PopUp_AsPostClick();
    void SG_PopUp_ChangePostDateClick();
    void SG_PopUp_GoToSiteBuilderClick();
    void SG_PopUp_GoToURLClick();
    void AppSiteChangeBtnClick();
    void AppSiteGoUrlBtnClick();
    void UseGridLinesChkClick();
    /// "Check Sites Online..." (the button: the sites marked to post, or every
    /// site when none is; the pop-up menu: the selected rows) opens the
    /// "Site Health" window and starts its check.
    void CheckSitesBtnClick();
    void SG_PopUp_CheckSitesClick();
    /// The rows selected in the list, in list order.
    QList<int> selectedRows() const;
    /// The last Site Health window opened, while it is open.
    SiteHealthDialog *siteHealthForm() const;
    /// The last health results of each site, kept while the program runs;
    /// the list's row tooltips show their mark.
    SiteHealthRecord &siteHealth() { return m_siteHealth; }

    QMenu *SiteGridPopupMenu() const { return m_SiteGridPopupMenu; }

    /// Asked before "View in Site Builder" replaces the engine open there;
    /// false keeps it (and the Sites tab).
    void setEngineLeaveQuery(std::function<bool()> query) { m_engineLeaveQuery = std::move(query); }
    /// How the health check reaches the network (the main window gives the
    /// settings with the proxy password; the settings in memory without one).
    void setProbeSettings(std::function<ProbeSettings()> provider) { m_probeSettings = std::move(provider); }

    /// What to do next while there is no company, application or engine yet.
    EmptyStateLabel *emptyState() const { return m_emptyState; }
    /// Shows the line for what is missing now (or hides it).
    void showEmptyState();

signals:
    /// "View in Site Builder": the Site Builder tab is to be shown.
    void siteBuilderRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createCounters();
    QWidget *createButtons();
    void createPopupMenu();

    void siteListRebuilt();
    void showTally();
    void step(bool up);
    void openSiteHealth(const QStringList &sites);
    void fitColumns();

    AppContext &m_global;
    Workspace &m_workspace;
    SiteList &m_siteList;
    SiteListModel *m_model = nullptr;

    // The columns that take the room of a wider window.
    static constexpr int SiteColumn = 0;
    static constexpr int Category1Column = 3;
    static constexpr int Category2Column = 4;
    EmptyStateLabel *m_emptyState = nullptr;
    QLabel *m_SiteGridCountLbl = nullptr;
    QLabel *m_TotalToPostLbl = nullptr;
    QCheckBox *m_UseGridLinesChk = nullptr;
    QTableView *m_SiteGrid = nullptr;

    SiteEntryGroup *m_editor = nullptr;

    QMenu *m_SiteGridPopupMenu = nullptr;
    QAction *m_SG_PopUp_ToPost = nullptr;
    QAction *m_SG_PopUp_AsPost = nullptr;
    QAction *m_SG_PopUp_ChangePostDate = nullptr;
    QAction *m_SG_PopUp_GoToSiteBuilder = nullptr;
    std::function<bool()> m_engineLeaveQuery;
    QAction *m_SG_PopUp_GoToURL = nullptr;
    QAction *m_SG_PopUp_CheckSites = nullptr;
    std::function<ProbeSettings()> m_probeSettings;
    QPointer<SiteHealthDialog> m_healthForm;
    SiteHealthRecord m_siteHealth;
};
