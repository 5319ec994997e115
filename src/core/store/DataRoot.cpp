/*
 * Picks the directory that holds the data tree by taking the first source that yields a path: the
 * command line, then the environment, then a portable program folder, then the per-user data
 * location.
 */
#include "DataRoot.h"

#include <QDir>
#include <QFileInfo>

namespace DataRoot {

QString userDataDirectory()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative XDG_DATA_HOME falls back to ~/.local/share under the home directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/Sendora"));
}

QString locate(const QString &commandLineRoot, const QString &programDirectory)
{
    // A relative path from the command line or the environment resolves against the current
    // directory.
    if (!commandLineRoot.isEmpty())
        return QDir(commandLineRoot).absolutePath();
    const QString fromEnvironment = qEnvironmentVariable("SENDORA_DATA_ROOT");
    if (!fromEnvironment.isEmpty())
        return QDir(fromEnvironment).absolutePath();
    if (!programDirectory.isEmpty()) {
        const QFileInfo dir(programDirectory);
        const QFileInfo tree(programDirectory + QStringLiteral("/data"));
        // The program folder counts only when it is writable and already holds a "data" subfolder,
        // so a read-only install falls through to the user directory.
        if (dir.isDir() && dir.isWritable() && tree.isDir())
            return QDir(programDirectory).absolutePath();
    }
    return userDataDirectory();
}

} // namespace DataRoot
