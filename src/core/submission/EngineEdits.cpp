#include "EngineEdits.h"

#include "engines/EngineLibrary.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

namespace EngineEdits {

bool AddSite(AppContext &global, const QString &name)
{
    EngineLibrary &builder = *global.engineLibrary();
    if (!builder.AddSite(name))
        return false;
    builder.ClearEngine();
    builder.setEngineSaved(false);
    builder.SaveSite();
    global.workspace().siteList.BuildSiteList(global);
    return true;
}

void SaveSite(AppContext &global)
{
    EngineLibrary &builder = *global.engineLibrary();
    if (builder.engine().Name.isEmpty())
        return;
    builder.SaveSite();
    global.workspace().siteList.BuildSiteList(global);
    builder.setEngineSaved(true);
}

QString RemotePathQuestion(const SiteEngine &engine)
{
    const QString &path = engine.REMOTE_PATH;
    if (!engine.USE_FTP_UPLOAD || path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return {};
    return QStringLiteral("The remote path \"%1\" does not end in \"/\": an upload is stored as \"%1\" "
                          "followed directly by the file name (\"%1file.zip\"), not inside a folder "
                          "of that name.\n\nAdd \"/\" to the end of the remote path?")
        .arg(path);
}

void DeleteSite(AppContext &global)
{
    EngineLibrary &builder = *global.engineLibrary();
    if (builder.engine().Name.isEmpty())
        return;
    builder.DeleteSite();
    global.workspace().siteList.BuildSiteList(global);
}

bool OfferSave(AppContext &global, const std::function<CloseQuery::Reply(const QString &question)> &ask,
               const std::function<bool(const std::function<void()> &save)> &attempt)
{
    const EngineLibrary *builder = global.engineLibrary();
    if (!builder || builder->EngineSaved() || builder->engine().Name.isEmpty())
        return true;
    switch (ask(CloseQuery::question(CloseQuery::EngineSubject))) {
    case CloseQuery::Reply::Yes:
        return attempt([&global] { SaveSite(global); });
    case CloseQuery::Reply::No:
        return true;
    case CloseQuery::Reply::Cancel:
        break;
    }
    return false;
}

} // namespace EngineEdits
