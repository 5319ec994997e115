#include "Command.h"
#include "CoreSession.h"

#include "store/ApplicationStore.h"
#include "submission/SiteList.h"

#include <QTextStream>

namespace {

const char *const Usage = "Usage: sendora-cli [--data-root DIR] sitelist --app NAME\n";

int sitelist(CommandContext &c)
{
    QString app;
    QStringList args = c.arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--app") && !args.isEmpty()) {
            app = args.takeFirst();
        } else if (option.startsWith(QLatin1String("--app="))) {
            app = option.mid(6);
        } else {
            c.err << "sendora-cli sitelist: unexpected argument " << option << '\n' << Usage;
            return ExitUsage;
        }
    }
    if (app.isEmpty()) {
        c.err << "sendora-cli sitelist: --app NAME is required\n" << Usage;
        return ExitUsage;
    }

    CoreSession core(c.dataRoot);
    if (!core.start(c.err))
        return ExitFailure;
    Workspace &workspace = core.workspace;
    TGWide &global = core.global;
    const QString name = listedName(workspace.applicationList, app);
    if (name.isEmpty()) {
        c.err << "sendora-cli sitelist: no application named " << app << '\n';
        return ExitFailure;
    }
    // Loaded as the window loads it, which builds the site list and saves its file.
    ApplicationStore(global).LoadApplication(name);

    for (const SiteListEntry &entry : workspace.siteList.entries()) {
        QStringList fields;
        for (const SiteListEntry::Column &column : SiteListEntry::columns())
            fields.append(entry.*column.field);
        c.out << fields.join(QLatin1Char('\t')) << '\n';
    }
    return ExitOk;
}

const Command::Registration registration{
    {QStringLiteral("sitelist"),
     QStringLiteral(
         "sitelist --app NAME  Load an application, build and save its site list, print its entries"),
     sitelist}};

} // namespace
