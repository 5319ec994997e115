#include "Command.h"

#include "platform/FileError.h"
#include "store/DataRoot.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

void printUsage(QTextStream &s)
{
    s << "Usage: sendora-cli [--data-root DIR] COMMAND [ARGS]\n\n"
         "The data root defaults to SENDORA_DATA_ROOT, a portable data tree beside the\n"
         "program, or ~/.local/share/Sendora.\n\nCommands:\n";
    auto commands = Command::all();
    std::sort(commands.begin(), commands.end(), [](const Command &a, const Command &b) { return a.name < b.name; });
    for (const Command &c : commands)
        s << "  " << c.synopsis << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sendora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Delmora"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    QString dataRootArg;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help")) {
            printUsage(out);
            return ExitOk;
        }
        if (option == QLatin1String("--data-root")) {
            if (args.isEmpty()) {
                err << "sendora-cli: --data-root needs a directory\n";
                return ExitUsage;
            }
            dataRootArg = args.takeFirst();
        } else if (option.startsWith(QLatin1String("--data-root="))) {
            dataRootArg = option.mid(12);
        } else {
            err << "sendora-cli: unknown option " << option << '\n';
            printUsage(err);
            return ExitUsage;
        }
    }
    if (args.isEmpty()) {
        err << "sendora-cli: no command given\n";
        printUsage(err);
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    const auto &commands = Command::all();
    const auto it = std::find_if(commands.begin(), commands.end(), [&](const Command &c) { return c.name == name; });
    if (it == commands.end()) {
        err << "sendora-cli: unknown command " << name << '\n';
        printUsage(err);
        return ExitUsage;
    }
    CommandContext context{DataRoot::locate(dataRootArg, QCoreApplication::applicationDirPath()), args, out, err};
    try {
        return it->run(context);
    } catch (const FileError &e) {
        err << e.message() << '\n';
        return ExitFailure;
    }
}
