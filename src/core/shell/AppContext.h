#pragma once

#include "engines/FieldTranslations.h"
#include "store/DataTree.h"

#include <QObject>
#include <QString>

#include <memory>

class ApplicationStore;
class CompanyStore;
class EngineEdits;
class EngineLibrary;
class FlagStore;
class SubmissionSession;
class Workspace;

/// What the program's start-up owns and ties together: the data tree, the
/// engine library with the current engine's field translations, and the
/// submission session of the current application over the workspace's
/// records. It runs the loading steps of start-up in their fixed order and
/// keeps the site list following the application loads and saves. The
/// window, the command line and their tests hold one; everything below it
/// takes only the objects it needs.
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
    /// Creates the data tree's folders and puts the report pictures into
    /// `images` when they are missing.
    void CreateDataDirectories();

    DataTree &tree() { return m_tree; }
    const DataTree &tree() const { return m_tree; }
    Workspace &workspace() const { return m_workspace; }
    FlagStore &flags() const { return m_flags; }
    SubmissionSession &session() const { return *m_session; }
    FieldTranslations &fieldTranslations() { return m_fieldTranslations; }
    const FieldTranslations &fieldTranslations() const { return m_fieldTranslations; }
    /// The engine library; null until StartUp.
    EngineLibrary *engineLibrary() const { return m_engineLibrary.get(); }

    /// The stores of the workspace's records in this data tree.
    ApplicationStore applications();
    CompanyStore companies();
    /// The engine changes the site list follows (after StartUp).
    EngineEdits engineEdits();

    static constexpr const char *Convert210 = "Convert210";

private:
    void buildSiteList();

    Workspace &m_workspace;
    FlagStore &m_flags;
    DataTree m_tree;
    FieldTranslations m_fieldTranslations;
    std::unique_ptr<EngineLibrary> m_engineLibrary;
    std::unique_ptr<SubmissionSession> m_session;
    // Holds the connections by which the site list follows the application
    // loads and saves; they end with the context.
    QObject m_siteListFollower;
};
