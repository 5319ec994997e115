/*
 * Expands a template in run mode, giving nothing when the library reports a script error or the
 * expansion throws.
 */
#include "RunExpansion.h"

#include "engines/EngineLibrary.h"

#include <exception>

std::optional<QString> expandForRun(EngineLibrary &engines, const QString &text)
{
    try {
        QString result = engines.ExpandScript(text, ExpandMode::Run);
        if (!engines.ScriptError())
            return result;
    } catch (const std::exception &) {
    }
    return std::nullopt;
}
