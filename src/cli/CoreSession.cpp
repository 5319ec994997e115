#include "CoreSession.h"

#include "platform/FileError.h"

#include <QTextStream>

CoreSession::CoreSession(const QString &dataRoot)
    : global(workspace, flags, dataRoot)
{
}

bool CoreSession::start(QTextStream &err)
{
    try {
        if (global.StartUp())
            return true;
    } catch (const FileError &e) {
        // A file of the tree that cannot be read fails the start-up as a whole.
        err << e.message() << '\n';
    }
    err << "Unable to initialize Sendora!\n";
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
