#include "FirstDisplay.h"

#include "engines/EngineLibrary.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"

namespace FirstDisplay {

int applicationToSelect(const QStringList &applications, const QString &lastAppLoaded)
{
    if (applications.isEmpty())
        return -1;
    if (!lastAppLoaded.isEmpty()) {
        for (qsizetype i = applications.size() - 1; i >= 0; --i) {
            if (applications.at(i).compare(lastAppLoaded, Qt::CaseInsensitive) == 0)
                return int(i);
        }
    }
    return 0;
}

void MarkUnchanged(TGWide &global)
{
    Workspace &workspace = global.workspace();
    workspace.companyChanged = false;
    workspace.applicationChanged = false;
    if (EngineLibrary *builder = global.engineBuilder())
        builder->setEngineSaved(true);
}

} // namespace FirstDisplay
