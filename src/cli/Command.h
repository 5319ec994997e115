#pragma once

#include "Arguments.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QTextStream;

struct Command;

/// What a command runs with: the data root, its parsed arguments, the two
/// output streams, and one way to word every error, "sendora-cli NAME: ...".
struct CommandContext
{
    const Command &command;
    QString dataRoot; // resolved data root
    Arguments arguments;
    QTextStream &out;
    QTextStream &err;
    /// The arguments that are no options, for a command that takes operands.
    QStringList operands = {};

    /// Writes "sendora-cli NAME: MESSAGE" to standard error; returns ExitFailure.
    int fail(const QString &message);
    /// Writes "sendora-cli NAME: ARGUMENT: REASON" and the command's synopsis
    /// to standard error; returns ExitUsage.
    int usageError(const QString &argument, const QString &reason);
    /// The usage error of a required option that is not given.
    int missingOption(const QString &option)
    {
        return usageError(option, QStringLiteral("required option not given"));
    }
    /// Reads `option` as a whole number from `minimum` to `maximum` into
    /// `value` (left as it is when the option is not given). Any other value
    /// is a usage error, "must be a number from 1 to 16": false, and the
    /// command returns ExitUsage.
    bool numberOption(const QString &option, int minimum, int maximum, int &value);
};

/// One sub-command of sendora-cli. Each command lives in a file of its own
/// and registers itself with a static `Command::Registration`.
struct Command
{
    QString name;
    QString summary;      // one line for `sendora-cli --help`
    QStringList synopsis; // the arguments in groups ("--app NAME", "[--check]"), wrapped as a whole
    QString description;  // what the command does, for its own --help
    std::vector<Option> options;
    /// Returns the exit code: 0 success, 1 failure, 2 usage error.
    std::function<int(CommandContext &)> run;
    /// The names of the operands the command requires, in order ("FILE");
    /// empty for a command that takes none.
    QStringList operands = {};

    /// The usage lines, "Usage: sendora-cli [--data-root DIR] NAME ..." with
    /// the synopsis wrapped and aligned under its first group.
    QString usage() const;
    /// The whole --help text: usage, description and the aligned options.
    QString help() const;

    static std::vector<Command> &all();

    struct Registration
    {
        explicit Registration(Command command) { all().push_back(std::move(command)); }
    };
};

/// Exit codes shared by all commands.
enum ExitCode
{
    ExitOk = 0,
    ExitFailure = 1,
    ExitUsage = 2
};

/// Rows of a --help text: the labels in one column, the descriptions aligned
/// beside them and wrapped to the terminal's usual width.
QString helpRows(const std::vector<std::pair<QString, QString>> &rows);

/// The program's name in every message.
inline constexpr const char *ProgramName = "sendora-cli";
