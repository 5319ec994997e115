/*
 * Drives the "BHS ID#" button on the company page against a loopback HTTP server that serves an
 * account list (additem1.asp) and a new-account reply (additem2.asp). Each test writes a
 * settings.dat pointing BHSURL at the server, or at a dead port, then fills in a company profile.
 * It queues message-box answers in the order the code asks for them and uses onNextModal to work
 * BhsDialog and BhsNewAccountDialog while they run modally. Afterwards it checks the recorded
 * messages, the stored BHSID, companyChanged and the raw HTTP requests the server saw.
 */
#include "LoopbackServers.h"
#include "MainWindowHarness.h"
#include "ModalDriver.h"

#include "services/BhsDialog.h"
#include "services/BhsNewAccountDialog.h"
#include "services/ServiceActions.h"
#include "shell/AppContext.h"
#include "shell/Dialogs.h"
#include "store/AppInfoTab.h"
#include "store/Workspace.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

/// "BHS ID#" on the company page with the account server on loopback.
class TestBhsForms : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buttonWithoutNameOrWithAnId_data();
    void buttonWithoutNameOrWithAnId();
    void browseAndUseSelected_data();
    void browseAndUseSelected();
    void newAccountIsRequestedWithTheFormEncoded();
    void noConnectionClosesTheDialog();

private:
    // Settings are written as CRLF INI text before the main window is created, so StartUp reads
    // this BHSURL; the company fields are filled in only after StartUp.
    void start(const QString &bhsUrl)
    {
        m_root->writeBytes(QStringLiteral("settings.dat"),
                           "[SETTINGS]\r\nBHSURL=" + bhsUrl.toUtf8() + "\r\n");
        createMainWindow();
        QVERIFY(m_global->StartUp());
        CompanyProfile &company = m_workspace->company;
        company.CONAME = QStringLiteral("Smith & Sons");
        company.CADDR = QStringLiteral("1 Main St");
        company.CCITY = QStringLiteral("Springfield");
        company.CSTATE = QStringLiteral("OR");
        company.CCOUNTRY = QStringLiteral("US");
        company.CZIP = QStringLiteral("97477");
        company.CPHONE = QStringLiteral("555-0100");
        company.CCMAIL = QStringLiteral("sales@smith.example");
        DialogScript::begin();
    }
    // The i-th message box the dialog script recorded, counted from zero in the order it was
    // asked.
    static QString text(int i) { return DialogScript::asked().at(i).text; }

    // QTest runs every test function on one object, so this server and its request count carry
    // over from test to test.
    RecordingHttpServer m_server;
};

void TestBhsForms::init()
{
    m_root = std::make_unique<TempDataRoot>();
    QVERIFY(m_server.started());
    // The "0" choose row does not appear in the list, which ends up with two rows. In the first
    // kept row the name runs on to "</option>" on the same line. In the second, the name stops at
    // the line break, leaving "Smith & Sons".
    m_server.serveFile(QStringLiteral("additem1.asp"), "<select>\r\n<option value=\"0\">choose</option>\r\n"
                                                       "<option value=\"1234\">Smith & Sons</option>\r\n"
                                                       "<option value=\"99\">Smith & Sons\r\n</select>\r\n");
    // The new-account reply gives the ID in the input's value, 4711, which
    // newAccountIsRequestedWithTheFormEncoded expects to see stored.
    m_server.serveFile(QStringLiteral("additem2.asp"), "<p>Thanks</p>\r\n<input name=id value=\"4711\">\r\n");
}

void TestBhsForms::cleanup()
{
    // closeMainWindow returns text naming whatever was left open; anything it reports fails the
    // test.
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestBhsForms::buttonWithoutNameOrWithAnId_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");
    QTest::newRow("no company name") << QString() << QString()
                                     << QStringLiteral("You first need to define a company name!");
    QTest::newRow("stored ID") << QStringLiteral("Acme") << QStringLiteral("77")
                               << QStringLiteral("Your BHS ID# is: 77");
}

void TestBhsForms::buttonWithoutNameOrWithAnId()
{
    QFETCH(QString, name);
    QFETCH(QString, id);
    QFETCH(QString, message);
    start(m_server.url(QStringLiteral("/files")));
    // The count is taken before the click, because earlier tests have already added requests to
    // the shared server.
    const int requestsBefore = m_server.requestCount();
    m_workspace->company.CONAME = name;
    m_workspace->company.BHSID = id;
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    bool opened = false;
    // Fails the test through opened if a BhsDialog shows up. The 400 wait below outlasts the 300
    // given to this watch, so the watch has ended before the checks.
    onNextModal<BhsDialog>(
        [&](BhsDialog *form) {
            opened = true;
            form->done(QDialog::Rejected);
        },
        nullptr, 300);
    // Clicks the real button on the app info tab, so the company-page wiring is covered as well as
    // the action.
    QTest::mouseClick(m_window->appInfoTab()->BHSIDBtn(), Qt::LeftButton);
    QTest::qWait(400);
    QVERIFY(!opened);
    QCOMPARE(text(0), message);
    QCOMPARE(m_workspace->company.BHSID, id);
    // Neither case reaches the server: the message is shown and the action stops before any
    // request.
    QCOMPARE(m_server.requestCount(), requestsBefore);
}

void TestBhsForms::browseAndUseSelected_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("company");
    QTest::addColumn<bool>("asked");
    // The first row's name keeps its closing tag, so it differs from the company.
    QTest::newRow("name differs") << 0 << QStringLiteral("Smith & Sons") << true;
    // Row 1's name is "Smith & Sons" and differs from the company only in letter case, so no "use
    // it anyway?" question is asked; two answers are consumed instead of three.
    QTest::newRow("letter case only") << 1 << QStringLiteral("SMITH & sons") << false;
}

void TestBhsForms::browseAndUseSelected()
{
    QFETCH(int, row);
    QFETCH(QString, company);
    QFETCH(bool, asked);
    start(m_server.url(QStringLiteral("/files")));
    m_workspace->company.CONAME = company;
    DialogScript::answerMessage(Dialogs::Answer::Yes); // connected?
    if (asked)
        DialogScript::answerMessage(Dialogs::Answer::Yes); // use it anyway?
    DialogScript::answerMessage(Dialogs::Answer::Ok);      // Your BHS ID# is
    bool timedOut = false;
    onNextModal<BhsDialog>(
        [&](BhsDialog *form) {
            // A failing QCOMPARE returns from the lambda early; the guard then rejects the
            // still-open form, so BHSIDBtnClick does not wait on a modal nobody will close.
            const auto closeLeftOpen = qScopeGuard([form] {
                if (form->isVisible())
                    form->done(QDialog::Rejected);
            });
            QCOMPARE(form->windowTitle(), QStringLiteral("Beverly Hills Software ID"));
            // Use Selected stays disabled until Browse has filled the list.
            QVERIFY(!form->UseSelectedBtn()->isEnabled());
            QTest::mouseClick(form->BrowseBtn(), Qt::LeftButton);
            // The list comes in from the event loop.
            QTRY_COMPARE_WITH_TIMEOUT(form->AccountList()->topLevelItemCount(), 2, 30000);
            QCOMPARE(form->AccountList()->topLevelItem(0)->text(0), QStringLiteral("Smith & Sons</option>"));
            QCOMPARE(form->AccountList()->topLevelItem(1)->text(1), QStringLiteral("99"));
            QVERIFY(form->UseSelectedBtn()->isEnabled());
            QVERIFY(form->AccountList()->isVisible());
            // Row 0 carries value 1234 and row 1 value 99; the ID picked here is checked against
            // the final message and BHSID.
            form->AccountList()->setCurrentItem(form->AccountList()->topLevelItem(row));
            QTest::mouseClick(form->UseSelectedBtn(), Qt::LeftButton);
        },
        &timedOut);
    m_window->serviceActions()->BHSIDBtnClick();
    QVERIFY(!timedOut);
    const QString id = row == 0 ? QStringLiteral("1234") : QStringLiteral("99");
    QCOMPARE(text(DialogScript::asked().size() - 1), QStringLiteral("Your BHS ID# is: ") + id);
    // Three messages with the name question (connected?, use anyway?, ID), two without it.
    QCOMPARE(DialogScript::asked().size(), asked ? 3 : 2);
    QCOMPARE(m_workspace->company.BHSID, id);
    QVERIFY(m_workspace->companyChanged);
    // request(requestCount()) is the latest request; the base "/files" has no trailing slash, yet
    // the path comes out as "/files/additem1.asp".
    QVERIFY(m_server.request(m_server.requestCount()).startsWith("GET /files/additem1.asp HTTP/1.1\r\n"));
}

void TestBhsForms::newAccountIsRequestedWithTheFormEncoded()
{
    // This base URL ends in a slash, and the POST path below still has only one slash before
    // additem2.asp.
    start(m_server.url(QStringLiteral("/files/")));
    DialogScript::answerMessage(Dialogs::Answer::Ok);  // You must fill in all fields!
    DialogScript::answerMessage(Dialogs::Answer::Yes); // connected?
    DialogScript::answerMessage(Dialogs::Answer::Ok);  // Your BHS ID# is
    bool timedOut = false;
    QString address2Shown;
    onNextModal<BhsDialog>(
        [&](BhsDialog *form) {
            // The inner watch is set up before GetNewAccountBtn is clicked, so it is in place when
            // the new-account dialog opens modally.
            onNextModal<BhsNewAccountDialog>([&](BhsNewAccountDialog *request) {
                const auto closeLeftOpen = qScopeGuard([request] {
                    if (request->isVisible())
                        request->done(QDialog::Rejected);
                });
                QCOMPARE(request->windowTitle(), QStringLiteral("Get New BHS Account:"));
                QCOMPARE(request->CompanyNameEdit()->text(), QStringLiteral("Smith & Sons"));
                QCOMPARE(request->StateCountryEdit()->text(), QStringLiteral("OR/US"));
                QCOMPARE(request->EmailEdit()->text(), QStringLiteral("sales@smith.example"));
                QCOMPARE(request->Address2Edit()->text(), QString());
                QCOMPARE(request->StateCountryEdit()->maxLength(), 25);
                QCOMPARE(request->ZipCodeEdit()->maxLength(), 10);
                QCOMPARE(request->FTPEdit()->maxLength(), 255);
                // With the phone field empty, the request is refused with "You must fill in all
                // fields!" and the dialog stays visible.
                request->PhoneEdit()->clear();
                QTest::mouseClick(request->RequestAccountBtn(), Qt::LeftButton);
                QVERIFY(request->isVisible());
                // The plus sign, space and equals sign make the phone value's form encoding
                // visible in the POST body below.
                QTest::keyClicks(request->PhoneEdit(), QStringLiteral("+1 555=0100"));
                QTest::mouseClick(request->RequestAccountBtn(), Qt::LeftButton);
                // Address2 started empty and shows a single space after the accepted request; that
                // space is also what gets posted.
                address2Shown = request->Address2Edit()->text();
                // The answer comes in from the event loop and closes the dialog.
                QTRY_VERIFY_WITH_TIMEOUT(!request->isVisible(), 30000);
            });
            QTest::mouseClick(form->GetNewAccountBtn(), Qt::LeftButton);
        },
        &timedOut);
    m_window->serviceActions()->BHSIDBtnClick();
    QVERIFY(!timedOut);
    // text(1) is the "connected?" question between the fill-in warning and the ID message.
    QCOMPARE(text(0), QStringLiteral("You must fill in all fields!"));
    QCOMPARE(text(2), QStringLiteral("Your BHS ID# is: 4711"));
    QCOMPARE(address2Shown, QStringLiteral(" "));
    QCOMPARE(m_workspace->company.BHSID, QStringLiteral("4711"));
    // The server serves every test of this class: its last request is this one's.
    const QByteArray post = m_server.request(m_server.requestCount());
    QVERIFY(post.startsWith("POST /files/additem2.asp HTTP/1.1\r\n"));
    // Worked encoding: "Smith & Sons" becomes Smith+%26+Sons, "OR/US" becomes OR%2FUS, "+1
    // 555=0100" becomes %2B1+555%3D0100 and "@" becomes %40. The single-space Address2 becomes
    // "+", and the FTP and web site fields are sent as none.
    QVERIFY(post.endsWith("\r\n\r\nname=Smith+%26+Sons&Address1=1+Main+St&Address2=+&City=Springfield&"
                          "State=OR%2FUS&Zipcode=97477&phone=%2B1+555%3D0100&email=sales%40smith.example&"
                          "FTPSite=none&WebSite=none&add=+Submit"));
}

void TestBhsForms::noConnectionClosesTheDialog()
{
    // Nothing listens on this port, so Browse fails to connect.
    start(QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort()));
    DialogScript::answerMessage(Dialogs::Answer::Yes); // connected?
    DialogScript::answerMessage(Dialogs::Answer::Ok);  // Could not connect to BHS!
    bool timedOut = false;
    onNextModal<BhsDialog>([&](BhsDialog *form) { QTest::mouseClick(form->BrowseBtn(), Qt::LeftButton); },
                           &timedOut);
    m_window->serviceActions()->BHSIDBtnClick();
    // The dialog still appeared; the failed connection then reports "Could not connect to BHS!"
    // and closes it.
    QVERIFY(!timedOut);
    QCOMPARE(text(1), QStringLiteral("Could not connect to BHS!"));
    // After the failed connection, no ID is stored and the company is not marked changed.
    QVERIFY(m_workspace->company.BHSID.isEmpty());
    QVERIFY(!m_workspace->companyChanged);
}

QTEST_MAIN(TestBhsForms)
#include "tst_bhs_forms.moc"
