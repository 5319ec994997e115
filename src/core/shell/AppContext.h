#pragma once

#include "engines/FieldTranslations.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class FlagStore;
class EngineLibrary;
class Workspace;

/// The one global context: knows where the data tree is, creates it, owns the
/// engine builder and the current engine's field translations, and runs the
/// loading steps of start-up in their fixed order.
class AppContext
{
public:
    AppContext(Workspace &workspace, FlagStore &flags, const QString &dataRoot);
    ~AppContext();

    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    /// The start-up steps; false when start-up must fail.
    bool StartUp();
    /// After the engine files changed on disk (a data file update): the
    /// engine lists and the current engine are read again and the current
    /// application's site list is built from them (unsaved changes of either
    /// are dropped, as a restart would).
    void ReloadEngines();
    /// Sets the eight directory paths and creates each missing directory; puts
    /// the report pictures into `images` when they are missing.
    void CreateDataDirectories();
    /// The eight directories as CreateDataDirectories set them, in the order
    /// it creates them (a parent before its child).
    QStringList dataDirectories() const;
    /// Merges the old per-company application lists into "Applications.dat" once.
    void ConvertApplicationLists();
    /// Replaces the application list by "Applications.dat"; false when the file is missing.
    bool LoadApplicationList();
    /// Writes the application list to "Applications.dat", also when empty.
    void SaveApplicationList();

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

    FieldTranslations &fieldTranslations() { return m_fieldTranslations; }
    const FieldTranslations &fieldTranslations() const { return m_fieldTranslations; }

    EngineLibrary *engineLibrary() const { return m_engineLibrary.get(); }
    Workspace &workspace() const { return m_workspace; }
    FlagStore &flags() const { return m_flags; }

    static constexpr const char *Convert210 = "Convert210";

private:
    Workspace &m_workspace;
    FlagStore &m_flags;
    QString m_dataRoot;
    QString m_dataDirectory;
    QString m_companiesDirectory;
    QString m_categoriesDirectory;
    QString m_sitesDirectory;
    QString m_updatesDirectory;
    QString m_filesDirectory;
    QString m_reportsDirectory;
    QString m_imagesDirectory;
    FieldTranslations m_fieldTranslations;
    std::unique_ptr<EngineLibrary> m_engineLibrary;
    // Holds the connections by which the site list follows the application
    // loads and saves; they end with the context.
    QObject m_siteListFollower;
};
