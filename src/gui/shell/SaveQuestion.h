#pragma once

#include "shell/CloseQuery.h"

#include <QString>

/// "Would you like to save %s?" asked in a message box with Yes, No and
/// Cancel, as the close and the Site Builder's change of engine ask it.
namespace SaveQuestion {

CloseQuery::Reply Ask(const QString &question);

/// The save questions asked this way, each save run by the general error
/// handler: as the window closes, and before it loads other records in place
/// of changed ones. `saveSettings` is left for the close to set.
CloseQuery::Handlers handlers();

} // namespace SaveQuestion
