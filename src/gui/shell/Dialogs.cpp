/*
 * Routes every modal question either to a real Qt dialog or, while a dialog script is active, to
 * ask(), which records a Question and returns the scripted reply. Each Show function fills a
 * Question with its kind, text and details, and turns an empty reply into the same cancel-like
 * result the real dialog would give. A file-scope flag tracks the override wait cursor so that
 * WaitCursorOn and WaitCursorOff never stack. Guarded runs an action, catches anything it throws,
 * turns it into text through errorText and shows that text in an error box through ShowError.
 */
#include "Dialogs.h"

#include "AppInfo.h"
#include "Artwork.h"
#include "DialogScriptState.h"
#include "ErrorDialog.h"
#include "SiteEntryDialog.h"

#include "platform/FileError.h"
#include "platform/WebAddress.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>

#include <exception>
#include <optional>

using namespace DialogScriptState;

namespace {

// True while this file has set one override cursor. Qt stacks override cursors, so the flag keeps
// repeated WaitCursorOn calls from pushing more than one, and a single WaitCursorOff then restores
// the normal cursor.
bool waitCursorShown = false;

} // namespace

namespace Dialogs {

void Beep()
{
    // Under a script the beep is only counted for the test, and the system beep below still
    // sounds.
    if (script().active)
        ++script().beeps;
    QApplication::beep();
}

void ShowErrorDialog(const QString &line1, const QString &line2, const QString &instruction)
{
    Beep();
    if (script().active) {
        // Both lines are joined with a newline, and the detail holds the instruction with the
        // default already filled in, so the test sees the text the dialog would show.
        DialogScript::Question q{DialogScript::Question::ErrorDialog, line1 + QLatin1Char('\n') + line2};
        q.detail = instruction.isEmpty() ? ErrorDialog::defaultInstruction() : instruction;
        ask(q);
        return;
    }
    // The QPointer goes null if the dialog is destroyed during exec(), and deleting a null pointer
    // does nothing.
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
        // A name comes back only with a confirmed reply; a scripted cancel yields an empty name
        // even when the reply carries text.
        return {reply->confirmed, reply->confirmed ? reply->text : QString()};
    }
    QPointer<SiteEntryDialog> form = new SiteEntryDialog(dialogParent());
    form->setWindowTitle(caption);
    NameEntry result;
    // The check on form ensures the dialog still exists before its name is read.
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
        // reject() runs so that the dialog's own cancel handling happens, as it would for a real
        // Cancel.
        if (!reply || !reply->confirmed) {
            dialog.reject();
            return false;
        }
        if (reply->fill)
            reply->fill(dialog);
        // The dialog's own accept() runs, as the user's OK would run it.
        dialog.accept();
        // An accept() override that does not call the base leaves result() unchanged, so the
        // outcome is read back rather than assumed.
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
        // With no reply, the answer is that of each button set's escape button: Ok for Ok, No for
        // YesNo and Cancel for YesNoCancel, the same fallback the real path uses.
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
    // Plain text makes markup-like characters show exactly as typed.
    box->setTextFormat(Qt::PlainText);
    switch (kind) {
    case MessageKind::Plain: {
        // The Plain kind shows the application logo at the style's message-box icon size instead
        // of a standard icon.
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
        // An escape button gives Esc and the close button a defined result.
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
    // Cancel stands in when the box was destroyed during exec(), so the switch below falls to its
    // default.
    QMessageBox::StandardButton chosen = QMessageBox::Cancel;
    if (box) {
        // If no button was clicked, clickedButton() is null and standardButton() yields NoButton,
        // which also reaches the default.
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
        // For example, a YesNo box closed without a recorded button answers No.
        return buttons == Buttons::Ok ? Answer::Ok : buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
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
    // Under a script nothing opens; the question records both the text as asked and the URL that
    // would have been handed over.
    if (script().active) {
        DialogScript::Question question{DialogScript::Question::WebAddress, asked};
        question.url = url;
        ask(question);
        return;
    }
    // An invalid URL is dropped without a message.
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

// The exception is rethrown so that its type picks the text. Catch clauses are tried in order, so
// a FileError gives its own message before the std::exception clause is reached.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FileError &e) {
        return e.message();
    } catch (const std::exception &e) {
        // what() is read as text in the local 8-bit encoding.
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

void ShowError(std::exception_ptr error)
{
    // The wait cursor of the action that failed must not stay over the message.
    WaitCursorOff();
    // The box beeps first, since ShowMessageBox's beep argument defaults to true.
    ShowMessageBox(MessageKind::Error, errorText(error), Buttons::Ok);
}

bool Guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        // Every exception, of any type, is caught here, shown, and reported as false, so the
        // program carries on.
        ShowError(std::current_exception());
        return false;
    }
}

bool GuardedWithWaitCursor(const std::function<void()> &action)
{
    // ShowError has already cleared the cursor on failure; the second WaitCursorOff is then a
    // no-op thanks to the flag.
    WaitCursorOn();
    const bool done = Guarded(action);
    WaitCursorOff();
    return done;
}

} // namespace Dialogs
