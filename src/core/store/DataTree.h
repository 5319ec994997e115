#pragma once

#include <QString>
#include <QStringList>

/// Where the program's data lives: the data root and its eight folders, and
/// the paths of the files every layer shares. Creates the folders; reads and
/// writes nothing else.
class DataTree
{
public:
    explicit DataTree(const QString &dataRoot);

    /// Sets the eight directory paths and creates each missing directory,
    /// private to the user.
    void createDirectories();
    /// The eight directories as createDirectories set them, in the order
    /// it creates them (a parent before its child).
    QStringList directories() const;

    const QString &dataRoot() const { return m_dataRoot; }
    const QString &dataDirectory() const { return m_dataDirectory; }
    const QString &companiesDirectory() const { return m_companiesDirectory; }
    const QString &categoriesDirectory() const { return m_categoriesDirectory; }
    const QString &sitesDirectory() const { return m_sitesDirectory; }
    const QString &updatesDirectory() const { return m_updatesDirectory; }
    const QString &filesDirectory() const { return m_filesDirectory; }
    const QString &reportsDirectory() const { return m_reportsDirectory; }
    const QString &imagesDirectory() const { return m_imagesDirectory; }

    /// "settings.dat" in the data root.
    QString settingsFile() const;
    /// "Applications.dat", the application list.
    QString applicationListFile() const;
    /// The site list of an application: its name followed by "_SITES.dat".
    QString siteListFile(const QString &applicationName) const;

private:
    QString m_dataRoot;
    QString m_dataDirectory;
    QString m_companiesDirectory;
    QString m_categoriesDirectory;
    QString m_sitesDirectory;
    QString m_updatesDirectory;
    QString m_filesDirectory;
    QString m_reportsDirectory;
    QString m_imagesDirectory;
};
