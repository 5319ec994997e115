/*
 * Tests ContributeDialog, which mails a site's engine files to a fixed recipient, over a temporary
 * data tree that holds one site's ini, category file and script. The dialog gets a sender callback
 * that records each mail and reports a chosen error back through done. The tests check that an
 * incomplete contact sends nothing, and that a submit sends one mail with three attachments, the
 * ini's login fields blanked. Dialog answers are queued through DialogScript, and cleanup checks
 * that every one was used.
 */
#include "TempDataRoot.h"

#include "platform/FlagStore.h"
#include "services/ContributeDialog.h"
#include "services/EngineContribution.h"
#include "shell/AppContext.h"
#include "shell/Dialogs.h"
#include "store/CompanyProfile.h"
#include "store/Workspace.h"

#include <QPushButton>
#include <QTest>

/// The contribution dialog over a data tree with a user's engine; the mail
/// goes to a recording sender here (the mail itself is tested against a real
/// server).
class TestContributeForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void incompleteContactSendsNothing_data();
    void incompleteContactSendsNothing();
    void submitSendsTheEngine_data();
    void submitSendsTheEngine();

private:
    // The error is captured by value and passed to done for each mail: an empty string makes the
    // send count as successful, and any other text makes it fail.
    std::unique_ptr<ContributeDialog> form(const QString &error = {})
    {
        auto f = std::make_unique<ContributeDialog>(
            *m_contribution, QStringLiteral("My Site"), m_company, QStringLiteral("engines@maker.example"),
            QStringLiteral("simtel-pw"),
            [this, error](const EngineContribution::Mail &mail, ContributeDialog::Done done) {
                m_mails.append(mail);
                done(error);
            });
        f->show();
        return f;
    }

    std::unique_ptr<TempDataRoot> m_root;
    std::unique_ptr<MemoryFlagStore> m_flags;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<AppContext> m_global;
    std::unique_ptr<EngineContribution> m_contribution;
    CompanyProfile m_company;
    QList<EngineContribution::Mail> m_mails;
};

void TestContributeForm::init()
{
    m_root = std::make_unique<TempDataRoot>();
    // The ini holds a login password and name so the test can check that both are emptied in the
    // attached copy.
    m_root->writeBytes(
        QStringLiteral("sites/My Site.ini"),
        "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nLOGIN_PASSWORD=hunter2\r\nLOGIN_NAME=simtel-pw\r\n");
    m_root->writeBytes(QStringLiteral("cat/My Site Cat1.cat"), "util\">Utilities\r\n");
    m_root->writeBytes(QStringLiteral("sites/My Site FTP_NEW.scp"), "%APPNAME%\r\n");
    m_flags = std::make_unique<MemoryFlagStore>();
    m_workspace = std::make_unique<Workspace>();
    m_global = std::make_unique<AppContext>(*m_workspace, *m_flags, m_root->path());
    // The data directories are created after the files above are written; EngineContribution then
    // reads the engine files for "My Site" from this tree.
    m_global->CreateDataDirectories();
    m_contribution = std::make_unique<EngineContribution>(m_global->tree());
    // The profile is reset for each test, and the data rows then overwrite single fields.
    m_company = CompanyProfile();
    m_company.CONTACT = QStringLiteral("Ann Author");
    m_company.CEMAIL = QStringLiteral("ann@example.com");
    m_mails.clear();
    DialogScript::begin();
}

void TestContributeForm::cleanup()
{
    // Every queued answer must have been used and no reply left pending, so a message the code did
    // not ask for shows up here.
    QCOMPARE(DialogScript::unanswered(), 0);
    QCOMPARE(DialogScript::pendingReplies(), 0);
    DialogScript::end();
    // Objects are released in the reverse order of init, so each one goes before the objects it
    // was built from.
    m_contribution.reset();
    m_global.reset();
    m_workspace.reset();
    m_flags.reset();
    m_root.reset();
}

void TestContributeForm::incompleteContactSendsNothing_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("email");
    QTest::newRow("no contact name") << QString() << QStringLiteral("ann@example.com");
    // An address with no "@" counts as incomplete contact info just like an empty name.
    QTest::newRow("address without @") << QStringLiteral("Ann Author") << QStringLiteral("ann.example.com");
}

void TestContributeForm::incompleteContactSendsNothing()
{
    QFETCH(QString, contact);
    QFETCH(QString, email);
    m_company.CONTACT = contact;
    m_company.CEMAIL = email;
    auto f = form();
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QTest::mouseClick(f->SubmitBtn(), Qt::LeftButton);
    QCOMPARE(DialogScript::asked().first().text,
             QStringLiteral("You do not have your company contact info filled in. Please do so now!"));
    QVERIFY(m_mails.isEmpty());
    QVERIFY(!f->isVisible());
    // The submit stops before the sender is called: no mail, not sent, and the busy panel is not
    // left showing.
    QVERIFY(!f->sent());
    QVERIFY(!f->busyPanel()->isVisible());
}

void TestContributeForm::submitSendsTheEngine_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("sent") << QString() << QStringLiteral("Submission Sent. Thank You!");
    QTest::newRow("refused") << QStringLiteral("RCPT failed: 550")
                             << QStringLiteral("ERROR -> Submission Could Not Be Sent!");
}

void TestContributeForm::submitSendsTheEngine()
{
    QFETCH(QString, error);
    QFETCH(QString, message);
    auto f = form(error);
    QCOMPARE(f->windowTitle(), QStringLiteral("Contribute Engine to Delmora HQ:"));
    QVERIFY(f->SubmitBtn()->isDefault());
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QTest::mouseClick(f->SubmitBtn(), Qt::LeftButton);
    QCOMPARE(DialogScript::asked().first().text, message);
    // One beep is heard on both success and failure.
    QCOMPARE(DialogScript::beeps(), 1);
    QVERIFY(!f->isVisible());
    // sent() is true only when the sender reported an empty error.
    QCOMPARE(f->sent(), error.isEmpty());
    QCOMPARE(m_mails.size(), 1);
    const EngineContribution::Mail &mail = m_mails.first();
    QCOMPARE(mail.subject, QStringLiteral("New Site Submission for: My Site"));
    // The mail body repeats the subject, "New Site Submission for: My Site".
    QCOMPARE(mail.body, mail.subject);
    QCOMPARE(mail.fromName, QStringLiteral("Ann Author"));
    QCOMPARE(mail.fromAddress, QStringLiteral("ann@example.com"));
    QCOMPARE(mail.recipient, QStringLiteral("engines@maker.example"));
    QCOMPARE(mail.recipientName, QStringLiteral("Sendora Engine Submissions"));
    QCOMPARE(mail.attachments.size(), 3);
    QCOMPARE(mail.attachments.at(0).first, QStringLiteral("My Site.ini"));
    // In the attached ini, LOGIN_PASSWORD and LOGIN_NAME are kept with empty values; the other
    // lines pass through unchanged.
    QCOMPARE(mail.attachments.at(0).second,
             QByteArray("[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nLOGIN_PASSWORD=\r\nLOGIN_NAME=\r\n"));
    // The category and script files follow the ini in this order, named after the site.
    QCOMPARE(mail.attachments.at(1).first, QStringLiteral("My Site Cat1.cat"));
    QCOMPARE(mail.attachments.at(2).first, QStringLiteral("My Site FTP_NEW.scp"));
}

QTEST_MAIN(TestContributeForm)
#include "tst_contribute_form.moc"
