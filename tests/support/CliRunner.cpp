#include "CliRunner.h"

#include <QProcess>
#include <QProcessEnvironment>

CliResult runCli(const QString &home, const QStringList &arguments, const QString &dataRootVariable)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.remove(QStringLiteral("SENDORA_DATA_ROOT"));
    if (!dataRootVariable.isEmpty())
        env.insert(QStringLiteral("SENDORA_DATA_ROOT"), dataRootVariable);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(SENDORA_CLI_PATH), arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    CliResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.rawOut = process.readAllStandardOutput();
    result.out = QString::fromUtf8(result.rawOut);
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
