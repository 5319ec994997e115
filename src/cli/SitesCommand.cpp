#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineBuilder.h"

#include <QTextStream>

namespace {

int sites(CommandContext &c)
{
    if (!c.arguments.isEmpty()) {
        c.err << "sendora-cli sites: unexpected argument " << c.arguments.first() << '\n'
              << "Usage: sendora-cli [--data-root DIR] sites\n";
        return ExitUsage;
    }
    CoreSession core(c.dataRoot);
    if (!core.start(c.err))
        return ExitFailure;
    for (const QString &name : core.global.engineBuilder()->allSites())
        c.out << name << '\n';
    return ExitOk;
}

const Command::Registration registration{
    {QStringLiteral("sites"),
     QStringLiteral("sites  Print the all-sites list (the maker's and the user's sites), one name a line"),
     sites}};

} // namespace
