/*
 * Entry point of the command-line tool. It parses the program's own options, answers --help and
 * --version, and finds the named command among the registered ones. It then builds the
 * CommandContext with the located data root, parses the command's options and operands, and runs
 * the command. Usage problems exit with ExitUsage through programUsageError or context.usageError.
 * A FileError escaping a command becomes a failure through context.fail.
 */
#include "Command.h"

#include "platform/FileError.h"
#include "store/DataRoot.h"

#include <QCoreApplication>
#include <QTextStream>

#include <algorithm>

namespace {

const char *const Usage = "Usage: sendora-cli [--data-root DIR] COMMAND [ARGS]\n"
                          "       sendora-cli [--data-root DIR] COMMAND --help\n"
                          "       sendora-cli --help | --version\n";

const QString DataRootOption = QStringLiteral("--data-root");
const QString VersionOption = QStringLiteral("--version");

// The program-level options. Only these are accepted before the command name, and programHelp
// lists them after -h/--help.
std::vector<Option> programOptions()
{
    // In the order and words of the desktop program's help.
    return {
        {VersionOption,
         {},
         QStringLiteral("Displays version information."),
         Option::EmptyRefused,
         QStringLiteral("-v")},
        {DataRootOption, QStringLiteral("DIR"),
         QStringLiteral("Keep the data tree in DIR (default: SENDORA_DATA_ROOT, a portable data tree beside "
                        "the program, or ~/.local/share/Sendora).")}};
}

// Builds the top-level help from the usage, the option rows and one row per command. The commands
// are sorted by name in a copy, so the registry's own order is left untouched.
QString programHelp()
{
    std::vector<std::pair<QString, QString>> options{
        {QStringLiteral("-h, --help"), QStringLiteral("Displays help on commandline options.")}};
    for (const Option &option : programOptions())
        options.emplace_back(option.label(), option.description);

    auto commands = Command::all();
    std::sort(commands.begin(), commands.end(),
              [](const Command &a, const Command &b) { return a.name < b.name; });
    std::vector<std::pair<QString, QString>> summaries;
    for (const Command &c : commands)
        summaries.emplace_back(c.name, c.summary);

    return QLatin1String(Usage) +
           QStringLiteral(
               "\nWorks on Sendora's data tree from the command line, as the window does.\n\nOptions:\n") +
           helpRows(options) + QStringLiteral("\nCommands:\n") + helpRows(summaries) +
           QStringLiteral("\nExit status: 0 success, 1 failure, 2 usage error.\n");
}

// Prints the program name, the message and the usage to standard error, then returns ExitUsage.
int programUsageError(QTextStream &err, const QString &message)
{
    err << ProgramName << ": " << message << '\n' << Usage;
    return ExitUsage;
}

} // namespace

int main(int argc, char *argv[])
{
    // The command line serves no GLib sources: Qt's own event loop costs less
    // for each of a run's many short waits (about 2 % of a run of a hundred
    // sites on loopback servers). Threads started later read it too.
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Sendora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Delmora"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    // The program's own options come before the command, the command's after it.
    Arguments global;
    Arguments::Problem problem;
    QStringList args;
    // Parses the arguments after the program name; the command name and everything after it are
    // left in args.
    if (!global.parse(programOptions(), app.arguments().mid(1), problem, &args))
        return programUsageError(err, problem.argument + QStringLiteral(": ") + problem.reason);
    // --help wins over --version when both are given, because it is checked first.
    if (global.helpRequested()) {
        out << programHelp();
        return ExitOk;
    }
    if (global.isSet(VersionOption)) {
        out << ProgramName << ' ' << SENDORA_VERSION << '\n';
        return ExitOk;
    }
    if (args.isEmpty())
        return programUsageError(err, QStringLiteral("no command given"));

    // Command names match exactly, with letter case included.
    const QString name = args.takeFirst();
    const auto &commands = Command::all();
    const auto it =
        std::find_if(commands.begin(), commands.end(), [&](const Command &c) { return c.name == name; });
    if (it == commands.end())
        return programUsageError(err, name + QStringLiteral(": unknown command"));

    // An absent --data-root is passed as an empty string, which leaves the choice to
    // DataRoot::locate together with the program's directory.
    CommandContext context{*it,
                           DataRoot::locate(global.value(DataRootOption).value_or(QString()),
                                            QCoreApplication::applicationDirPath()),
                           {},
                           out,
                           err};
    // Operands are collected only for a command that declares some; for any other command no list
    // is passed to parse.
    if (!context.arguments.parse(it->options, args, problem, nullptr,
                                 it->operands.isEmpty() ? nullptr : &context.operands))
        return context.usageError(problem.argument, problem.reason);
    if (context.arguments.helpRequested()) {
        out << it->help();
        return ExitOk;
    }
    // Operand counts must match exactly. With two declared and one given, the error names the
    // second declared operand as missing; with too many, it names the first surplus argument.
    if (context.operands.size() < it->operands.size())
        return context.usageError(it->operands.at(context.operands.size()),
                                  QStringLiteral("required argument not given"));
    if (context.operands.size() > it->operands.size())
        return context.usageError(context.operands.at(it->operands.size()),
                                  QStringLiteral("unexpected argument"));
    // A FileError thrown by the command ends as a failure with its message rather than escaping
    // main.
    try {
        return it->run(context);
    } catch (const FileError &e) {
        return context.fail(e.message());
    }
}
