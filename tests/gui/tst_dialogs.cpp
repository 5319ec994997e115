/*
 * Checks the Dialogs helpers in two ways. Real dialogs are found through onNextModal and driven by
 * clicks and keys while the Dialogs call that opened them waits. The DialogScript mode answers
 * each call in order from queued replies and records every question with its kind, text and
 * detail. Besides these, the filter conversion is checked as plain data, and the wait cursor is
 * checked against QGuiApplication's override cursor.
 */
#include "ModalDriver.h"
#include "TempDataRoot.h"

#include "shell/AppInfo.h"
#include "shell/Dialogs.h"
#include "shell/ErrorDialog.h"
#include "shell/SiteEntryDialog.h"

#include "platform/FileError.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using Dialogs::Answer;
using Dialogs::Buttons;
using Dialogs::MessageKind;

// Needed so the enum types can be data columns in addColumn and be read back with QFETCH.
Q_DECLARE_METATYPE(Dialogs::Answer)
Q_DECLARE_METATYPE(Dialogs::Buttons)
Q_DECLARE_METATYPE(Dialogs::MessageKind)

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void errorDialogShowsItsThreeLines_data();
    void errorDialogShowsItsThreeLines();
    void errorDialogSecondLineWrapsToThreeLines();

    void nameEntryResult_data();
    void nameEntryResult();

    void messageBoxAnswers_data();
    void messageBoxAnswers();

    void fileFilterInQtForm_data();
    void fileFilterInQtForm();
    void openFileDialogReturnsTheChosenFile();

    void waitCursorDoesNotNest();

    void scriptRecordsAndAnswersInOrder();
    void scriptCountsMissingAndMismatchedReplies();
    void guardedShowsTheErrorAndGoesOn();
};

void TestDialogs::cleanup()
{
    // cleanup runs after each test function, even a failed one, so no script or wait cursor
    // reaches the next test; an open modal here would mean a callback did not close its dialog.
    DialogScript::end();
    Dialogs::WaitCursorOff();
    QVERIFY(!QApplication::activeModalWidget());
}

void TestDialogs::errorDialogShowsItsThreeLines_data()
{
    QTest::addColumn<QString>("instruction");
    QTest::addColumn<QString>("shown");
    // An empty instruction is shown as a default line; a given one is shown unchanged.
    QTest::newRow("empty instruction") << QString() << QStringLiteral("Please click OK to continue...");
    QTest::newRow("given instruction") << QStringLiteral("Fix the name, then save again.")
                                       << QStringLiteral("Fix the name, then save again.");
}

void TestDialogs::errorDialogShowsItsThreeLines()
{
    QFETCH(QString, instruction);
    QFETCH(QString, shown);

    bool timedOut = false;
    QString title, line1, line2, instructionText;
    bool onTop = false, okIsDefault = false, rightAligned = false;
    QColor line1Colour;
    onNextModal<ErrorDialog>(
        [&](ErrorDialog *form) {
            title = form->windowTitle();
            onTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // Children are found by object name, so renaming LblLine1, LblLine2, InstructionLbl or
            // OkBtn in the form breaks these lookups.
            line1 = form->findChild<QLabel *>(QStringLiteral("LblLine1"))->text();
            line1Colour = form->LblLine1()->palette().color(QPalette::WindowText);
            line2 = form->findChild<QLabel *>(QStringLiteral("LblLine2"))->text();
            auto *instructionLbl = form->findChild<QLabel *>(QStringLiteral("InstructionLbl"));
            instructionText = instructionLbl->text();
            rightAligned = instructionLbl->alignment().testFlag(Qt::AlignRight);
            auto *ok = form->findChild<QPushButton *>(QStringLiteral("OkBtn"));
            // The ampersand makes O the button's mnemonic; the button must also be the default, so
            // Enter takes it.
            okIsDefault = ok->isDefault() && ok->text() == QLatin1String("&Ok");
            // The instruction stands beside the button, on its left.
            rightAligned = rightAligned && instructionLbl->geometry().right() < ok->geometry().left() &&
                           instructionLbl->geometry().bottom() > ok->geometry().top();
            QTest::mouseClick(ok, Qt::LeftButton);
        },
        &timedOut);
    Dialogs::ShowErrorDialog(QStringLiteral("Site name missing"), QStringLiteral("Every site needs a name."),
                             instruction);

    QVERIFY(!timedOut);
    QCOMPARE(title, QStringLiteral("ERROR"));
    QVERIFY(onTop);
    QCOMPARE(line1, QStringLiteral("Site name missing"));
    QCOMPARE(line1Colour, QColor(0x80, 0x00, 0x00));
    QCOMPARE(line2, QStringLiteral("Every site needs a name."));
    QCOMPARE(instructionText, shown);
    QVERIFY(rightAligned);
    QVERIFY(okIsDefault);
}

void TestDialogs::errorDialogSecondLineWrapsToThreeLines()
{
    ErrorDialog form;
    // 200 copies of "word " make 1000 characters, far more than one line, so the label must wrap;
    // the height checks then allow more than two lines but at most three.
    const QString longText = QStringLiteral("word ").repeated(200);
    form.setLines(QStringLiteral("Line one"), longText, {});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int lineSpacing = form.LblLine2()->fontMetrics().lineSpacing();
    QVERIFY(form.LblLine2()->wordWrap());
    QVERIFY(form.LblLine2()->height() > lineSpacing * 2);
    QVERIFY(form.LblLine2()->height() <= lineSpacing * 3);

    // Enter closes it with OK.
    QTest::keyClick(&form, Qt::Key_Return);
    // OK is the default button, so Return accepts the dialog.
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

void TestDialogs::nameEntryResult_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("name");
    // Cancel and Escape drop whatever was typed, OK confirms even an empty field, and the name
    // comes back untrimmed, spaces included.
    QTest::newRow("cancel with a name typed") << QStringLiteral("New Company Name") << QStringLiteral("Acme")
                                              << QStringLiteral("cancel") << false << QString();
    QTest::newRow("escape with a name typed")
        << QString() << QStringLiteral("Acme") << QStringLiteral("escape") << false << QString();
    QTest::newRow("ok with an empty field")
        << QStringLiteral("New Application Name") << QString() << QStringLiteral("ok") << true << QString();
    QTest::newRow("ok with a name") << QString() << QStringLiteral("  Acme Tools ") << QStringLiteral("ok")
                                    << true << QStringLiteral("  Acme Tools ");
    QTest::newRow("enter with a name")
        << QString() << QStringLiteral("Bolt") << QStringLiteral("enter") << true << QStringLiteral("Bolt");
}

void TestDialogs::nameEntryResult()
{
    QFETCH(QString, caption);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(bool, confirmed);
    QFETCH(QString, name);

    bool timedOut = false;
    QString title, fieldBefore;
    onNextModal<SiteEntryDialog>(
        [&](SiteEntryDialog *form) {
            title = form->windowTitle();
            auto *edit = form->findChild<QLineEdit *>(QStringLiteral("NameEdit"));
            fieldBefore = edit->text();
            QTest::keyClicks(edit, typed);
            if (how == QLatin1String("cancel"))
                QTest::mouseClick(form->CancelBtn(), Qt::LeftButton);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(edit, Qt::Key_Escape);
            else if (how == QLatin1String("enter"))
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::mouseClick(form->OkBtn(), Qt::LeftButton);
        },
        &timedOut);
    // An empty caption calls the overload without one, whose title is checked to be the default
    // New Site Name: prompt.
    const Dialogs::NameEntry result =
        caption.isEmpty() ? Dialogs::ShowNameEntry() : Dialogs::ShowNameEntry(caption);

    QVERIFY(!timedOut);
    QCOMPARE(title, caption.isEmpty() ? QStringLiteral("New Site Name:") : caption);
    // The field starts empty every time, so the typed text is the whole result.
    QVERIFY(fieldBefore.isEmpty());
    QCOMPARE(result.confirmed, confirmed);
    QCOMPARE(result.name, name);
}

void TestDialogs::messageBoxAnswers_data()
{
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("press"); // a standard button, or 0 for Escape
    QTest::addColumn<Answer>("answer");
    QTest::newRow("plain") << MessageKind::Plain << Buttons::Ok << int(QMessageBox::NoIcon)
                           << int(QMessageBox::Ok) << Answer::Ok;
    QTest::newRow("information") << MessageKind::Information << Buttons::Ok << int(QMessageBox::Information)
                                 << int(QMessageBox::Ok) << Answer::Ok;
    // Escape gives Ok when Ok is the only button, No for Yes/No, and Cancel for Yes/No/Cancel.
    QTest::newRow("error, escape") << MessageKind::Error << Buttons::Ok << int(QMessageBox::Critical) << 0
                                   << Answer::Ok;
    QTest::newRow("yes/no: yes") << MessageKind::Confirmation << Buttons::YesNo << int(QMessageBox::Question)
                                 << int(QMessageBox::Yes) << Answer::Yes;
    QTest::newRow("yes/no: escape") << MessageKind::Confirmation << Buttons::YesNo
                                    << int(QMessageBox::Question) << 0 << Answer::No;
    QTest::newRow("yes/no/cancel: no") << MessageKind::Confirmation << Buttons::YesNoCancel
                                       << int(QMessageBox::Question) << int(QMessageBox::No) << Answer::No;
    QTest::newRow("yes/no/cancel: escape") << MessageKind::Confirmation << Buttons::YesNoCancel
                                           << int(QMessageBox::Question) << 0 << Answer::Cancel;
}

void TestDialogs::messageBoxAnswers()
{
    QFETCH(MessageKind, kind);
    QFETCH(Buttons, buttons);
    QFETCH(int, icon);
    QFETCH(int, press);
    QFETCH(Answer, answer);

    bool timedOut = false;
    QString title, text;
    int shownIcon = -1;
    bool hasPicture = false;
    QMessageBox::StandardButtons shownButtons;
    onNextModal<QMessageBox>(
        [&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            // A pixmap is required even for NoIcon, where icon() reports no standard icon.
            hasPicture = !box->iconPixmap().isNull();
            shownButtons = box->standardButtons();
            if (press == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(box->button(QMessageBox::StandardButton(press)), Qt::LeftButton);
        },
        &timedOut);
    const Answer result =
        Dialogs::ShowMessageBox(kind, QStringLiteral("Would you like to save Acme?"), buttons);

    QVERIFY(!timedOut);
    // The title is the program's name for every kind.
    QCOMPARE(title, QStringLiteral("Sendora"));
    QCOMPARE(text, QStringLiteral("Would you like to save Acme?"));
    QCOMPARE(shownIcon, icon);
    QVERIFY(hasPicture); // every kind has its icon; the plain box shows the program's mark
    // The buttons shown follow the Buttons value alone, whatever the message kind.
    const QMessageBox::StandardButtons expected =
        buttons == Buttons::Ok      ? QMessageBox::Ok
        : buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                    : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QCOMPARE(shownButtons, expected);
    QCOMPARE(result, answer);
}

void TestDialogs::fileFilterInQtForm_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("qt");
    // The conversion splits on | into name and pattern pairs and splits patterns on ; with spaces
    // dropped. After the given patterns it appends each one's other-case copy, so *.ZIP;*.EXE
    // gives *.ZIP *.EXE *.zip *.exe. Pairs are joined with ;;.
    QTest::newRow("program archives")
        << QStringLiteral("Programs|*.ZIP;*.EXE") << QStringLiteral("Programs (*.ZIP *.EXE *.zip *.exe)");
    QTest::newRow("lower case given")
        << QStringLiteral("Icons|*.ico") << QStringLiteral("Icons (*.ico *.ICO)");
    QTest::newRow("two filters") << QStringLiteral("Pictures|*.GIF; *.jpg|All files|*.*")
                                 << QStringLiteral("Pictures (*.GIF *.jpg *.gif *.JPG);;All files (*)");
    // "*.*" means every file, as on the system the filters were written for;
    // taken literally it would hide the files whose names have no dot.
    QTest::newRow("every file") << QStringLiteral("Files|*.*") << QStringLiteral("Files (*)");
    // *.* turns into * where it stands and gets no copy, while *.ZIP still gains *.zip at the end.
    QTest::newRow("every file beside others")
        << QStringLiteral("Any|*.ZIP;*.*") << QStringLiteral("Any (*.ZIP * *.zip)");
    // Without a |, the whole string is both the name and the pattern.
    QTest::newRow("patterns only") << QStringLiteral("*.txt") << QStringLiteral("*.txt (*.txt *.TXT)");
    QTest::newRow("none") << QString() << QString();
}

void TestDialogs::fileFilterInQtForm()
{
    QFETCH(QString, filter);
    QFETCH(QString, qt);
    QCOMPARE(Dialogs::qtFileFilter(filter), qt);
}

void TestDialogs::openFileDialogReturnsTheChosenFile()
{
    TempDataRoot dir;
    dir.writeBytes(QStringLiteral("programs/setup.exe"), "MZ");
    dir.writeBytes(QStringLiteral("programs/readme.txt"), "text");
    dir.writeBytes(QStringLiteral("older/app.zip"), "PK");
    const QString chosen = dir.file(QStringLiteral("programs/setup.exe"));
    // Compares canonical paths so that a temporary folder reached through a symbolic link still
    // matches what the dialog reports; canonicalFilePath resolves links and needs the folder to
    // exist.
    const auto canonical = [](const QString &folder) { return QFileInfo(folder).canonicalFilePath(); };

    bool timedOut = false;
    QStringList filters;
    QString title, suffix, folder;
    onNextModal<QFileDialog>(
        [&](QFileDialog *dialog) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            folder = dialog->directory().absolutePath();
            // selectFile sets the choice that ShowOpenFileDialog returns after the accept.
            dialog->selectFile(chosen);
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept checks the choice
        },
        &timedOut);
    // The field holds a file of another folder: the dialog opens there.
    const QString result = Dialogs::ShowOpenFileDialog(
        nullptr, QStringLiteral("Select Program"), QStringLiteral("Programs|*.ZIP;*.EXE"),
        QStringLiteral(".zip"), dir.file(QStringLiteral("older/app.zip")));
    QVERIFY(!timedOut);
    QCOMPARE(title, QStringLiteral("Select Program"));
    QCOMPARE(filters, QStringList{QStringLiteral("Programs (*.ZIP *.EXE *.zip *.exe)")});
    // The default suffix is given with a leading dot and set without it.
    QCOMPARE(suffix, QStringLiteral("zip"));
    QCOMPARE(canonical(folder), canonical(dir.file(QStringLiteral("older"))));
    QCOMPARE(result, chosen);

    // Cancelling chooses nothing; an empty field opens where the last file was chosen.
    onNextModal<QFileDialog>(
        [&](QFileDialog *dialog) {
            folder = dialog->directory().absolutePath();
            dialog->reject();
        },
        &timedOut);
    // Rejecting the dialog returns an empty string.
    QVERIFY(Dialogs::ShowOpenFileDialog(nullptr, QStringLiteral("Select Program"),
                                        QStringLiteral("Programs|*.ZIP"))
                .isEmpty());
    QVERIFY(!timedOut);
    // The folder is that of the file chosen in the first call, not the older folder it opened in,
    // so the last choice is remembered between calls.
    QCOMPARE(canonical(folder), canonical(dir.file(QStringLiteral("programs"))));
}

void TestDialogs::waitCursorDoesNotNest()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    Dialogs::WaitCursorOn();
    QVERIFY(Dialogs::WaitCursorShown());
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Override cursors stack in QGuiApplication, so a second On that pushed again would leave one
    // cursor after the single Off; none is left here.
    Dialogs::WaitCursorOn();
    Dialogs::WaitCursorOff();
    QVERIFY(!Dialogs::WaitCursorShown());
    QVERIFY(!QGuiApplication::overrideCursor());
    // A second Off is harmless.
    Dialogs::WaitCursorOff();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestDialogs::scriptRecordsAndAnswersInOrder()
{
    // Within the scope, every Dialogs call below is answered from the replies queued next instead
    // of showing a dialog.
    DialogScript::Scope script;
    QVERIFY(DialogScript::active());
    // Replies are taken in the order of the calls, each by a call of the matching kind.
    // OpenWebAddress takes none, so five replies serve six recorded questions.
    DialogScript::answerMessage(Answer::No);
    DialogScript::answerNameEntry(true, QStringLiteral("Acme"));
    DialogScript::answerNameEntry(false, QStringLiteral("typed but cancelled"));
    DialogScript::answerErrorDialog();
    DialogScript::answerOpenFile(QStringLiteral("/tmp/app.zip"));

    QCOMPARE(
        Dialogs::ShowMessageBox(MessageKind::Confirmation, QStringLiteral("Save?"), Buttons::YesNoCancel),
        Answer::No);
    Dialogs::WaitCursorOn(); // the wait cursor works while scripting
    QVERIFY(QGuiApplication::overrideCursor());
    Dialogs::WaitCursorOff();
    const auto entry = Dialogs::ShowNameEntry(QStringLiteral("New Company Name"));
    QVERIFY(entry.confirmed);
    QCOMPARE(entry.name, QStringLiteral("Acme"));
    const auto cancelled = Dialogs::ShowNameEntry();
    QVERIFY(!cancelled.confirmed);
    QVERIFY(cancelled.name.isEmpty());
    Dialogs::OpenWebAddress(QStringLiteral("https://example.org/"));
    Dialogs::ShowErrorDialog(QStringLiteral("One"), QStringLiteral("Two"));
    QCOMPARE(Dialogs::ShowOpenFileDialog(nullptr, QStringLiteral("Pick"), QStringLiteral("Zip|*.zip")),
             QStringLiteral("/tmp/app.zip"));

    QVERIFY(!QApplication::activeModalWidget());
    const auto &asked = DialogScript::asked();
    QCOMPARE(asked.size(), 6);
    QCOMPARE(asked[0].kind, DialogScript::Question::MessageBox);
    QCOMPARE(asked[0].text, QStringLiteral("Save?"));
    QCOMPARE(asked[0].messageKind, MessageKind::Confirmation);
    QCOMPARE(asked[0].buttons, Buttons::YesNoCancel);
    QCOMPARE(asked[1].kind, DialogScript::Question::NameEntry);
    QCOMPARE(asked[1].text, QStringLiteral("New Company Name"));
    QCOMPARE(asked[2].text, QStringLiteral("New Site Name:"));
    QCOMPARE(asked[3].kind, DialogScript::Question::WebAddress);
    QCOMPARE(asked[3].text, QStringLiteral("https://example.org/"));
    QCOMPARE(asked[4].kind, DialogScript::Question::ErrorDialog);
    // The error dialog's two lines are recorded joined by a newline, and its detail holds the
    // default instruction, since none was given.
    QCOMPARE(asked[4].text, QStringLiteral("One\nTwo"));
    QCOMPARE(asked[4].detail, QStringLiteral("Please click OK to continue..."));
    QCOMPARE(asked[5].kind, DialogScript::Question::OpenFile);
    // The open-file detail is the filter after conversion to Qt's form.
    QCOMPARE(asked[5].detail, QStringLiteral("Zip (*.zip *.ZIP)"));
    // Both counts at zero mean every call found its reply and no reply was left over.
    QCOMPARE(DialogScript::unanswered(), 0);
    QCOMPARE(DialogScript::pendingReplies(), 0);
    // The message box and the error dialog beeped; the name entry does not.
    QCOMPARE(DialogScript::beeps(), 2);
}

void TestDialogs::scriptCountsMissingAndMismatchedReplies()
{
    // Started with begin(); the end() in cleanup turns the script off if a check below fails
    // first.
    DialogScript::begin();
    DialogScript::answerNameEntry(true, QStringLiteral("Acme"));
    // A message box meets a name entry reply: unanswered, the reply stays.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("found a reply for a name entry")));
    // The message box gives Cancel, the same as Escape on these buttons, and counts as unanswered;
    // the name-entry reply stays queued for the next call.
    QCOMPARE(
        Dialogs::ShowMessageBox(MessageKind::Confirmation, QStringLiteral("Save?"), Buttons::YesNoCancel),
        Answer::Cancel);
    QCOMPARE(DialogScript::unanswered(), 1);
    QCOMPARE(DialogScript::pendingReplies(), 1);
    QCOMPARE(Dialogs::ShowNameEntry().name, QStringLiteral("Acme"));

    // Nothing left: the safe answers.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no reply left")));
    QCOMPARE(Dialogs::ShowMessageBox(MessageKind::Confirmation, QStringLiteral("Delete?"), Buttons::YesNo),
             Answer::No);
    // Each ignoreMessage must come before the call that warns, and it fails the test if no such
    // warning follows.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no reply left")));
    QVERIFY(!Dialogs::ShowNameEntry().confirmed);
    // Three unanswered: the mismatched message box and the two calls that found no reply left.
    QCOMPARE(DialogScript::unanswered(), 3);

    // begin() starts afresh; end() shows dialogs for real again.
    DialogScript::begin();
    QVERIFY(DialogScript::asked().isEmpty());
    QCOMPARE(DialogScript::unanswered(), 0);
    DialogScript::end();
    QVERIFY(!DialogScript::active());
}

void TestDialogs::guardedShowsTheErrorAndGoesOn()
{
    struct Case
    {
        const char *name;
        std::function<void()> action;
        bool ok;
        QString shown;
    };
    // Each case throws a different kind of value. The expected message is the FileError text,
    // what() of a std::exception, or a fixed line for anything else, such as the int 42.
    const Case cases[] = {
        {"file error", [] { throw FileError::cannotCreate(QStringLiteral("/data/Acme.dat")); }, false,
         QStringLiteral("Cannot create file /data/Acme.dat")},
        {"other error", [] { throw std::runtime_error("Disk quota exceeded"); }, false,
         QStringLiteral("Disk quota exceeded")},
        {"unknown error", [] { throw 42; }, false, QStringLiteral("An unexpected error occurred.")},
        {"no error", [] {}, true, QString()},
    };
    for (const Case &c : cases) {
        // A fresh script for each case, so asked() holds only that case's message and the reply
        // queued for it.
        DialogScript::Scope script;
        if (!c.ok)
            DialogScript::answerMessage(Answer::Ok);
        // Turned on first to see what Guarded does with it: off after an error, left on after
        // success.
        Dialogs::WaitCursorOn();
        const bool ok = Dialogs::Guarded([&] { c.action(); });
        // QVERIFY2 names the case, since the loop runs them all under one test function.
        QVERIFY2(ok == c.ok, c.name);
        if (c.ok) {
            QVERIFY2(DialogScript::asked().isEmpty(), c.name);
            QVERIFY(Dialogs::WaitCursorShown());
            Dialogs::WaitCursorOff();
        } else {
            QCOMPARE(DialogScript::asked().size(), 1);
            QCOMPARE(DialogScript::asked()[0].messageKind, MessageKind::Error);
            QCOMPARE(DialogScript::asked()[0].text, c.shown);
            QVERIFY2(!Dialogs::WaitCursorShown(), c.name);
        }
        QCOMPARE(DialogScript::unanswered(), 0);
    }
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
