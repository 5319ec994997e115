#pragma once

#include <QString>
#include <QStringList>

/// Names of companies and applications. A name typed by the user becomes the
/// stem of file names in the data tree, where names match without regard to
/// letter case: two names that differ only in case would share (and overwrite)
/// one set of files, so they count as the same name.
namespace ProfileNames {

/// What became of a name offered for a new company or application.
struct NewNameResult
{
    enum Kind
    {
        /// Added to the list and saved.
        Created,
        /// Nothing left after the leading blanks: nothing changed.
        Empty,
        /// The list already holds the name (letter case ignored): nothing changed.
        Duplicate,
        /// The name cannot name the profile's files: nothing changed; `problem` says why.
        Refused,
    };
    Kind kind = Empty;
    /// The name as added (leading blanks removed).
    QString name;
    QString problem;
};

/// The checks before a name is added to `list`: the leading blanks are
/// removed, then the result is Empty, Duplicate, Refused (with the text of
/// `problem`), or Created with the name to add.
NewNameResult checkNewName(const QString &typedName, const QStringList &list,
                           QString (*problem)(const QString &name));

/// The name without the blanks at its start; blanks at its end stay.
QString trimLeadingBlanks(const QString &name);

/// True when the two names address the same files.
bool sameName(const QString &a, const QString &b);

/// The first entry that is the same name as `name` (letter case ignored), or -1.
qsizetype indexOfName(const QStringList &list, const QString &name);

/// Why `name` cannot be the stem of the files named by `name` + each of
/// `suffixes`, or the empty text when it can: a slash or a control character,
/// "." or "..", a character the data files cannot hold (Windows-1252), or a
/// file name longer than the file system takes.
QString fileNameProblem(const QString &name, const QStringList &suffixes);

} // namespace ProfileNames
