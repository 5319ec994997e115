#include "CloseQuery.h"

#include "engines/EngineBuilder.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"
#include "submission/EngineEdits.h"

const QString CloseQuery::CompanySubject = QStringLiteral("Changed Company Info");
const QString CloseQuery::SiteListSubject = QStringLiteral("Site Engine Info");
const QString CloseQuery::EngineSubject = QStringLiteral("Added/Changed Engine Info");

QString CloseQuery::question(const QString &subject)
{
    return QStringLiteral("Would you like to save %1?").arg(subject);
}

bool CloseQuery::Run(TGWide &global, const Handlers &handlers)
{
    Workspace &workspace = global.workspace();
    TEngBuild *builder = global.engineBuilder();

    // Asks about one record; false when the close is refused (Cancel, or a save that failed).
    const auto offer = [&handlers](bool changed, const QString &subject, const std::function<void()> &save) {
        if (!changed)
            return true;
        switch (handlers.ask(question(subject))) {
        case Reply::Yes:
            return handlers.attempt(save);
        case Reply::No:
            return true;
        case Reply::Cancel:
            break;
        }
        return false;
    };

    const bool recordsDone =
        offer(workspace.companyChanged, CompanySubject, [&global] { CompanyStore(global).SaveCompany(); }) &&
        offer(workspace.applicationChanged, workspace.application.name,
              [&global] { ApplicationStore(global).SaveApplicationProfile(); }) &&
        offer(workspace.siteList.changed(), SiteListSubject,
              [&global, &workspace] { workspace.siteList.SaveSiteList(global, workspace.application.name); });
    if (!recordsDone)
        return false;

    const bool engineDone = offer(builder && !builder->EngineSaved(), EngineSubject,
                                  [&global] { EngineEdits::SaveSite(global); });

    // The last application is written also when the engine question was refused.
    handlers.attempt(handlers.saveSettings);
    return engineDone;
}
