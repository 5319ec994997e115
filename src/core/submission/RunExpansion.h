#pragma once

#include "engines/EngineBuilder.h"

#include <QString>

#include <exception>
#include <optional>

/// The expansion of a template in run mode as the transports use it: nothing
/// when it fails (ScriptError) or raises an error.
inline std::optional<QString> expandForRun(TEngBuild &engines, const QString &text)
{
    try {
        QString result = engines.ExpandScript(text, ExpandMode::Run);
        if (!engines.ScriptError())
            return result;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}
