#include "AppContext.h"

#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/Workspace.h"
#include "engines/EngineLibrary.h"
#include "platform/DataFiles.h"
#include "platform/FlagStore.h"
#include "platform/TextFiles.h"
#include "reports/ReportImages.h"

#include <QDir>

AppContext::AppContext(Workspace &workspace, FlagStore &flags, const QString &dataRoot)
    : m_workspace(workspace), m_flags(flags),
      m_dataRoot(QDir::cleanPath(QDir(dataRoot).absolutePath()) + QLatin1Char('/'))
{
    // A loaded application gets its site list built; a saved one when its list has no row.
    SiteList &siteList = m_workspace.siteList;
    QObject::connect(&m_workspace, &Workspace::siteListBuildRequested, &m_siteListFollower,
                     [this, &siteList] { siteList.BuildSiteList(*this); });
    QObject::connect(&m_workspace, &Workspace::siteListBuildIfEmptyRequested, &m_siteListFollower,
                     [this, &siteList] {
                         if (siteList.isEmpty())
                             siteList.BuildSiteList(*this);
                     });
    // No site is selected yet: its translations are empty until one is.
    for (const FieldTranslations::Key &key : FieldTranslations::keys())
        (m_fieldTranslations.*key.field).clear();
}

AppContext::~AppContext() = default;

QString AppContext::settingsFile() const
{
    return m_dataRoot + QStringLiteral("settings.dat");
}

void AppContext::CreateDataDirectories()
{
    struct Entry
    {
        QString *path;
        QString relative;
    };
    const Entry entries[] = {
        {&m_dataDirectory, QStringLiteral("data")},
        {&m_companiesDirectory, QStringLiteral("companies")},
        {&m_categoriesDirectory, QStringLiteral("cat")},
        {&m_sitesDirectory, QStringLiteral("sites")},
        {&m_updatesDirectory, QStringLiteral("sites/updates")},
        {&m_filesDirectory, QStringLiteral("files")},
        {&m_reportsDirectory, QStringLiteral("reports")},
        {&m_imagesDirectory, QStringLiteral("images")},
    };
    // A root made here is private; one that exists may be the program's own
    // folder or one the user named, and keeps its permissions.
    DataFiles::makeFolder(m_dataRoot);
    for (const Entry &e : entries) {
        *e.path = m_dataRoot + e.relative + QLatin1Char('/');
        // A directory that cannot be created is not reported: a later read
        // finds nothing there and a later write fails with its own message.
        // The tree's own folders are private, also those an older version
        // made readable by others.
        if (DataFiles::makeFolder(*e.path) == 0)
            DataFiles::makePrivate(*e.path);
    }
    ReportImages::install(m_imagesDirectory);
}

QStringList AppContext::dataDirectories() const
{
    return {m_dataDirectory,    m_companiesDirectory, m_categoriesDirectory, m_sitesDirectory,
            m_updatesDirectory, m_filesDirectory,     m_reportsDirectory,    m_imagesDirectory};
}

bool AppContext::StartUp()
{
    CreateDataDirectories();
    m_engineLibrary = std::make_unique<EngineLibrary>(*this);

    // The company list and the first company.
    CompanyStore companies(*this);
    if (companies.LoadCompanyList() && !m_workspace.companyList.isEmpty())
        companies.LoadCompany(m_workspace.companyList.first());

    if (!m_flags.flag(QString::fromLatin1(Convert210))) {
        ConvertApplicationLists();
        m_flags.setFlag(QString::fromLatin1(Convert210), true);
    }

    // The first application. The engine lists are not read yet, so the site
    // list this load asks for stays empty and no site list file is written.
    LoadApplicationList();
    if (!m_workspace.applicationList.isEmpty())
        ApplicationStore(*this).LoadApplication(m_workspace.applicationList.first());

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
        m_workspace.siteList.BuildSiteList(*this);
}

void AppContext::ConvertApplicationLists()
{
    if (m_workspace.companyList.isEmpty())
        return;
    QStringList merged;
    for (const QString &company : std::as_const(m_workspace.companyList)) {
        const QString listFile = m_dataDirectory + company + QStringLiteral(" Apps.dat");
        if (!DataFiles::exists(listFile))
            continue;
        const QStringList lines = TextFiles::readList(listFile);
        for (const QString &line : lines) {
            if (!merged.contains(line, Qt::CaseInsensitive))
                merged.append(line);
        }
        DataFiles::remove(listFile);
    }
    if (!merged.isEmpty())
        TextFiles::writeList(m_dataDirectory + QStringLiteral("Applications.dat"), merged);
}

bool AppContext::LoadApplicationList()
{
    const QString listFile = m_dataDirectory + QStringLiteral("Applications.dat");
    if (!DataFiles::exists(listFile))
        return false;
    m_workspace.applicationList = TextFiles::readList(listFile);
    emit m_workspace.applicationListChanged();
    return true;
}

void AppContext::SaveApplicationList()
{
    TextFiles::writeList(m_dataDirectory + QStringLiteral("Applications.dat"), m_workspace.applicationList);
}
