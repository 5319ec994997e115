#include "Command.h"

#include "platform/FlagStore.h"
#include "store/ApplicationStore.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"
#include "submission/SiteList.h"

#include <QTextStream>

namespace {

const char *const Usage = "Usage: sendora-cli [--data-root DIR] sitelist --app NAME\n";

/// The listed name for `wanted`: the exact one, else the last equal to it
/// without regard to letter case (as the window picks the last application).
QString listedName(const QStringList &list, const QString &wanted)
{
    if (list.contains(wanted))
        return wanted;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return list.at(i);
    }
    return {};
}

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

    Workspace workspace;
    SettingsFlagStore flags;
    TGWide global(workspace, flags, c.dataRoot);
    if (!global.StartUp()) {
        c.err << "Unable to initialize Sendora!\n";
        return ExitFailure;
    }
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
