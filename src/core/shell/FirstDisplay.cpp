/*
 * Holds the two decisions of the window's first display: which application to open with, and
 * clearing the changed marks after the first load.
 */
#include "FirstDisplay.h"

#include "engines/EngineLibrary.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

namespace FirstDisplay {

int applicationToSelect(const QStringList &applications, const QString &lastAppLoaded)
{
    if (applications.isEmpty())
        return -1;
    if (!lastAppLoaded.isEmpty()) {
        // The search runs from the end, so among case-insensitive duplicates the last one wins:
        // {"a","B","b"} with "b" gives 2.
        for (qsizetype i = applications.size() - 1; i >= 0; --i) {
            if (applications.at(i).compare(lastAppLoaded, Qt::CaseInsensitive) == 0)
                return int(i);
        }
    }
    return 0;
}

void MarkUnchanged(AppContext &global)
{
    Workspace &workspace = global.workspace();
    workspace.companyChanged = false;
    workspace.applicationChanged = false;
    // Before StartUp there is no library, and the engine mark is left alone.
    if (EngineLibrary *builder = global.engineLibrary())
        builder->setEngineSaved(true);
}

} // namespace FirstDisplay
