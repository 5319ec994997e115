#include "Command.h"
#include "CoreSession.h"

#include "platform/DataFiles.h"
#include "store/DataTree.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Why `directory` cannot serve as a directory of the tree, or empty when it
/// can. The start-up skips a directory it cannot create without a word, so a
/// missing one is made again here to learn the system's reason.
QString problemWith(const QString &directory)
{
    const QString path = QDir::cleanPath(directory);
    const QString shown = QDir::toNativeSeparators(path);
    const QByteArray native = QFile::encodeName(path);
    const auto reason = [](int error) { return QString::fromLocal8Bit(std::strerror(error)); };
    struct stat info;
    if (::stat(native.constData(), &info) != 0) {
        if (const int error = DataFiles::makeFolder(path))
            return QStringLiteral("cannot create %1: %2").arg(shown, reason(error));
        return {};
    }
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("cannot create %1: %2").arg(shown, reason(ENOTDIR));
    if (::access(native.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("cannot write to %1: %2").arg(shown, reason(errno));
    return {};
}

int init(CommandContext &c)
{
    CoreSession core(c.dataRoot);
    // Creating the tree is this command's job: unlike the window's start-up,
    // it fails when the data root or one of its directories is not there to
    // write to, before a start-up step runs on a tree that is not there.
    core.createDataDirectories();
    for (const QString &directory : QStringList{core.tree().dataRoot()} + core.tree().directories()) {
        if (const QString problem = problemWith(directory); !problem.isEmpty())
            return c.fail(problem);
    }
    if (!core.start(c))
        return ExitFailure;
    c.out << QDir::toNativeSeparators(QDir::cleanPath(c.dataRoot)) << '\n';
    return ExitOk;
}

const Command::Registration registration{{
    QStringLiteral("init"),
    QStringLiteral("Create the data tree, run the start-up steps, print the data root"),
    {},
    QStringLiteral(
        "Creates the data tree (data, companies, cat, sites with updates, files, reports, images) "
        "where it is missing, runs the start-up steps of the window (among them the one-time merge of "
        "the old per-company application lists) and prints the data root.\n\n"
        "Fails when the data root or one of its directories cannot be created or written to."),
    {},
    init,
}};

} // namespace
