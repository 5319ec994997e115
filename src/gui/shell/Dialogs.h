#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>

class QDialog;
class QPrinter;
class QWidget;

/// The dialogs and user-interface services every window shares. Every modal
/// question of the program goes through here, so tests can answer it (see
/// DialogScript below) and no window opens a QMessageBox or QFileDialog itself.
namespace Dialogs {

enum class MessageKind
{
    Plain,
    Information,
    Error,
    Confirmation
};
enum class Buttons
{
    Ok,
    YesNo,
    YesNoCancel
};
enum class Answer
{
    Ok,
    Yes,
    No,
    Cancel
};

/// The system's information beep.
void Beep();

/// Beeps, then shows the error dialog ("ERROR") with its three lines; an empty
/// instruction reads "Please click OK to continue...".
void ShowErrorDialog(const QString &line1, const QString &line2, const QString &instruction = {});

struct NameEntry
{
    bool confirmed = false;
    QString name;
};
/// The one-line name entry dialog with the given caption and an empty field.
NameEntry ShowNameEntry(const QString &caption = QStringLiteral("New Site Name:"));

/// One of the four message boxes, titled with the application's title.
/// `beep` sounds the information beep first.
Answer ShowMessageBox(MessageKind kind, const QString &text, Buttons buttons = Buttons::Ok, bool beep = true);

/// Shows one of the program's own modal dialogs (`dialog.exec()`); true when
/// it was accepted. Under a dialog script the dialog is not shown: the reply
/// may fill its widgets, then its accept() or reject() runs.
bool ExecDialog(QDialog &dialog);

/// The system's file-open dialog. `filter` is "Display name|*.A;*.B" as the
/// program's browse buttons give it; `current` is what the field being filled
/// holds now, and the dialog opens in openFileStartFolder(current). Returns the
/// chosen full path, or empty.
QString ShowOpenFileDialog(QWidget *parent, const QString &title, const QString &filter,
                           const QString &defaultExtension = {}, const QString &current = {});
/// The system's file-save dialog, opening on `suggested` (a file name, or a
/// full path whose folder exists); it asks before replacing a file. Returns
/// the chosen full path, or empty.
QString ShowSaveFileDialog(QWidget *parent, const QString &title, const QString &filter,
                           const QString &defaultExtension = {}, const QString &suggested = {});
/// The folder a file dialog for a field holding `current` opens in: the folder
/// of that value (an absolute path; the file itself need not exist) when the
/// folder exists, else the folder of the last file chosen in this run of the
/// program when it still exists, else the home folder. Never the working
/// directory, which means nothing to the user.
QString openFileStartFolder(const QString &current);
/// "Programs|*.ZIP;*.EXE" in Qt's form, each pattern also in lower and upper
/// case: "Programs (*.ZIP *.EXE *.zip *.exe)"; several filters joined by ";;".
/// "*.*" stands for every file, as the program's filters mean it: "*".
QString qtFileFilter(const QString &filter);

/// The system's print dialog for `printer`; false when the user cancels.
bool ShowPrintDialog(QWidget *parent, QPrinter &printer);

/// The wait pointer over the whole program; one WaitCursorOff ends every
/// WaitCursorOn before it (they do not nest).
void WaitCursorOn();
void WaitCursorOff();
bool WaitCursorShown();

/// Hands a web address or file link to the user's browser; reports nothing.
void OpenWebAddress(const QString &address);
/// Opens a local file (a report page) in the user's browser from its path;
/// reports nothing (a missing file is the browser's to report).
void OpenLocalPage(const QString &path);

/// The program's general error handler: runs `action`, and shows any error
/// that escapes it (a FileError's message, another exception's text) in an
/// error message box; the program goes on. Returns false when one escaped.
bool Guarded(const std::function<void()> &action);
/// Guarded() under the wait pointer: the longer operations of the windows
/// (loads, saves, deletes) run this way.
bool GuardedWithWaitCursor(const std::function<void()> &action);
/// The text the general error handler shows for an error: a FileError's
/// message, another exception's what().
QString errorText(std::exception_ptr error);
/// Shows an error as the general error handler does (wait cursor off, error box).
void ShowError(std::exception_ptr error);

} // namespace Dialogs

/// The answering seam for tests. While a script is active, no dialog is shown:
/// each question is recorded and answered by the next scripted reply. A
/// question with no reply left fails the test (recorded as unanswered) and is
/// answered with Cancel / an empty result.
namespace DialogScript {

struct Question
{
    enum Kind
    {
        ErrorDialog,
        NameEntry,
        MessageBox,
        OpenFile,
        WebAddress,
        SaveFile,
        Dialog,
        PrintDialog
    } kind;
    QString text =
        {}; // message text, error line 1 + "\n" + line 2, caption, title (file or own dialog) or address
    Dialogs::MessageKind messageKind = Dialogs::MessageKind::Plain;
    Dialogs::Buttons buttons = Dialogs::Buttons::Ok;
    QString detail = {}; // the error dialog's instruction line as shown, the file dialog's Qt filter
    QString defaultExtension = {}; // the file dialog's, without a leading dot
    QString folder = {};           // the folder the file dialog opens in
    QString suggested = {};        // the save dialog's file name
    QUrl url = {};                 // the address that would be handed to the desktop
};

/// Starts scripting (clearing earlier replies and records, and the folder of
/// the last file chosen, so each test starts from the home folder).
void begin();
/// Ends scripting; dialogs are shown for real again.
void end();
bool active();

void answerMessage(Dialogs::Answer answer);
void answerErrorDialog();
/// Answers one of the program's own dialogs (ExecDialog): `fill` acts on its
/// widgets first; then it is accepted, or rejected when `accept` is false.
void answerDialog(bool accept, std::function<void(QDialog &)> fill = {});
void answerNameEntry(bool confirmed, const QString &name = {});
void answerOpenFile(const QString &path);
void answerSaveFile(const QString &path);
/// The print dialog: confirmed, the job goes to `pdfFile` as a PDF document.
void answerPrintDialog(bool confirmed, const QString &pdfFile = {});

/// Every question asked since begin(), in order.
const QList<Question> &asked();
/// Questions that found no reply (should be empty at the end of a test).
int unanswered();
/// Replies not used yet (should be 0 at the end of a test).
int pendingReplies();
/// Information beeps sounded since begin().
int beeps();

/// Scripting for the life of a scope: begin() on creation, end() on destruction.
class Scope
{
public:
    Scope() { begin(); }
    ~Scope() { end(); }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

} // namespace DialogScript
