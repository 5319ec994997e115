#pragma once

#include "platform/FlagStore.h"
#include "store/Workspace.h"

#include <QStringList>

#include <memory>

class AppContext;
class ApplicationStore;
class DataTree;
class EngineLibrary;
class SubmissionSession;
struct CommandContext;

/// The program's core as a command sees it: the workspace and the user's
/// flags, and the data tree, engine library and submission session of the
/// context on the chosen data root.
class CoreSession
{
public:
    explicit CoreSession(const QString &dataRoot);
    ~CoreSession();

    /// Runs the start-up steps; on failure (also a file of the tree that
    /// cannot be read) writes the reason and "Unable to initialize Sendora!"
    /// as the command's errors and returns false.
    bool start(CommandContext &c);

    /// The listed application that `option` names (see listedName), or empty
    /// after the command's error "OPTION: no application named NAME".
    QString listedApplication(CommandContext &c, const QString &option);
    /// The same for a site of the all-sites list.
    QString listedSite(CommandContext &c, const QString &option);

    /// What a transport command starts from: loads the application that
    /// `appOption` names as the window does (which builds and saves its site
    /// list) and selects the engine of the site `siteOption` names. The row of
    /// the site's entry in the site list, or -1 after the command's error.
    int loadSiteEntry(CommandContext &c, const QString &appOption, const QString &siteOption);

    DataTree &tree();
    /// Null until start.
    EngineLibrary *engineLibrary() const;
    SubmissionSession &session();
    ApplicationStore applications();
    /// The data tree's folders, made as start-up makes them.
    void createDataDirectories();

    Workspace workspace;
    SettingsFlagStore flags;

private:
    std::unique_ptr<AppContext> m_context;
};

/// The listed name for `wanted`: the exact one, else the last one equal to it
/// without regard to letter case (as the window picks the application used
/// last, and as file names in the data tree ignore letter case); empty when
/// none is listed.
QString listedName(const QStringList &list, const QString &wanted);
