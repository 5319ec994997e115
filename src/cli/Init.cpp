#include "Command.h"
#include "CoreSession.h"

#include <QDir>
#include <QTextStream>

namespace {

int init(CommandContext &c)
{
    if (!c.arguments.isEmpty()) {
        c.err << "sendora-cli init: unexpected argument " << c.arguments.first() << '\n'
              << "Usage: sendora-cli [--data-root DIR] init\n";
        return ExitUsage;
    }
    CoreSession core(c.dataRoot);
    if (!core.start(c.err))
        return ExitFailure;
    c.out << QDir::toNativeSeparators(QDir::cleanPath(c.dataRoot)) << '\n';
    return ExitOk;
}

const Command::Registration registration{
    {QStringLiteral("init"), QStringLiteral("init  Create the data tree and run the start-up steps; prints the data root"),
     init}};

} // namespace
