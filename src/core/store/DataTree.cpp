#include "DataTree.h"

#include "platform/DataFiles.h"

#include <QDir>

DataTree::DataTree(const QString &dataRoot)
    : m_dataRoot(QDir::cleanPath(QDir(dataRoot).absolutePath()) + QLatin1Char('/'))
{
}

QString DataTree::settingsFile() const
{
    return m_dataRoot + QStringLiteral("settings.dat");
}

QString DataTree::applicationListFile() const
{
    return m_dataDirectory + QStringLiteral("Applications.dat");
}

QString DataTree::siteListFile(const QString &applicationName) const
{
    return m_dataDirectory + applicationName + QStringLiteral("_SITES.dat");
}

void DataTree::createDirectories()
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
}

QStringList DataTree::directories() const
{
    return {m_dataDirectory,    m_companiesDirectory, m_categoriesDirectory, m_sitesDirectory,
            m_updatesDirectory, m_filesDirectory,     m_reportsDirectory,    m_imagesDirectory};
}
