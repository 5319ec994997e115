#pragma once

#include "engines/EngineLibrary.h"
#include "shell/FieldBinder.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class EmptyStateLabel;
class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTabWidget;
class SiteBuilderPage;
class AppContext;
class VariableListWindow;

/// The "Site Builder" tab: the editor of site engines. Every control holds one
/// field of the current engine (`SiteEngine`, kept by the engine builder) and
/// writes each change into it at once, so the engine is what the controls show
/// at any moment, saved or not. The engine builder and the engine edits decide
/// what is read, written and listed; this asks the user's questions, applies
/// the enabling and zip rules to the controls and keeps `EngineSaved`.
class SiteBuilderTab : public QWidget
{
    Q_OBJECT

public:
    explicit SiteBuilderTab(AppContext &global, QWidget *parent = nullptr);
    ~SiteBuilderTab() override;

    /// Fills the selector from the all-sites list and shows the current
    /// engine (after the start-up has read the lists).
    void ShowSiteList();
    /// The tab was entered: with entries in the selector and none selected,
    /// the first is selected.
    void TabEntered();
    /// Before the user's choice replaces the current engine: offers to save
    /// unsaved edits ("Would you like to save Added/Changed Engine Info?").
    /// False when the current engine must stay (Cancel, a failed save).
    bool EngineLeaveQuery();

    /// Steps run first by every change of the engine (`EngineInfoChanged`),
    /// also once after each selection, in the order added.
    void addEngineChangeHook(std::function<void()> hook);
    /// Wires the File menu's default-script items to the default-script editor.
    void connectDefaultScriptMenu(QAction *ftp, QAction *newEmail, QAction *updateEmail);

    // Handlers, named after their controls.
    void EB_SiteNameComboChange(int index);
    void EB_ReactFromCheckBox();
    void EngineInfoChanged();
    void EB_UseZipFileChkClick();
    void EB_IncludeInZipChkClick();
    void EB_AddNewSiteBtnClick();
    void EB_UpdateSiteBtnClick();
    void EB_DeleteSiteBtnClick();
    void EB_MatchUpFieldsClick();
    void Eb_ScriptDefaultBtnClick(EngineLibrary::DefaultScript script);
    void ScriptCheckClick(EngineLibrary::Script script);
    void Mnu_DefaultScriptClick(EngineLibrary::DefaultScript script);
    void Mnu_ScriptClick();
    /// Opens the engine checker (the about box's "&D").
    void GoMassChangeClick();

    QComboBox *EB_SiteNameCombo() const { return m_siteNameCombo; }
    /// What to do next while there is no site engine yet.
    EmptyStateLabel *emptyState() const { return m_emptyState; }
    QTabWidget *pages() const { return m_pages; }
    QPushButton *ContributeBtn() const { return m_contributeBtn; }
    QGroupBox *byteFormatGroup() const { return m_byteFormat; }
    QMenu *byteFormatMenu() const { return m_byteFormatMenu; }
    /// The one Variable List window.
    VariableListWindow *varsFrm() const;
    /// The controls whose context menu offers the Variable List.
    const QList<QWidget *> &variableFields() const { return m_variableFields; }

signals:
    /// "Contribute!" or the Byte Format menu's "Contribute Site To Delmora HQ":
    /// the engine contribution is to start.
    void contributeRequested();

private:
    EngineLibrary &engines();
    SiteEngine &engine() { return engines().engine(); }
    void engineChanged(EngineLibrary::EngineChange change);
    void showEngine();
    void showAddedText();
    void runEngineChangeHooks();
    bool editable() const;

    void addPage(SiteBuilderPage *page, const QString &title);
    QWidget *createTopRow();
    QWidget *createByteFormat();
    void offerVariableList(QWidget *field);

    AppContext &m_global;
    bool m_attached = false;
    // Every control holds a field of the current engine.
    FieldBinder<SiteEngine> m_binder;
    QList<std::function<void()>> m_engineChangeHooks;

    QList<SiteBuilderPage *> m_sitePages;
    QList<QWidget *> m_variableFields;
    // The all-sites list as the selector shows it.
    QStringList m_listed;

    EmptyStateLabel *m_emptyState = nullptr;
    QComboBox *m_siteNameCombo = nullptr;
    QTabWidget *m_pages = nullptr;
    QGroupBox *m_byteFormat = nullptr;
    QMenu *m_byteFormatMenu = nullptr;
    QMenu *m_variableMenu = nullptr;
    QAction *m_variableListAction = nullptr;
    // The editing entries of the field whose menu was asked for last.
    QPointer<QMenu> m_editMenu;
    QPushButton *m_updateSiteBtn = nullptr;
    QPushButton *m_deleteSiteBtn = nullptr;
    QPushButton *m_addNewSiteBtn = nullptr;
    QPushButton *m_contributeBtn = nullptr;
    QPointer<VariableListWindow> m_varsFrm;
};
