#include "Command.h"

#include "platform/FlagStore.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"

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
    Workspace workspace;
    SettingsFlagStore flags;
    TGWide global(workspace, flags, c.dataRoot);
    if (!global.StartUp()) {
        c.err << "Unable to initialize Sendora!\n";
        return ExitFailure;
    }
    c.out << QDir::toNativeSeparators(QDir::cleanPath(c.dataRoot)) << '\n';
    return ExitOk;
}

const Command::Registration registration{
    {QStringLiteral("init"), QStringLiteral("init  Create the data tree and run the start-up steps; prints the data root"),
     init}};

} // namespace
