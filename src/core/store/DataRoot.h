#pragma once

#include <QString>

/// Where the data tree lives. In order: the directory given on the command
/// line (--data-root), the environment variable SENDORA_DATA_ROOT, the
/// program's own directory when it is writable and already holds a data tree
/// (a portable install), else the user's data directory
/// (XDG: ~/.local/share/Sendora).
namespace DataRoot {

QString locate(const QString &commandLineRoot, const QString &programDirectory);

/// The user's data directory for Sendora, following XDG_DATA_HOME.
QString userDataDirectory();

} // namespace DataRoot
