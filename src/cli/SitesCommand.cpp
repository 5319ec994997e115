#include "Command.h"

#include "engines/EngineBuilder.h"
#include "platform/FlagStore.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"

#include <QTextStream>

namespace {

int sites(CommandContext &c)
{
    if (!c.arguments.isEmpty()) {
        c.err << "sendora-cli sites: unexpected argument " << c.arguments.first() << '\n'
              << "Usage: sendora-cli [--data-root DIR] sites\n";
        return ExitUsage;
    }
    Workspace workspace;
    SettingsFlagStore flags;
    TGWide global(workspace, flags, c.dataRoot);
    if (!global.StartUp()) {
        c.err << "Unable to initialize Sendora!\n";
        return ExitFailure;
    }
    for (const QString &name : global.engineBuilder()->allSites())
        c.out << name << '\n';
    return ExitOk;
}

const Command::Registration registration{
    {QStringLiteral("sites"),
     QStringLiteral("sites  Print the all-sites list (the maker's and the user's sites), one name a line"),
     sites}};

} // namespace
