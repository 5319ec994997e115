#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTextStream;

/// One sub-command of sendora-cli. Each command lives in a file of its own
/// and registers itself with a static `Command::Registration`.
struct CommandContext
{
    QString dataRoot;     // resolved data root
    QStringList arguments; // the command's own arguments (after its name)
    QTextStream &out;
    QTextStream &err;
};

struct Command
{
    QString name;
    QString synopsis;    // one line for --help, e.g. "init  Create the data tree ..."
    /// Returns the exit code: 0 success, 1 failure, 2 usage error.
    std::function<int(CommandContext &)> run;

    static std::vector<Command> &all();

    struct Registration
    {
        explicit Registration(Command command) { all().push_back(std::move(command)); }
    };
};

/// Exit codes shared by all commands.
enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };
