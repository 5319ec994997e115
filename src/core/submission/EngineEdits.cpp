#include "EngineEdits.h"

#include "engines/EngineBuilder.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"

namespace EngineEdits {

bool AddSite(TGWide &global, const QString &name)
{
    TEngBuild &builder = *global.engineBuilder();
    if (!builder.AddSite(name))
        return false;
    builder.ClearEngine();
    builder.setEngineSaved(false);
    builder.SaveSite();
    global.workspace().siteList.BuildSiteList(global);
    return true;
}

void SaveSite(TGWide &global)
{
    TEngBuild &builder = *global.engineBuilder();
    if (builder.engine().Name.isEmpty())
        return;
    builder.SaveSite();
    global.workspace().siteList.BuildSiteList(global);
    builder.setEngineSaved(true);
}

void DeleteSite(TGWide &global)
{
    TEngBuild &builder = *global.engineBuilder();
    if (builder.engine().Name.isEmpty())
        return;
    builder.DeleteSite();
    global.workspace().siteList.BuildSiteList(global);
}

} // namespace EngineEdits
