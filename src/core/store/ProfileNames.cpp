/*
 * Checks and compares profile names. Names count as equal when they match ignoring letter case,
 * and checkNewName strips leading spaces before running the duplicate test and the caller's
 * file-name check.
 */
#include "ProfileNames.h"

#include "platform/AnsiText.h"

#include <QFile>

namespace ProfileNames {

QString trimLeadingBlanks(const QString &name)
{
    qsizetype start = 0;
    // Only the space character counts, not tabs or other whitespace: "  Acme " becomes "Acme ".
    while (start < name.size() && name.at(start) == u' ')
        ++start;
    return name.mid(start);
}

NewNameResult checkNewName(const QString &typedName, const QStringList &list,
                           QString (*problem)(const QString &name))
{
    NewNameResult result;
    // The duplicate test looks at the name as it will be added, so "  Acme"
    // cannot slip in beside Acme.
    result.name = trimLeadingBlanks(typedName);
    // The checks run in a fixed order, so an already-listed name reports Duplicate even if
    // problem() would also refuse it. The callback runs only for a non-empty, unlisted name.
    if (result.name.isEmpty())
        result.kind = NewNameResult::Empty;
    else if (indexOfName(list, result.name) >= 0)
        result.kind = NewNameResult::Duplicate;
    else if (result.problem = problem(result.name); !result.problem.isEmpty())
        result.kind = NewNameResult::Refused;
    else
        result.kind = NewNameResult::Created;
    return result;
}

bool sameName(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

qsizetype indexOfName(const QStringList &list, const QString &name)
{
    // This is a linear scan that returns the first match, so among entries differing only in case,
    // the earliest wins.
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (sameName(list.at(i), name))
            return i;
    }
    return -1;
}

QString fileNameProblem(const QString &name, const QStringList &suffixes)
{
    // Only the exact names "." and ".." are refused here; "..." passes this test.
    if (name == u'.' || name == QLatin1String(".."))
        return QStringLiteral("The name \"%1\" cannot be used as a file name.").arg(name);
    for (const QChar c : name) {
        if (c == u'/')
            return QStringLiteral("The name cannot contain a slash (/), as it becomes part of a file name.");
        if (c.category() == QChar::Other_Control)
            return QStringLiteral(
                "The name cannot contain a control character, as it becomes part of a file name.");
    }
    // The lists are stored in Windows-1252: a character outside it would come
    // back as "?" and no longer find the profile's files.
    if (!AnsiText::isEncodable(name))
        return QStringLiteral("The name contains characters that the program's data files cannot hold.");
    for (const QString &suffix : suffixes) {
        // The length is measured in bytes of the local file-name encoding, so a name shorter than
        // 255 characters can still fail when its characters take several bytes. Each suffix is
        // tested separately.
        if (QFile::encodeName(name + suffix).size() > 255)
            return QStringLiteral("The name is too long to be used as a file name.");
    }
    // An empty result means the name passed every check.
    return {};
}

} // namespace ProfileNames
