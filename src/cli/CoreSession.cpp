#include "CoreSession.h"

#include <QTextStream>

CoreSession::CoreSession(const QString &dataRoot)
    : global(workspace, flags, dataRoot)
{
}

bool CoreSession::start(QTextStream &err)
{
    if (global.StartUp())
        return true;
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
