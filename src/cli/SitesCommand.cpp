/*
 * Implements sites: it starts a session and prints every name of the engine library's all-sites
 * list, in the order allSites returns, each passed through VisibleText::of, one a line.
 */
#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineLibrary.h"
#include "platform/VisibleText.h"

#include <QTextStream>

namespace {

int sites(CommandContext &c)
{
    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    for (const QString &name : core.engineLibrary()->allSites())
        c.out << VisibleText::of(name) << '\n';
    return ExitOk;
}

const Command::Registration registration{{
    QStringLiteral("sites"),
    QStringLiteral("Print the all-sites list, one name a line"),
    {},
    QStringLiteral("Prints the all-sites list: the maker's sites (\"Sites.dat\") and the user's own "
                   "(\"User_Sites.dat\"), sorted, one name a line."),
    {},
    sites,
}};

} // namespace
