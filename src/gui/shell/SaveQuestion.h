#pragma once

#include "shell/CloseQuery.h"

#include <QString>

/// "Would you like to save %s?" asked in a message box with Yes, No and
/// Cancel, as the close and the Site Builder's change of engine ask it.
namespace SaveQuestion {

CloseQuery::Reply Ask(const QString &question);

} // namespace SaveQuestion
