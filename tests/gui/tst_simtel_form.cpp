/*
 * Tests the Simtel password dialog over a temporary data root holding settings.dat and three site
 * ini files. The fixture also builds a site list of Simtel, Tucows and Simtel 16bit, all marked to
 * post. form() builds the dialog with a sender callback that records each request mail and server
 * and reports m_sendError through done. DialogScript queues answers for message boxes. init begins
 * a script, and cleanup requires every reply to be used before it ends the script. The tests check
 * the prefilled fields, input warnings, refusal of incomplete requests, sending and failed
 * sending, and password storage. They also check how each path changes the rows' P flags and the
 * run's count of sites to post.
 */
#include "ModalDriver.h"
#include "TempDataRoot.h"
#include "submission/SubmissionSession.h"

#include "platform/FlagStore.h"
#include "platform/IniFile.h"
#include "services/SimtelPassword.h"
#include "services/SimtelPasswordDialog.h"
#include "shell/AppContext.h"
#include "shell/Dialogs.h"
#include "store/Workspace.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

/// The Simtel password dialog over a data tree with both Simtel engines and a
/// site list posting to them; the request mail goes to a recording sender
/// here (the mail itself is tested against a real server).
class TestSimtelForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithTheMailSettingsAndGrowsForThePassword();
    void fullNameWarnsOnDotAndParenthesis();
    void refusesIncompleteRequests_data();
    void refusesIncompleteRequests();
    void sentRequestUnmarksOnceAndStoresTheSender();
    void failedSendChangesNothing();
    void acceptedPasswordGoesToBothEngines();
    void closedWithoutPasswordUnmarks();

private:
    // Builds a site list row with the given site name and post flag P. In these tests "Y" means
    // the row is posted and "N" means it is not.
    SiteListEntry row(const char *site, const char *post)
    {
        SiteListEntry e;
        e.Site = QString::fromUtf8(site);
        e.Submit = SiteListEntry::newText();
        e.P = QString::fromUtf8(post);
        return e;
    }
    // Replaces any earlier dialog, and m_form owns the new one. The dialog gets the Simtel
    // password object, the workspace settings, the settings file path and the request recipient
    // address.
    SimtelPasswordDialog *form()
    {
        m_form = std::make_unique<SimtelPasswordDialog>(
            *m_simtel, m_workspace->settings, m_global->tree().settingsFile(),
            QStringLiteral("upload@simtel.example"),
            [this](const SimtelPassword::RequestMail &mail, const QString &smtp,
                   SimtelPasswordDialog::Done done) {
                m_mails.append(mail);
                m_servers.append(smtp);
                // done is called before the sender returns, so the dialog's reaction to the
                // outcome has already happened when the click that sent the mail returns.
                done(m_sendError);
            });
        m_form->show();
        return m_form.get();
    }
    void fillRequest()
    {
        m_form->Edit5()->setText(QStringLiteral("Tool"));
        m_form->Memo1()->setPlainText(QStringLiteral("A tool.\nFor DOS."));
        m_form->authorcheck()->setChecked(true);
    }
    // Reads LOGIN_PASSWORD from the SETTINGS section of a file under the data root. The tests use
    // it to see what the dialog wrote to each Simtel site file.
    QString stored(const char *file) const
    {
        return IniFile(m_root->file(QString::fromUtf8(file)))
            .readString(QStringLiteral("SETTINGS"), QStringLiteral("LOGIN_PASSWORD"));
    }
    // Lists the P flags in site list order, for example "N", "Y", "N" after a sent request.
    QStringList posts() const
    {
        QStringList flags;
        for (const SiteListEntry &e : m_global->session().siteList.entries())
            flags.append(e.P);
        return flags;
    }

    std::unique_ptr<TempDataRoot> m_root;
    std::unique_ptr<MemoryFlagStore> m_flags;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<AppContext> m_global;
    std::unique_ptr<SimtelPassword> m_simtel;
    std::unique_ptr<SimtelPasswordDialog> m_form;
    // Filled by the sender callback, one entry per send, so an empty m_mails proves nothing was
    // sent.
    QList<SimtelPassword::RequestMail> m_mails;
    QStringList m_servers;
    QString m_sendError;
};

void TestSimtelForm::init()
{
    m_root = std::make_unique<TempDataRoot>();
    // The empty PROXY line lets a later test confirm that rewriting settings.dat keeps keys the
    // dialog does not edit.
    m_root->writeBytes(
        QStringLiteral("settings.dat"),
        "[SETTINGS]\r\nSMTP=mail.example\r\nEMAIL=ann@example.com\r\nNAME=Ann Author\r\nPROXY=\r\n");
    m_root->writeBytes(QStringLiteral("sites/Simtel.ini"), "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\n");
    m_root->writeBytes(QStringLiteral("sites/Simtel 16bit.ini"), "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\n");
    m_root->writeBytes(QStringLiteral("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n");
    m_flags = std::make_unique<MemoryFlagStore>();
    m_workspace = std::make_unique<Workspace>();
    m_global = std::make_unique<AppContext>(*m_workspace, *m_flags, m_root->path());
    m_global->CreateDataDirectories();
    // The workspace settings repeat the values in settings.dat. The dialog prefills its fields
    // from these values.
    m_workspace->settings.SMTP = QStringLiteral("mail.example");
    m_workspace->settings.EMAIL = QStringLiteral("ann@example.com");
    m_workspace->settings.NAME = QStringLiteral("Ann Author");
    // Tucows sits between the two Simtel rows, so the tests can show that only the Simtel rows
    // lose their post flag.
    m_global->session().siteList.setEntries(
        {row("Simtel", "Y"), row("Tucows", "Y"), row("Simtel 16bit", "Y")});
    // The run is verified after the site list is set. The sitesToPost baselines in the tests
    // depend on this.
    m_global->session().run.VerifyRun();
    m_simtel = std::make_unique<SimtelPassword>(m_global->tree(), m_global->session());
    m_mails.clear();
    m_servers.clear();
    m_sendError.clear();
    DialogScript::begin();
}

void TestSimtelForm::cleanup()
{
    // The dialog is destroyed before the script counts are checked. Anything it asks while closing
    // is therefore included.
    m_form.reset();
    // Both counts must be zero: no scripted reply was left unused and no message went without a
    // reply.
    QCOMPARE(DialogScript::unanswered(), 0);
    QCOMPARE(DialogScript::pendingReplies(), 0);
    DialogScript::end();
    // Torn down in reverse order of construction, because m_simtel was built from m_global's tree
    // and session.
    m_simtel.reset();
    m_global.reset();
    m_workspace.reset();
    m_flags.reset();
    m_root.reset();
}

void TestSimtelForm::opensWithTheMailSettingsAndGrowsForThePassword()
{
    SimtelPasswordDialog *f = form();
    QCOMPARE(f->windowTitle(), QStringLiteral("Simtel Password - PLEASE READ!"));
    QCOMPARE(f->Edit3()->text(), QStringLiteral("mail.example"));
    QCOMPARE(f->Edit2()->text(), QStringLiteral("ann@example.com"));
    QCOMPARE(f->Edit1()->text(), QStringLiteral("Ann Author"));
    QCOMPARE(f->Edit4()->echoMode(), QLineEdit::Password);
    QVERIFY(f->okbox()->font().bold());
    // The closed height is the baseline. Opening the password section must grow the dialog by at
    // least the OpenHeight to ClosedHeight difference, and closing it must restore the exact
    // height.
    const int closed = f->height();
    QVERIFY(closed >= SimtelPasswordDialog::ClosedHeight);
    QVERIFY(!f->passwordSection()->isVisible());
    QTest::mouseClick(f->okbox(), Qt::LeftButton);
    QVERIFY(f->passwordSection()->isVisible());
    QVERIFY(f->height() >= closed + (SimtelPasswordDialog::OpenHeight - SimtelPasswordDialog::ClosedHeight));
    QTest::mouseClick(f->okbox(), Qt::LeftButton);
    QCOMPARE(f->height(), closed);
    m_form->close();
}

void TestSimtelForm::fullNameWarnsOnDotAndParenthesis()
{
    SimtelPasswordDialog *f = form();
    f->Edit1()->clear();
    // Two replies are queued because the typed name contains both a dot and a parenthesis, and
    // each one raises a warning. The text is still kept as typed.
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QTest::keyClicks(f->Edit1(), QStringLiteral("Ann B. (Jr"));
    QCOMPARE(f->Edit1()->text(), QStringLiteral("Ann B. (Jr"));
    QCOMPARE(DialogScript::asked().size(), 2);
    QCOMPARE(
        DialogScript::asked().first().text,
        QStringLiteral("This field should contain your FULL NAME.  You have entered an invalid character."));
    m_form->close();
}

// Each of the five fields is emptied in turn with the author box checked, and all give the same
// message. The last row fills every field but leaves the author box unchecked.
void TestSimtelForm::refusesIncompleteRequests_data()
{
    QTest::addColumn<QString>("empty");
    QTest::addColumn<bool>("author");
    QTest::addColumn<QString>("message");
    const QString fields =
        QStringLiteral("You must enter valid information in all fields.  If any of your information "
                       "is not valid, Simtel will reject your request.");
    for (const char *field : {"Edit1", "Edit2", "Edit3", "Edit5", "Memo1"})
        QTest::newRow(field) << QString::fromLatin1(field) << true << fields;
    QTest::newRow("not the author") << QString() << false
                                    << QStringLiteral(
                                           "You did not check the Author checkbox.  If you are not the "
                                           "author or the author's authorized agent, you cannot upload to "
                                           "Simtel.");
}

void TestSimtelForm::refusesIncompleteRequests()
{
    QFETCH(QString, empty);
    QFETCH(bool, author);
    QFETCH(QString, message);
    SimtelPasswordDialog *f = form();
    fillRequest();
    f->authorcheck()->setChecked(author);
    // The row name is used as a QLineEdit object name. Memo1 is a QPlainTextEdit and is not found
    // by this lookup, so it is cleared separately. The author row has no field to empty.
    if (auto *edit = empty.isEmpty() ? nullptr : f->findChild<QLineEdit *>(empty))
        edit->clear();
    if (empty == QLatin1String("Memo1"))
        f->Memo1()->clear();
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QTest::mouseClick(f->Button1(), Qt::LeftButton);
    // A refused request raises one message and sends nothing. The dialog stays open.
    QCOMPARE(DialogScript::asked().last().text, message);
    QVERIFY(m_mails.isEmpty());
    QVERIFY(f->isVisible());
    m_form->close();
}

void TestSimtelForm::sentRequestUnmarksOnceAndStoresTheSender()
{
    SimtelPasswordDialog *f = form();
    fillRequest();
    f->Edit1()->setText(QStringLiteral("Ann Q Author"));
    // The server text, port included, reaches the sender exactly as typed.
    f->Edit3()->setText(QStringLiteral("smtp.example:2525"));
    // Taken before sending. Two Simtel rows are marked to post, so a successful send must lower
    // the count by two.
    const int before = m_global->session().run.sitesToPost();
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QTest::mouseClick(f->Button1(), Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QCOMPARE(DialogScript::asked().first().text, QStringLiteral("Message sent successfully to server"));
    QCOMPARE(m_mails.size(), 1);
    QCOMPARE(m_servers.first(), QStringLiteral("smtp.example:2525"));
    const SimtelPassword::RequestMail &mail = m_mails.first();
    QCOMPARE(mail.fromAddress, QStringLiteral("ann@example.com"));
    QCOMPARE(mail.fromName, QStringLiteral("Ann Q Author"));
    QCOMPARE(mail.recipient, QStringLiteral("upload@simtel.example"));
    // The subject ends with the application name from Edit5. The body turns the memo's newlines
    // into CRLF and names the sender from the edited full name.
    QCOMPARE(mail.subject, QStringLiteral("Simtel Upload Request - Tool"));
    QCOMPARE(mail.headerLines, (QStringList{QStringLiteral("Reply-To: ann@example.com"),
                                            QStringLiteral("X-Mailer: Sendora 2.17")}));
    QCOMPARE(mail.body,
             QStringLiteral("Application Name: Tool\r\n\r\nA tool.\r\nFor DOS.\r\n\r\n"
                            "Request for upload instructions by:\r\nAnn Q Author\r\nann@example.com\r\n\r\n"
                            "This Sendora user has indicated that he/she is\r\n"
                            "the author or the author's authorized agent.\r\n\r\n\r\n==\r\n"
                            "Request processed through Sendora"));
    // Both Simtel rows out of the run, each counted once.
    QCOMPARE(posts(), (QStringList{QStringLiteral("N"), QStringLiteral("Y"), QStringLiteral("N")}));
    QCOMPARE(m_global->session().run.sitesToPost(), before - 2);
    // A successful send writes the edited server and name back to the workspace settings and to
    // settings.dat. The PROXY line must survive the rewrite.
    QCOMPARE(m_workspace->settings.SMTP, QStringLiteral("smtp.example:2525"));
    QCOMPARE(m_workspace->settings.NAME, QStringLiteral("Ann Q Author"));
    const QByteArray settings = m_root->readBytes(QStringLiteral("settings.dat"));
    QVERIFY(settings.contains("SMTP=smtp.example:2525\r\n"));
    QVERIFY(settings.contains("NAME=Ann Q Author\r\n"));
    QVERIFY(settings.contains("PROXY=\r\n"));
}

void TestSimtelForm::failedSendChangesNothing()
{
    SimtelPasswordDialog *f = form();
    fillRequest();
    // A non-empty error from the sender makes the send fail. The dialog then shows that error as
    // an Error message and stays open.
    m_sendError = QStringLiteral("Failed to connect to the mail server");
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QTest::mouseClick(f->Button1(), Qt::LeftButton);
    QVERIFY(f->isVisible());
    QCOMPARE(DialogScript::asked().first().text, m_sendError);
    QCOMPARE(DialogScript::asked().first().messageKind, Dialogs::MessageKind::Error);
    QCOMPARE(posts(), (QStringList{QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")}));
    // A password is typed before closing, and every flag stays set. The
    // closedWithoutPasswordUnmarks test instead presses Button2 with an empty password and loses a
    // flag.
    f->Edit4()->setText(QStringLiteral("typed"));
    m_form->close();
    QCOMPARE(posts(), (QStringList{QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")}));
}

void TestSimtelForm::acceptedPasswordGoesToBothEngines()
{
    SimtelPasswordDialog *f = form();
    QTest::mouseClick(f->okbox(), Qt::LeftButton);
    QTest::keyClicks(f->Edit4(), QStringLiteral("up-load"));
    // Accepting a password closes the dialog. It stores the password in SimtelPassword and in both
    // Simtel site files, and it leaves every post flag set.
    QTest::mouseClick(f->Button2(), Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QCOMPARE(m_simtel->password(), QStringLiteral("up-load"));
    QCOMPARE(stored("sites/Simtel.ini"), QStringLiteral("up-load"));
    QCOMPARE(stored("sites/Simtel 16bit.ini"), QStringLiteral("up-load"));
    QCOMPARE(posts(), (QStringList{QStringLiteral("Y"), QStringLiteral("Y"), QStringLiteral("Y")}));
}

void TestSimtelForm::closedWithoutPasswordUnmarks()
{
    // Only Simtel 16bit is still marked to post, and the run is verified again so the baseline
    // matches this list. The expected drop of one shows that the row already marked "N" is not
    // counted again.
    m_global->session().siteList.setEntries({row("Simtel", "N"), row("Simtel 16bit", "Y")});
    m_global->session().run.VerifyRun();
    const int before = m_global->session().run.sitesToPost();
    SimtelPasswordDialog *f = form();
    QTest::mouseClick(f->okbox(), Qt::LeftButton);
    QTest::mouseClick(f->Button2(), Qt::LeftButton);
    QVERIFY(!f->isVisible());
    QCOMPARE(posts(), (QStringList{QStringLiteral("N"), QStringLiteral("N")}));
    QCOMPARE(m_global->session().run.sitesToPost(), before - 1);
    QVERIFY(m_simtel->password().isEmpty());
}

QTEST_MAIN(TestSimtelForm)
#include "store/DataTree.h"
#include "tst_simtel_form.moc"
