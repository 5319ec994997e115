#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "QtPrinters.h"

struct CliResult
{
    int exitCode = -1; // -1 when the program crashed or hung
    QByteArray rawOut; // standard output byte for byte
    QString out;       // the same, read as UTF-8
    QString err;
};

/// Starts sendora-cli in `process` with the same environment as runCli, for a
/// test that watches or interrupts it while it runs.
void startCli(QProcess &process, const QString &home, const QStringList &arguments,
              const QString &dataRootVariable = {});

/// startCli with the program's output on a terminal: it runs under script(1),
/// which gives it a pseudo-terminal and copies what it prints to standard
/// output. False when there is no script(1).
bool startCliOnTerminal(QProcess &process, const QString &home, const QStringList &arguments);

/// Runs sendora-cli with `home` as its private HOME and XDG directories, so the
/// per-user flag lands in a throw-away configuration. SENDORA_DATA_ROOT is
/// unset unless `dataRootVariable` is given.
CliResult runCli(const QString &home, const QStringList &arguments, const QString &dataRootVariable = {});

/// One row of a table of refused calls: the arguments, the exit code, and the
/// first line of standard error ("sendora-cli expand: --file: ...").
struct CliRefusal
{
    QStringList arguments;
    int exitCode;
    QString firstErrorLine;
};

/// Checks a refused call: its exit code, nothing on standard output, the
/// message as the first line of standard error and, after a usage error, the
/// synopsis.
void expectRefusal(const CliResult &result, const CliRefusal &refusal);
