#include "Dialogs.h"

#include "AppInfo.h"
#include "Artwork.h"
#include "ErrorDialog.h"
#include "SiteEntryDialog.h"

#include "platform/FileError.h"
#include "platform/WebAddress.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>

#include <exception>
#include <optional>

namespace {

struct Reply
{
    DialogScript::Question::Kind kind;
    Dialogs::Answer answer = Dialogs::Answer::Ok;
    bool confirmed = false;
    QString text = {};
    std::function<void(QDialog &)> fill = {};
};

struct ScriptState
{
    bool active = false;
    QList<Reply> replies;
    QList<DialogScript::Question> asked;
    int unanswered = 0;
    int beeps = 0;
};

ScriptState &script()
{
    static ScriptState state;
    return state;
}

const char *kindName(DialogScript::Question::Kind kind)
{
    switch (kind) {
    case DialogScript::Question::ErrorDialog:
        return "error dialog";
    case DialogScript::Question::NameEntry:
        return "name entry";
    case DialogScript::Question::MessageBox:
        return "message box";
    case DialogScript::Question::OpenFile:
        return "file dialog";
    case DialogScript::Question::Dialog:
        return "dialog";
    case DialogScript::Question::WebAddress:
        return "web address";
    case DialogScript::Question::SaveFile:
        return "save dialog";
    case DialogScript::Question::PrintDialog:
        return "print dialog";
    }
    return "question";
}

/// Records a scripted question and takes its reply. A missing reply, or one
/// meant for another kind of question, counts as unanswered and is left in place.
std::optional<Reply> ask(const DialogScript::Question &question)
{
    ScriptState &s = script();
    s.asked.append(question);
    if (question.kind == DialogScript::Question::WebAddress)
        return Reply{question.kind};
    if (!s.replies.isEmpty() && s.replies.first().kind == question.kind)
        return s.replies.takeFirst();
    ++s.unanswered;
    if (s.replies.isEmpty())
        qWarning("DialogScript: no reply left for the %s \"%s\"", kindName(question.kind),
                 qPrintable(question.text));
    else
        qWarning("DialogScript: the %s \"%s\" found a reply for a %s", kindName(question.kind),
                 qPrintable(question.text), kindName(s.replies.first().kind));
    return std::nullopt;
}

void addReply(Reply reply)
{
    script().replies.append(std::move(reply));
}

QWidget *dialogParent()
{
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    return parent;
}

bool waitCursorShown = false;

/// The folder of the last file chosen in a file dialog. It is kept for the run
/// of the program only: the fields keep their full paths with the application,
/// so the next run starts from them, and nothing about the user's folders is
/// written anywhere.
QString &lastFileFolder()
{
    static QString folder;
    return folder;
}

/// The existing folder `path` names or lies in; empty for a relative path or
/// a folder that does not exist.
QString existingFolderOf(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || info.isRelative())
        return {};
    const QFileInfo folder(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    return folder.isDir() ? QDir::cleanPath(folder.absoluteFilePath()) : QString();
}

void rememberChosenFile(const QString &path)
{
    if (!path.isEmpty())
        lastFileFolder() = QFileInfo(path).absolutePath();
}

} // namespace

namespace Dialogs {

void Beep()
{
    if (script().active)
        ++script().beeps;
    QApplication::beep();
}

void ShowErrorDialog(const QString &line1, const QString &line2, const QString &instruction)
{
    Beep();
    if (script().active) {
        DialogScript::Question q{DialogScript::Question::ErrorDialog, line1 + QLatin1Char('\n') + line2};
        q.detail = instruction.isEmpty() ? ErrorDialog::defaultInstruction() : instruction;
        ask(q);
        return;
    }
    QPointer<ErrorDialog> form = new ErrorDialog(dialogParent());
    form->setLines(line1, line2, instruction);
    form->exec();
    delete form;
}

NameEntry ShowNameEntry(const QString &caption)
{
    if (script().active) {
        const auto reply = ask({DialogScript::Question::NameEntry, caption});
        if (!reply)
            return {};
        return {reply->confirmed, reply->confirmed ? reply->text : QString()};
    }
    QPointer<SiteEntryDialog> form = new SiteEntryDialog(dialogParent());
    form->setWindowTitle(caption);
    NameEntry result;
    if (form->exec() == QDialog::Accepted && form) {
        result.confirmed = true;
        result.name = form->name();
    }
    delete form;
    return result;
}

bool ExecDialog(QDialog &dialog)
{
    if (script().active) {
        const auto reply = ask({DialogScript::Question::Dialog, dialog.windowTitle()});
        if (!reply || !reply->confirmed) {
            dialog.reject();
            return false;
        }
        if (reply->fill)
            reply->fill(dialog);
        // The dialog's own accept() runs, as the user's OK would run it.
        dialog.accept();
        return dialog.result() == QDialog::Accepted;
    }
    return dialog.exec() == QDialog::Accepted;
}

Answer ShowMessageBox(MessageKind kind, const QString &text, Buttons buttons, bool beep)
{
    if (beep)
        Beep();
    if (script().active) {
        DialogScript::Question q{DialogScript::Question::MessageBox, text};
        q.messageKind = kind;
        q.buttons = buttons;
        const auto reply = ask(q);
        if (!reply)
            return buttons == Buttons::Ok      ? Answer::Ok
                   : buttons == Buttons::YesNo ? Answer::No
                                               : Answer::Cancel;
        return reply->answer;
    }

    QPointer<QMessageBox> box = new QMessageBox(dialogParent());
    box->setObjectName(QStringLiteral("SendoraMessageBox"));
    box->setWindowTitle(AppInfo::title());
    box->setText(text);
    box->setTextFormat(Qt::PlainText);
    switch (kind) {
    case MessageKind::Plain: {
        const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
        box->setIconPixmap(Artwork::logo(size));
        break;
    }
    case MessageKind::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case MessageKind::Error:
        box->setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Confirmation:
        box->setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        box->setDefaultButton(QMessageBox::Ok);
        box->setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Yes);
        box->setEscapeButton(QMessageBox::Cancel);
        break;
    }
    box->exec();
    QMessageBox::StandardButton chosen = QMessageBox::Cancel;
    if (box) {
        chosen = box->standardButton(box->clickedButton());
        delete box;
    }
    switch (chosen) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

QString qtFileFilter(const QString &filter)
{
    if (filter.isEmpty())
        return {};
    QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() == 1)
        parts.prepend(parts.first());
    QStringList filters;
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
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    QString chosen;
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
        QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent : dialogParent(), title, folder);
        dialog->setAcceptMode(mode);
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
    return showFileDialog(QFileDialog::AcceptOpen, parent, title, filter, defaultExtension,
                          openFileStartFolder(current), {});
}

QString ShowSaveFileDialog(QWidget *parent, const QString &title, const QString &filter,
                           const QString &defaultExtension, const QString &suggested)
{
    const QFileInfo given(suggested);
    return showFileDialog(QFileDialog::AcceptSave, parent, title, filter, defaultExtension,
                          openFileStartFolder(given.isAbsolute() ? suggested : QString()), given.fileName());
}

bool ShowPrintDialog(QWidget *parent, QPrinter &printer)
{
    if (script().active) {
        const auto reply = ask({DialogScript::Question::PrintDialog, QStringLiteral("Print")});
        if (!reply || !reply->confirmed)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(reply->text);
        return true;
    }
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent ? parent : dialogParent());
    const bool accepted = dialog->exec() == QDialog::Accepted && dialog;
    delete dialog;
    return accepted;
}

void WaitCursorOn()
{
    if (waitCursorShown)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    waitCursorShown = true;
}

void WaitCursorOff()
{
    if (!waitCursorShown)
        return;
    QGuiApplication::restoreOverrideCursor();
    waitCursorShown = false;
}

bool WaitCursorShown()
{
    return waitCursorShown;
}

namespace {

/// Hands `url` to the desktop; under a script the question records the
/// address as asked and the URL as it would be handed over.
void openUrl(const QString &asked, const QUrl &url)
{
    if (script().active) {
        DialogScript::Question question{DialogScript::Question::WebAddress, asked};
        question.url = url;
        ask(question);
        return;
    }
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

} // namespace

void OpenWebAddress(const QString &address)
{
    openUrl(address, WebAddress::toUrl(address));
}

void OpenLocalPage(const QString &path)
{
    openUrl(path, WebAddress::fromLocalPath(path));
}

QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

void ShowError(std::exception_ptr error)
{
    // The wait cursor of the action that failed must not stay over the message.
    WaitCursorOff();
    ShowMessageBox(MessageKind::Error, errorText(error), Buttons::Ok);
}

bool Guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        ShowError(std::current_exception());
        return false;
    }
}

bool GuardedWithWaitCursor(const std::function<void()> &action)
{
    WaitCursorOn();
    const bool done = Guarded(action);
    WaitCursorOff();
    return done;
}

} // namespace Dialogs

namespace DialogScript {

void begin()
{
    ScriptState &s = script();
    s = ScriptState();
    s.active = true;
    lastFileFolder().clear();
}

void end()
{
    script().active = false;
}

bool active()
{
    return script().active;
}

void answerMessage(Dialogs::Answer answer)
{
    addReply({Question::MessageBox, answer});
}

void answerDialog(bool accept, std::function<void(QDialog &)> fill)
{
    addReply({Question::Dialog, Dialogs::Answer::Ok, accept, {}, std::move(fill)});
}

void answerErrorDialog()
{
    addReply({Question::ErrorDialog});
}

void answerNameEntry(bool confirmed, const QString &name)
{
    addReply({Question::NameEntry, Dialogs::Answer::Ok, confirmed, name});
}

void answerOpenFile(const QString &path)
{
    addReply({Question::OpenFile, Dialogs::Answer::Ok, true, path});
}

void answerSaveFile(const QString &path)
{
    addReply({Question::SaveFile, Dialogs::Answer::Ok, true, path});
}

void answerPrintDialog(bool confirmed, const QString &pdfFile)
{
    addReply({Question::PrintDialog, Dialogs::Answer::Ok, confirmed, pdfFile});
}

const QList<Question> &asked()
{
    return script().asked;
}

int unanswered()
{
    return script().unanswered;
}

int pendingReplies()
{
    return int(script().replies.size());
}

int beeps()
{
    return script().beeps;
}

} // namespace DialogScript
