#include "CoreSession.h"

#include "Command.h"

#include "platform/FileError.h"

CoreSession::CoreSession(const QString &dataRoot)
    : global(workspace, flags, dataRoot)
{
}

bool CoreSession::start(CommandContext &c)
{
    try {
        if (global.StartUp())
            return true;
    } catch (const FileError &e) {
        // A file of the tree that cannot be read fails the start-up as a whole.
        c.fail(e.message());
    }
    c.fail(QStringLiteral("Unable to initialize Sendora!"));
    return false;
}

QString listedName(const QStringList &list, const QString &wanted)
{
    if (list.contains(wanted))
        return wanted;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return list.at(i);
    }
    return {};
}
