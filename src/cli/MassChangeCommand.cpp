/*
 * Implements the mass-change command. It checks that --from and --to are given and that the
 * replacement is one of the listed script variables. It then starts a session and hands both texts
 * to the engine checker's mass change. Each changed file's path goes to standard output and each
 * file error is reported as a failure, and any file error makes the exit code a failure.
 */
#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineLibrary.h"
#include "engines/EngineChecker.h"
#include "engines/ScriptVariables.h"

#include <QTextStream>

#include <algorithm>

namespace {

const QString From = QStringLiteral("--from");
const QString To = QStringLiteral("--to");

// Compares exactly, letter case included, against each variable's token, so a token that differs
// from a listed one only in case is refused.
bool isVariable(const QString &token)
{
    const auto &all = ScriptVariables::all();
    return std::any_of(all.cbegin(), all.cend(), [&](const ScriptVariable &v) { return v.token() == token; });
}

int massChange(CommandContext &c)
{
    const Arguments &a = c.arguments;
    // Both options and the variable are checked before the session is started, so a usage error
    // ends the command without loading anything.
    if (!a.isSet(From))
        return c.missingOption(From);
    if (!a.isSet(To))
        return c.missingOption(To);
    const QString from = *a.value(From);
    const QString to = *a.value(To);
    // The window offers only the variables of the list as replacements.
    if (!isVariable(to))
        return c.usageError(To,
                            QStringLiteral("%1 is not a variable of the list (such as %APPNAME%)").arg(to));

    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    EngineChecker checker(*core.engineLibrary());
    const EngineChecker::MassChangeResult result = checker.MassChange(from, to);
    for (const QString &path : result.changedFiles)
        c.out << path << '\n';
    // Errors do not stop the output: the changed paths are printed first, then every error, and a
    // single error is enough for the failure exit.
    for (const QString &message : result.fileErrors)
        c.fail(message);
    return result.fileErrors.isEmpty() ? ExitOk : ExitFailure;
}

const Command::Registration registration{{
    QStringLiteral("mass-change"),
    QStringLiteral("Replace a text by a variable in every script of every engine"),
    {QStringLiteral("--from TEXT"), QStringLiteral("--to VARIABLE")},
    QStringLiteral(
        "Runs the mass change of the engine checker: in every script file of every listed site, every "
        "occurrence of TEXT (letter case included) is replaced by VARIABLE, as found in the text as "
        "read. Only the files that held TEXT are written; their paths are printed, one a line. The "
        "same text on both sides changes nothing. Exits with 1 when a file could not be read or "
        "written (the others are changed all the same)."),
    {
        {From, QStringLiteral("TEXT"),
         QStringLiteral("The text to find, typically a variable (%COMPNAME%).")},
        {To, QStringLiteral("VARIABLE"),
         QStringLiteral("The variable to put in its place, with its percent signs (%CONTNAME%).")},
    },
    massChange,
}};

} // namespace
