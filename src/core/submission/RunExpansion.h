#pragma once

#include <QString>

#include <optional>

class EngineLibrary;

/// The expansion of a template in run mode, as every transport of a run does
/// it; nothing when the expansion fails (ScriptError) or raises an error.
std::optional<QString> expandForRun(EngineLibrary &engines, const QString &text);
