#include "CloseQuery.h"

#include "engines/EngineLibrary.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "submission/EngineEdits.h"

const QString CloseQuery::CompanySubject = QStringLiteral("Changed Company Info");
const QString CloseQuery::SiteListSubject = QStringLiteral("Site Engine Info");
const QString CloseQuery::EngineSubject = QStringLiteral("Added/Changed Engine Info");

QString CloseQuery::question(const QString &subject)
{
    return QStringLiteral("Would you like to save %1?").arg(subject);
}

namespace {

// Asks about one record; false when the action is refused (Cancel, or a save that failed).
bool offer(const CloseQuery::Handlers &handlers, bool changed, const QString &subject,
           const std::function<void()> &save)
{
    if (!changed)
        return true;
    switch (handlers.ask(CloseQuery::question(subject))) {
    case CloseQuery::Reply::Yes:
        return handlers.attempt(save);
    case CloseQuery::Reply::No:
        return true;
    case CloseQuery::Reply::Cancel:
        break;
    }
    return false;
}

} // namespace

bool CloseQuery::SaveChangedRecords(AppContext &global, const Handlers &handlers)
{
    Workspace &workspace = global.workspace();
    return offer(handlers, workspace.companyChanged, CompanySubject,
                 [&global] { CompanyStore(global).SaveCompany(); }) &&
           offer(handlers, workspace.applicationChanged, workspace.application.name,
                 [&global] { ApplicationStore(global).SaveApplicationProfile(); }) &&
           offer(handlers, workspace.siteList.changed(), SiteListSubject, [&global, &workspace] {
               workspace.siteList.SaveSiteList(global, workspace.application.name);
           });
}

bool CloseQuery::Run(AppContext &global, const Handlers &handlers)
{
    if (!SaveChangedRecords(global, handlers))
        return false;

    EngineLibrary *builder = global.engineLibrary();
    const bool engineDone = offer(handlers, builder && !builder->EngineSaved(), EngineSubject,
                                  [&global] { EngineEdits::SaveSite(global); });

    // The last application is written also when the engine question was refused.
    handlers.attempt(handlers.saveSettings);
    return engineDone;
}
