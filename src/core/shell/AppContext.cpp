#include "AppContext.h"

#include "engines/EngineLibrary.h"
#include "platform/DataFiles.h"
#include "platform/FlagStore.h"
#include "reports/ReportImages.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/Workspace.h"
#include "submission/EngineEdits.h"
#include "submission/SubmissionSession.h"

AppContext::AppContext(Workspace &workspace, FlagStore &flags, const QString &dataRoot)
    : m_workspace(workspace), m_flags(flags), m_tree(dataRoot),
      m_session(std::make_unique<SubmissionSession>(workspace.application))
{
    // A loaded application gets its site list built; a saved one when its list has no row.
    QObject::connect(&m_workspace, &Workspace::siteListBuildRequested, &m_siteListFollower,
                     [this] { buildSiteList(); });
    QObject::connect(&m_workspace, &Workspace::siteListBuildIfEmptyRequested, &m_siteListFollower, [this] {
        if (m_session->siteList.isEmpty())
            buildSiteList();
    });
    // No site is selected yet: its translations are empty until one is.
    for (const FieldTranslations::Key &key : FieldTranslations::keys())
        (m_fieldTranslations.*key.field).clear();
}

AppContext::~AppContext() = default;

void AppContext::buildSiteList()
{
    m_session->siteList.BuildSiteList(m_tree, m_engineLibrary.get());
}

ApplicationStore AppContext::applications()
{
    return ApplicationStore(m_tree, m_workspace);
}

CompanyStore AppContext::companies()
{
    return CompanyStore(m_tree, m_workspace);
}

EngineEdits AppContext::engineEdits()
{
    return EngineEdits(*m_engineLibrary, m_session->siteList, m_tree);
}

void AppContext::CreateDataDirectories()
{
    m_tree.createDirectories();
    ReportImages::install(m_tree.imagesDirectory());
}

bool AppContext::StartUp()
{
    CreateDataDirectories();
    m_engineLibrary = std::make_unique<EngineLibrary>(m_tree, m_workspace.company, m_workspace.application,
                                                      m_fieldTranslations);

    // The company list and the first company.
    CompanyStore companies(m_tree, m_workspace);
    if (companies.LoadCompanyList() && !m_workspace.companyList.isEmpty())
        companies.LoadCompany(m_workspace.companyList.first());

    ApplicationStore applications(m_tree, m_workspace);
    if (!m_flags.flag(QString::fromLatin1(Convert210))) {
        applications.ConvertApplicationLists();
        m_flags.setFlag(QString::fromLatin1(Convert210), true);
    }

    // The first application. The engine lists are not read yet, so the site
    // list this load asks for stays empty and no site list file is written.
    applications.LoadApplicationList();
    if (!m_workspace.applicationList.isEmpty())
        applications.LoadApplication(m_workspace.applicationList.first());

    m_engineLibrary->LoadSiteLists();
    m_engineLibrary->LoadCategories();
    m_engineLibrary->LoadEngineSettings();
    return true;
}

void AppContext::ReloadEngines()
{
    DataFiles::invalidateCache();
    m_engineLibrary->ReloadSites();
    if (!m_workspace.application.name.isEmpty())
        buildSiteList();
}
