/*
 * Checks that the mail setup dialog writes its edits back into a MailSetup on OK and leaves the
 * MailSetup untouched on Cancel. The same SetupDialog and MailSetup are used across two scripted
 * runs, so the second run also shows that the first run's stored server comes back into the
 * dialog. onNextModal registers a script for the next SetupDialog shown, and the test then starts
 * that dialog with Execute. After each run the test asserts that timedOut is still false.
 */
#include "ModalDriver.h"

#include "submission/MailSetup.h"
#include "submission/SetupDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

/// The mail setup dialog that a message about to go out without a server shows.
class TestSetupDlg : public QObject
{
    Q_OBJECT

private slots:
    void okWritesTheThreeFieldsBackAndCancelKeepsThem();
};

void TestSetupDlg::okWritesTheThreeFieldsBackAndCancelKeepsThem()
{
    SetupDialog dialog;
    MailSetup setup;
    setup.EMailAddress = QStringLiteral("jo@example.com");
    setup.Name = QStringLiteral("Jo");
    setup.Port = 587;

    bool timedOut = false;
    // The script acts on the dialog as shown; the test then asserts that Execute returned true for
    // OK and that timedOut stayed false.
    onNextModal<SetupDialog>(
        [](SetupDialog *shown) {
            QCOMPARE(shown->windowTitle(), QStringLiteral("Email Setup"));
            // The server field starts empty because the MailSetup has no SMTPServer set. The
            // address field is filled from EMailAddress.
            QVERIFY(shown->ServerEdit()->text().isEmpty());
            QCOMPARE(shown->AddressEdit()->text(), QStringLiteral("jo@example.com"));
            // The server is typed with spaces around it, yet the expected SMTPServer has none, so
            // OK must store the trimmed text.
            QTest::keyClicks(shown->ServerEdit(), QStringLiteral(" mail.example.com "));
            shown->NameEdit()->setText(QStringLiteral("Jo Author"));
            QTest::mouseClick(shown->OKBtn(), Qt::LeftButton);
        },
        &timedOut);
    QVERIFY(dialog.Execute(setup));
    QVERIFY(!timedOut);
    QCOMPARE(setup.SMTPServer, QStringLiteral("mail.example.com"));
    QCOMPARE(setup.Name, QStringLiteral("Jo Author"));
    // The port was never edited in the dialog, so OK must keep the value 587 as it was.
    QCOMPARE(setup.Port, 587);

    // The same dialog again: Cancel leaves the setup as it was.
    onNextModal<SetupDialog>(
        [](SetupDialog *shown) {
            // The server stored by the first OK is shown again. Clearing it before Cancel shows
            // that Cancel does not write the field back.
            QCOMPARE(shown->ServerEdit()->text(), QStringLiteral("mail.example.com"));
            shown->ServerEdit()->clear();
            QTest::mouseClick(shown->CancelBtn(), Qt::LeftButton);
        },
        &timedOut);
    QVERIFY(!dialog.Execute(setup));
    QVERIFY(!timedOut);
    QCOMPARE(setup.SMTPServer, QStringLiteral("mail.example.com"));
}

QTEST_MAIN(TestSetupDlg)
#include "tst_setupdlg.moc"
