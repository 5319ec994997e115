#pragma once

#include "shell/FieldBinder.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/ProfileNames.h"

#include <QWidget>

#include <functional>

class ApplicationDescriptionPage;
class ApplicationGeneralPage;
class ApplicationLocationsPage;
class CompanyPage;
class EmptyStateLabel;
class QPushButton;
class QTabWidget;
class AppContext;
class Workspace;

/// The "App Info" tab: the application profile on the pages "General",
/// "Locations" and "Description", the company profile on "Company
/// Information". Every control edits the workspace's current application or
/// company in place on each change, so every consumer reads the values as
/// shown; the stores do the loading, saving and list work.
class AppInfoTab : public QWidget
{
    Q_OBJECT

public:
    explicit AppInfoTab(AppContext &global, QWidget *parent = nullptr);

    /// The page control with the four pages.
    QTabWidget *pages() const { return m_pages; }
    QWidget *generalPage() const;
    QWidget *locationsPage() const;
    QWidget *descriptionPage() const;
    QWidget *companyPage() const;
    /// What to do next while there is no company or no application yet.
    EmptyStateLabel *emptyState() const { return m_emptyState; }
    /// Brings the "Company Information" page to the front.
    void showCompanyPage();
    /// "BHS ID#" on the company page (the main window handles it).
    QPushButton *BHSIDBtn() const;

    // Handlers, named after their controls.
    /// The company selector: loads the chosen company.
    void compnameChange(int index);
    /// The application selector: loads the chosen application.
    void AppNameChange(int index);
    void SaveAppBtnClick();
    void NewAppBtnClick();
    void DeleteAppBtnClick();
    void SaveCompanyBtnClick();
    /// "New Company"; also started by the main window when no company exists.
    void NewCompanyBtnClick();
    void DeleteCompanyBtnClick();
    /// Leaving the day, month or year field shows the long release date.
    void yearExit();

private:
    /// The new-company / new-application dialog loop around `create`.
    void askForNewName(const QString &caption, const QString &duplicateLine1, const QString &duplicateLine2,
                       const QString &refusedLine1,
                       const std::function<ProfileNames::NewNameResult(const QString &)> &create);

    void refreshCompanyList();
    void refreshCompany();
    void refreshApplicationList();
    void refreshApplication();
    void showLongDate();
    void showEmptyState();

    AppContext &m_global;
    Workspace &m_workspace;
    CompanyStore m_companies;
    ApplicationStore m_applications;
    FieldBinder<ApplicationProfile> m_applicationFields;
    FieldBinder<CompanyProfile> m_companyFields;

    EmptyStateLabel *m_emptyState = nullptr;
    QTabWidget *m_pages = nullptr;
    ApplicationGeneralPage *m_generalPage = nullptr;
    ApplicationLocationsPage *m_locationsPage = nullptr;
    ApplicationDescriptionPage *m_descriptionPage = nullptr;
    CompanyPage *m_companyPage = nullptr;
};
