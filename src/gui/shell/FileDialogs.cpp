/*
 * Shows the open, save and print dialogs, either as Qt dialogs or, while the dialog script is
 * active, as questions answered through ask(). Both file dialogs go through showFileDialog, which
 * strips leading dots from the default extension, converts the program's "description|patterns"
 * filters to Qt's form and remembers the folder of any file chosen. openFileStartFolder picks
 * where a dialog opens: the existing folder of the given path, else the remembered folder, else
 * the home folder. Under a script, the print dialog turns the printer into PDF output to the file
 * named by the reply.
 */
#include "DialogScriptState.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

using namespace DialogScriptState;

// A function-local static shared by every file dialog for the life of the process; it stays empty
// until a file is first chosen.
QString &DialogScriptState::lastFileFolder()
{
    static QString folder;
    return folder;
}

namespace {

/// The existing folder `path` names or lies in; empty for a relative path or
/// a folder that does not exist.
QString existingFolderOf(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isRelative())
        return {};
    // A path naming a folder is used as it is, and any other path gives its parent, so
    // "/home/a/x.txt" gives "/home/a" even when x.txt does not exist, as long as "/home/a" does.
    const QFileInfo folder(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    return folder.isDir() ? QDir::cleanPath(folder.absoluteFilePath()) : QString();
}

void rememberChosenFile(const QString &path)
{
    // A cancelled dialog returns an empty path, which leaves the remembered folder as it was.
    if (!path.isEmpty())
        lastFileFolder() = QFileInfo(path).absolutePath();
}

} // namespace

namespace Dialogs {

// Converts "Text|*.txt|All|*.*" into "Text (*.txt *.TXT);;All (*)". Each description is followed
// by its ";"-separated patterns, empty patterns are dropped, and each pattern is offered as given,
// in lower case and in upper case.
QString qtFileFilter(const QString &filter)
{
    if (filter.isEmpty())
        return {};
    QStringList parts = filter.split(QLatin1Char('|'));
    // A filter without "|" serves as both description and patterns, so "*.pad" becomes "*.pad
    // (*.pad *.PAD)".
    if (parts.size() == 1)
        parts.prepend(parts.first());
    QStringList filters;
    // The parts are taken in pairs, and a trailing description with no patterns after it is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList given;
        for (const QString &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            // "*.*" matches every file where the filters were written; taken
            // literally here it would hide the names without a dot.
            if (trimmed == QLatin1String("*.*"))
                given.append(QStringLiteral("*"));
            else if (!trimmed.isEmpty())
                given.append(trimmed);
        }
        // File names on Linux differ by letter case; the patterns of the program
        // were meant without regard to it, so both spellings are offered.
        QStringList patterns = given;
        for (const QString &p : std::as_const(given))
            patterns.append(p.toLower());
        for (const QString &p : std::as_const(given))
            patterns.append(p.toUpper());
        // Keeps the first copy of each pattern, so the given spellings come first; "*" stays a
        // single entry.
        patterns.removeDuplicates();
        filters.append(parts.at(i).trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QString openFileStartFolder(const QString &current)
{
    const QString folder = existingFolderOf(current);
    if (!folder.isEmpty())
        return folder;
    if (!lastFileFolder().isEmpty() && QFileInfo(lastFileFolder()).isDir())
        return lastFileFolder();
    return QDir::homePath();
}

namespace {

/// The open and the save dialog: scripted, or the system's file dialog in
/// `folder` with `name` chosen. Remembers the folder of the file chosen.
QString showFileDialog(QFileDialog::AcceptMode mode, QWidget *parent, const QString &title,
                       const QString &filter, const QString &defaultExtension, const QString &folder,
                       const QString &name)
{
    QString suffix = defaultExtension;
    // Turns ".pad" or "..pad" into "pad", the suffix without a dot that both branches pass on.
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    QString chosen;
    // A scripted question gets the same converted filter, start folder and suggested name as the
    // real dialog would. A missing reply counts as a cancel.
    if (script().active) {
        const bool open = mode == QFileDialog::AcceptOpen;
        DialogScript::Question q{open ? DialogScript::Question::OpenFile : DialogScript::Question::SaveFile,
                                 title};
        q.detail = qtFileFilter(filter);
        q.defaultExtension = suffix;
        q.folder = folder;
        q.suggested = name;
        const auto reply = ask(q);
        chosen = reply ? reply->text : QString();
    } else {
        // Held in a QPointer because the dialog can be destroyed while exec runs; the pointer is
        // then null, so it is checked before the selection is read, and the delete does nothing.
        QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent : dialogParent(), title, folder);
        dialog->setAcceptMode(mode);
        // Open accepts only a file that exists; save accepts a new name too.
        dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                            : QFileDialog::AnyFile);
        const QString filters = qtFileFilter(filter);
        if (!filters.isEmpty())
            dialog->setNameFilters(filters.split(QStringLiteral(";;")));
        dialog->setDefaultSuffix(suffix);
        if (!name.isEmpty())
            dialog->selectFile(name);
        if (dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().first();
        delete dialog;
    }
    rememberChosenFile(chosen);
    return chosen;
}

} // namespace

QString ShowOpenFileDialog(QWidget *parent, const QString &title, const QString &filter,
                           const QString &defaultExtension, const QString &current)
{
    // The open dialog starts with no file name selected.
    return showFileDialog(QFileDialog::AcceptOpen, parent, title, filter, defaultExtension,
                          openFileStartFolder(current), {});
}

QString ShowSaveFileDialog(QWidget *parent, const QString &title, const QString &filter,
                           const QString &defaultExtension, const QString &suggested)
{
    // Only an absolute suggestion chooses the start folder. For a relative one just the file name
    // is kept, and the folder comes from the remembered folder or the home folder.
    const QFileInfo given(suggested);
    return showFileDialog(QFileDialog::AcceptSave, parent, title, filter, defaultExtension,
                          openFileStartFolder(given.isAbsolute() ? suggested : QString()), given.fileName());
}

bool ShowPrintDialog(QWidget *parent, QPrinter &printer)
{
    if (script().active) {
        const auto reply = ask({DialogScript::Question::PrintDialog, QStringLiteral("Print")});
        // An absent or unconfirmed reply is a cancel, and the printer is left as it was.
        if (!reply || !reply->confirmed)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(reply->text);
        return true;
    }
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent ? parent : dialogParent());
    // The pointer is checked after exec, since the dialog may have been destroyed while it ran.
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    delete dialog;
    return accepted;
}

} // namespace Dialogs
