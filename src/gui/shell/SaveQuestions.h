#pragma once

#include "shell/CloseQuery.h"

/// The save questions ("Would you like to save %s?") asked in message boxes
/// with Yes, No and Cancel, each save run by the general error handler: as the
/// window closes, and before it loads other records in place of changed ones.
/// `saveSettings` is left for the close to set.
CloseQuery::Handlers saveQuestionHandlers();
