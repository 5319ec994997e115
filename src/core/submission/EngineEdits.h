#pragma once

#include "shell/CloseQuery.h"

#include <QString>

#include <functional>

class AppContext;
struct SiteEngine;

/// The engine changes after which every application's site list must follow
/// the engines: each does its engine builder step and then builds the current
/// application's site list again (discarding its unsaved changes), so a new
/// engine gets a row, a deleted one loses it and a saved one shows its new
/// switches. The Site Builder's buttons, the close query and the run's save
/// offer call these instead of the bare engine builder steps.
namespace EngineEdits {

/// "New Site": AddSite with the typed name; when it was added, the engine is
/// cleared, marked unsaved and saved at once (so it has its settings file),
/// and the site list is built. False when AddSite refused the name.
bool AddSite(AppContext &global, const QString &name);

/// "Save Site" (and the save that closing and a run offer): SaveSite, the site
/// list built again, EngineSaved set. Nothing without a selected site.
void SaveSite(AppContext &global);

/// Before "Save Site": the question to ask when the engine uploads by FTP and
/// its remote path is not empty and does not end in "/". An upload goes to the
/// remote path followed directly by the file name, so such a path puts the
/// file beside the folder it names ("/incoming" gives "/incomingtool.zip").
/// Empty when there is nothing to ask.
QString RemotePathQuestion(const SiteEngine &engine);

/// "Delete Site" after the user's Yes: DeleteSite (which selects the first
/// site left), then the site list built again. Nothing without a selected site.
void DeleteSite(AppContext &global);

/// Before the user's choice puts another engine in place of the current one
/// (another site in the selector, "View in Site Builder", New Site): while
/// the engine has unsaved changes, asks "Would you like to save Added/Changed
/// Engine Info?"; Yes saves as Save Site does, No drops the changes. True
/// when the other engine may come; false after Cancel or a save that failed
/// (its error is the caller's `attempt` to show).
bool OfferSave(AppContext &global, const std::function<CloseQuery::Reply(const QString &question)> &ask,
               const std::function<bool(const std::function<void()> &save)> &attempt);

} // namespace EngineEdits
