/*
 * Starts sendora-cli, at the build-time path SENDORA_CLI_PATH, as a child process with a private
 * home folder, and collects its outcome. The program runs either directly or under script(1) on a
 * pseudo-terminal. Both start functions use cliEnvironment. runCli waits up to 30 seconds, kills a
 * hung program and turns a crash into exit code -1. expectRefusal checks a CliResult against one
 * row of a refusal table.
 */
#include "CliRunner.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment cliEnvironment(const QString &home, const QString &dataRootVariable)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and both XDG folders point into the test's folder, so per-user files land in a
    // throw-away place.
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    // The inherited value is removed, so the outer environment can never choose the data root. It
    // is set again only when the caller gives one.
    env.remove(QStringLiteral("SENDORA_DATA_ROOT"));
    if (!dataRootVariable.isEmpty())
        env.insert(QStringLiteral("SENDORA_DATA_ROOT"), dataRootVariable);
    return env;
}

/// `text` as one word of a POSIX shell command.
QString shellWord(const QString &text)
{
    // Each single quote becomes '\'' (close, escaped quote, reopen). For example, it's becomes
    // 'it'\''s'.
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

void startCli(QProcess &process, const QString &home, const QStringList &arguments,
              const QString &dataRootVariable)
{
    process.setProcessEnvironment(cliEnvironment(home, dataRootVariable));
    process.start(QStringLiteral(SENDORA_CLI_PATH), arguments);
}

bool startCliOnTerminal(QProcess &process, const QString &home, const QStringList &arguments)
{
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    // Returning false lets the caller skip the test when script(1) is absent.
    if (script.isEmpty())
        return false;
    QString command = shellWord(QStringLiteral(SENDORA_CLI_PATH));
    for (const QString &argument : arguments)
        command += QLatin1Char(' ') + shellWord(argument);
    process.setProcessEnvironment(cliEnvironment(home, {}));
    // Quiet, flushing what it copies at once, with the program's exit code.
    process.start(script, {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
    return true;
}

CliResult runCli(const QString &home, const QStringList &arguments, const QString &dataRootVariable)
{
    QProcess process;
    startCli(process, home, arguments, dataRootVariable);
    // After 30000 ms the program is killed. The second wait lets its exit status and buffered
    // output be read.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    CliResult result;
    // A crash or a kill gives -1, so it never matches a real exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.rawOut = process.readAllStandardOutput();
    result.out = QString::fromUtf8(result.rawOut);
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void expectRefusal(const CliResult &result, const CliRefusal &refusal)
{
    EXPECT_EQ(result.exitCode, refusal.exitCode) << result.err.toStdString();
    // The raw bytes are checked, so even stray whitespace on standard output fails the check.
    EXPECT_TRUE(result.rawOut.isEmpty()) << result.out.toStdString();
    // Section 0 of a split on newlines is the first line; "a: x\nUsage: ..." gives "a: x".
    EXPECT_EQ(result.err.section(QLatin1Char('\n'), 0, 0), refusal.firstErrorLine);
    // A usage error goes on with the synopsis.
    if (refusal.exitCode == 2) {
        EXPECT_TRUE(result.err.contains(QLatin1String("\nUsage: sendora-cli "))) << result.err.toStdString();
    }
}
