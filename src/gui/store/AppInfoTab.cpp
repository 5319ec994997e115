#include "AppInfoTab.h"

#include "ApplicationDescriptionPage.h"
#include "ApplicationGeneralPage.h"
#include "ApplicationLocationsPage.h"
#include "CompanyPage.h"
#include "shell/Dialogs.h"
#include "shell/EmptyStateLabel.h"

#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

using NewName = ProfileNames::NewNameResult;

AppInfoTab::AppInfoTab(AppContext &global, QWidget *parent)
    : QWidget(parent), m_global(global), m_workspace(global.workspace()), m_companies(global.companies()),
      m_applications(global.applications()),
      m_applicationFields(this, [this]() -> ApplicationProfile & { return m_workspace.application; }),
      m_companyFields(this, [this]() -> CompanyProfile & { return m_workspace.company; })
{
    m_applicationFields.setTextWriter([this](QString ApplicationProfile::*field, const QString &value) {
        m_applications.setField(field, value);
    });
    m_companyFields.setTextWriter(
        [this](QString CompanyProfile::*field, const QString &value) { m_companies.setField(field, value); });
    setObjectName(QStringLiteral("AppInfoTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_emptyState = new EmptyStateLabel(this);
    layout->addWidget(m_emptyState);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl2"));
    m_pages->setUsesScrollButtons(false);
    layout->addWidget(m_pages);

    m_generalPage = new ApplicationGeneralPage(*this, m_applicationFields);
    m_locationsPage = new ApplicationLocationsPage(*this, m_applicationFields);
    m_descriptionPage = new ApplicationDescriptionPage(*this, m_applicationFields);
    m_companyPage = new CompanyPage(*this, m_applicationFields, m_companyFields);
    m_pages->addTab(m_generalPage, QStringLiteral("General"));
    m_pages->addTab(m_locationsPage, QStringLiteral("Locations"));
    m_pages->addTab(m_descriptionPage, QStringLiteral("Description"));
    m_pages->addTab(m_companyPage, QStringLiteral("Company Information"));
    m_pages->setCurrentWidget(m_companyPage);

    connect(&m_workspace, &Workspace::companyListChanged, this, &AppInfoTab::refreshCompanyList);
    connect(&m_workspace, &Workspace::companyReloaded, this, &AppInfoTab::refreshCompany);
    connect(&m_workspace, &Workspace::applicationListChanged, this, &AppInfoTab::refreshApplicationList);
    connect(&m_workspace, &Workspace::applicationReloaded, this, &AppInfoTab::refreshApplication);
    refreshCompanyList();
    refreshCompany();
    refreshApplicationList();
    refreshApplication();
}

QWidget *AppInfoTab::generalPage() const
{
    return m_generalPage;
}

QWidget *AppInfoTab::locationsPage() const
{
    return m_locationsPage;
}

QWidget *AppInfoTab::descriptionPage() const
{
    return m_descriptionPage;
}

QWidget *AppInfoTab::companyPage() const
{
    return m_companyPage;
}

QPushButton *AppInfoTab::BHSIDBtn() const
{
    return m_companyPage->BHSIDBtn();
}

void AppInfoTab::showCompanyPage()
{
    m_pages->setCurrentWidget(m_companyPage);
}

// --- Showing the workspace

void AppInfoTab::refreshCompanyList()
{
    const QSignalBlocker blocker(m_companyPage->selector());
    m_companyPage->selector()->clear();
    m_companyPage->selector()->addItems(m_workspace.companyList);
    refreshCompany();
    showEmptyState();
}

void AppInfoTab::refreshCompany()
{
    {
        QComboBox *selector = m_companyPage->selector();
        const QSignalBlocker blocker(selector);
        const QString &name = m_workspace.company.CONAME;
        selector->setCurrentIndex(name.isEmpty() ? -1 : int(m_workspace.companyList.indexOf(name)));
    }
    m_companyFields.fill(m_workspace.company);
}

void AppInfoTab::refreshApplicationList()
{
    const QSignalBlocker blocker(m_generalPage->selector());
    m_generalPage->selector()->clear();
    m_generalPage->selector()->addItems(m_workspace.applicationList);
    refreshApplication();
    showEmptyState();
}

void AppInfoTab::showEmptyState()
{
    m_emptyState->showLine(
        EmptyState::line(EmptyState::Page::AppInfo, m_workspace, m_global.engineLibrary()));
}

void AppInfoTab::refreshApplication()
{
    const ApplicationProfile &app = m_workspace.application;
    {
        QComboBox *selector = m_generalPage->selector();
        const QSignalBlocker blocker(selector);
        selector->setCurrentIndex(app.name.isEmpty() ? -1
                                                     : int(m_workspace.applicationList.indexOf(app.name)));
    }
    m_applicationFields.fill(app);
    showLongDate();
    m_descriptionPage->showShortDescriptionLeft();
}

void AppInfoTab::showLongDate()
{
    m_generalPage->showLongDate(ApplicationStore::longdatep(m_workspace.application));
}

// --- Handlers

void AppInfoTab::compnameChange(int index)
{
    const QString name = index < 0 ? QString() : m_companyPage->selector()->itemText(index);
    if (!Dialogs::GuardedWithWaitCursor([&] { m_companies.LoadCompany(name); }))
        refreshCompany();
}

void AppInfoTab::AppNameChange(int index)
{
    const QString name = index < 0 ? QString() : m_generalPage->selector()->itemText(index);
    if (!Dialogs::GuardedWithWaitCursor([&] { m_applications.LoadApplication(name); }))
        refreshApplication();
}

void AppInfoTab::askForNewName(const QString &caption, const QString &duplicateLine1,
                               const QString &duplicateLine2, const QString &refusedLine1,
                               const std::function<NewName(const QString &)> &create)
{
    // The name dialog comes back after a refusal until the user gives a name
    // that can be added, gives none or cancels.
    for (;;) {
        const Dialogs::NameEntry entry = Dialogs::ShowNameEntry(caption);
        if (!entry.confirmed || entry.name.isEmpty())
            return;
        NewName result;
        if (!Dialogs::GuardedWithWaitCursor([&] { result = create(entry.name); }))
            return;
        switch (result.kind) {
        case NewName::Duplicate:
            Dialogs::ShowErrorDialog(duplicateLine1, duplicateLine2);
            continue;
        case NewName::Refused:
            Dialogs::ShowErrorDialog(refusedLine1, result.problem);
            continue;
        case NewName::Created:
        case NewName::Empty:
            return;
        }
    }
}

void AppInfoTab::SaveAppBtnClick()
{
    Dialogs::GuardedWithWaitCursor([this] { m_applications.SaveApplication(); });
}

void AppInfoTab::NewAppBtnClick()
{
    askForNewName(QStringLiteral("New Application Name"), QStringLiteral("APP NAME DUPLICATE"),
                  QStringLiteral("The App name you entered is already on the list!"),
                  QStringLiteral("APP NAME NOT ALLOWED"),
                  [this](const QString &name) { return m_applications.NewApplication(name); });
}

void AppInfoTab::DeleteAppBtnClick()
{
    if (m_workspace.application.name.isEmpty())
        return;
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation,
                                QStringLiteral("Delete This Application?"),
                                Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    Dialogs::GuardedWithWaitCursor([this] { m_applications.DeleteApplication(); });
}

void AppInfoTab::SaveCompanyBtnClick()
{
    if (m_workspace.company.CONAME.isEmpty())
        return;
    Dialogs::GuardedWithWaitCursor([this] { m_companies.SaveCompany(); });
}

void AppInfoTab::NewCompanyBtnClick()
{
    askForNewName(QStringLiteral("New Company Name"), QStringLiteral("COMPANY NAME DUPLICATE"),
                  QStringLiteral("The company name you entered is already on the list!"),
                  QStringLiteral("COMPANY NAME NOT ALLOWED"),
                  [this](const QString &name) { return m_companies.NewCompany(name); });
}

void AppInfoTab::DeleteCompanyBtnClick()
{
    if (m_workspace.company.CONAME.isEmpty())
        return;
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, QStringLiteral("Delete This Company?"),
                                Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    Dialogs::GuardedWithWaitCursor([this] { m_companies.DeleteCompany(); });
}

void AppInfoTab::yearExit()
{
    showLongDate();
}
