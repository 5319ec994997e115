#pragma once

#include <QString>

class DataTree;
class EngineLibrary;
class Questions;
class SiteList;
struct SiteEngine;

/// The engine changes after which every application's site list must follow
/// the engines: each does its engine library step and then builds the current
/// application's site list again (discarding its unsaved changes), so a new
/// engine gets a row, a deleted one loses it and a saved one shows its new
/// switches. The Site Builder's buttons, the close query and the run's save
/// offer call these instead of the bare engine library steps.
class EngineEdits
{
public:
    EngineEdits(EngineLibrary &engines, SiteList &siteList, const DataTree &tree);

    /// "New Site": AddSite with the typed name; when it was added, the engine
    /// is cleared, marked unsaved and saved at once (so it has its settings
    /// file), and the site list is built. False when AddSite refused the name.
    bool addSite(const QString &name);

    /// "Save Site" (and the save that closing and a run offer): SaveSite, the
    /// site list built again, EngineSaved set. Nothing without a selected site.
    void saveSite();

    /// "Delete Site" after the user's Yes: DeleteSite (which selects the first
    /// site left), then the site list built again. Nothing without a selected site.
    void deleteSite();

    /// Before the user's choice puts another engine in place of the current
    /// one (another site in the selector, "View in Site Builder", New Site):
    /// while the engine has unsaved changes, asks "Would you like to save
    /// Added/Changed Engine Info?"; Yes saves as Save Site does, No drops the
    /// changes. True when the other engine may come; false after Cancel or a
    /// save that failed (its error shown through `questions`).
    bool offerSave(Questions &questions);

    /// Before "Save Site": the question to ask when the engine uploads by FTP
    /// and its remote path is not empty and does not end in "/". An upload goes
    /// to the remote path followed directly by the file name, so such a path
    /// puts the file beside the folder it names ("/incoming" gives
    /// "/incomingtool.zip"). Empty when there is nothing to ask.
    static QString remotePathQuestion(const SiteEngine &engine);

private:
    void buildSiteList();

    EngineLibrary &m_engines;
    SiteList &m_siteList;
    const DataTree &m_tree;
};
