/*
 * Drives the main window's Update Data Files action against a loopback HTTP server that serves a
 * signed zip of site data and records each request. init builds the archive and its signature
 * before every test function. start() writes settings and older site files into the data root,
 * opens the main window and turns on dialog scripting. Each test registers an onNextModal callback
 * that clicks through the update dialog, then triggers the action. Queued DialogScript answers
 * take any message boxes, and the checks read the recorded requests, the files on disk and the
 * reloaded engine library.
 */
#include "LoopbackServers.h"
#include "MainWindowHarness.h"
#include "ModalDriver.h"
#include "TestUpdateKey.h"
#include "TestZip.h"

#include "engines/EngineLibrary.h"
#include "engines/SiteBuilderTab.h"
#include "services/DataUpdateDialog.h"
#include "shell/AppContext.h"
#include "shell/Dialogs.h"
#include "store/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

/// "Update Data Files" from the main window's menu, against the recording
/// server on loopback.
class TestDataUpdateForm : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void updateInstallsAndReloadsTheEnginesInPlace_data();
    void updateInstallsAndReloadsTheEnginesInPlace();
    void failedDownloadKeepsTheDialogAndTheData();
    void cancelEndsTheDownload();

private:
    // Writes settings.dat with the server's URL for path, the test key's public half and
    // moreSettings appended, plus older site files for the update to replace. The files are
    // written before StartUp runs, and DialogScript::begin comes last, so message boxes after
    // start-up are answered from the test's queue.
    void start(const QString &path, const QByteArray &moreSettings = {})
    {
        QVERIFY(m_server.started());
        QVERIFY(m_key.made());
        m_root->writeBytes(QStringLiteral("settings.dat"),
                           "[SETTINGS]\r\nUPDATEURL=" + m_server.url(path).toUtf8() +
                               "\r\nUPDATEKEY=" + m_key.publicKey().toLatin1() + "\r\n" + moreSettings);
        m_root->writeBytes(QStringLiteral("sites/Sites.dat"), "Tucows\r\n");
        m_root->writeBytes(QStringLiteral("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=0\r\n");
        m_root->writeBytes(QStringLiteral("sites/updates/stale.ini"), "left by an interrupted update");
        // Before the update this is the only copy of the login password; the archive's 16bit file
        // has it empty.
        m_root->writeBytes(QStringLiteral("sites/Simtel 16bit.ini"),
                           "[SETTINGS]\r\nLOGIN_PASSWORD=up-load\r\n");
        createMainWindow();
        QVERIFY(m_global->StartUp());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        DialogScript::begin();
    }

    RecordingHttpServer m_server;
    TestUpdateKey m_key;
};

void TestDataUpdateForm::init()
{
    m_root = std::make_unique<TempDataRoot>();
    // Each entry differs from the files start() writes: a second site in the list, USE_HTTP_POST
    // turned on, a .cat file and an empty LOGIN_PASSWORD, so the checks can tell installed data
    // from old.
    const QByteArray zip =
        makeTestZip({{QStringLiteral("Sites.dat"), "Tucows\r\nSimtel\r\n"},
                     {QStringLiteral("Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"},
                     {QStringLiteral("Simtel Cat1.cat"), "dos\">DOS\r\n"},
                     {QStringLiteral("Simtel.ini"), "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\n"},
                     {QStringLiteral("Simtel 16bit.ini"), "[SETTINGS]\r\nLOGIN_PASSWORD=\r\n"}});
    m_server.serveFile(QStringLiteral("snsites.zip"), zip);
    m_server.serveFile(QStringLiteral("snsites.zip.sig"), m_key.sign(zip));
}

void TestDataUpdateForm::cleanup()
{
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestDataUpdateForm::updateInstallsAndReloadsTheEnginesInPlace_data()
{
    QTest::addColumn<bool>("viaProxy");
    QTest::newRow("direct") << false;
    // The proxy's user name is in the settings, its password in the key ring.
    QTest::newRow("through a proxy with a login") << true;
}

void TestDataUpdateForm::updateInstallsAndReloadsTheEnginesInPlace()
{
    QFETCH(bool, viaProxy);
    // The recording server serves as the proxy too: it answers a request for
    // another host itself.
    if (viaProxy) {
        start(QStringLiteral("/files/snsites.zip"),
              "PROXY=127.0.0.1\r\nPORT=" + QByteArray::number(m_server.port()) + "\r\nPROXYUSERNAME=ann\r\n");
        m_root->writeBytes(
            QStringLiteral("settings.dat"),
            m_root->readBytes(QStringLiteral("settings.dat"))
                .replace("//127.0.0.1:" + QByteArray::number(m_server.port()), "//updates.test"));
    } else {
        start(QStringLiteral("/files/snsites.zip"));
    }
    m_window->credentialStore().write(QStringLiteral("PROXYPASSWORD"), QStringLiteral("s3cret"));
    // Unsaved work that a reload in place has to keep; it is checked after the update.
    m_workspace->companyChanged = true;
    m_global->engineLibrary()->SelectSite(QStringLiteral("Tucows"));
    // The old file has USE_HTTP_POST=0, so seeing it set afterwards proves the selected engine was
    // reloaded from the installed file.
    QVERIFY(!m_global->engineLibrary()->engine().USE_HTTP_POST);
    DialogScript::answerMessage(Dialogs::Answer::Ok); // Data File Update Complete
    DialogScript::answerMessage(Dialogs::Answer::Ok); // the engines are loaded
    bool timedOut = false;
    onNextModal<DataUpdateDialog>(
        [&](DataUpdateDialog *form) {
            // Rejects the dialog if it is still shown when the callback leaves, also after a
            // failed check returns early, so the action call below can return.
            const auto closeLeftOpen = qScopeGuard([form] {
                if (form->isVisible())
                    form->done(QDialog::Rejected);
            });
            QCOMPARE(form->windowTitle(), QStringLiteral("Update Data Files"));
            QCOMPARE(form->status()->text(), QStringLiteral("Status:"));
            QCOMPARE(form->Button1()->text(), QStringLiteral("Start Update"));
            // start() wrote this leftover, and it is already gone once the dialog is open, before
            // any click.
            QVERIFY(!QFileInfo::exists(m_root->file(QStringLiteral("sites/updates/stale.ini"))));
            QTest::mouseClick(form->Button1(), Qt::LeftButton);
            // The update runs on the event loop; its end closes the dialog.
            QTRY_VERIFY_WITH_TIMEOUT(!form->isVisible(), 30000);
        },
        &timedOut);
    // The dialog opens while the action runs, so the callback has to be registered first.
    m_window->updateDataFilesAction()->trigger();
    QVERIFY(!timedOut);
    QCOMPARE(DialogScript::asked().size(), 2);
    QCOMPARE(DialogScript::asked().at(0).text, QStringLiteral("Data File Update Complete"));
    QCOMPARE(DialogScript::asked().at(1).text,
             QStringLiteral("The new site engines are loaded: there is no need to restart Sendora."));
    // The program goes on with the new engines, the user's unsaved work still there.
    QVERIFY(!m_window->closeForRestart());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_workspace->companyChanged);
    QCOMPARE(m_global->engineLibrary()->allSites(),
             (QStringList{QStringLiteral("Simtel"), QStringLiteral("Tucows")}));
    QCOMPARE(m_window->siteBuilderTab()->EB_SiteNameCombo()->count(), 2);
    QCOMPARE(m_global->engineLibrary()->engine().Name, QStringLiteral("Tucows"));
    QVERIFY(m_global->engineLibrary()->engine().USE_HTTP_POST);
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Tucows.ini")),
             QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"));
    // The archive's .cat entry is installed under cat, apart from the site files.
    QCOMPARE(m_root->readBytes(QStringLiteral("cat/Simtel Cat1.cat")), QByteArray("dos\">DOS\r\n"));
    QVERIFY(m_server.request(m_server.requestCount()).contains("\r\nUser-Agent: Linkvane\r\n"));
    // "ann:s3cret" for the proxy, to the archive and its signature.
    for (int n = m_server.requestCount() - 1; n <= m_server.requestCount(); ++n) {
        // n runs over requestCount() - 1 and requestCount(), the last two requests; in the direct
        // row neither has the absolute URL or the header.
        const QByteArray request = m_server.request(n);
        QCOMPARE(request.startsWith("GET http://updates.test/files/snsites.zip"), viaProxy);
        QCOMPARE(request.contains("\r\nProxy-Authorization: Basic YW5uOnMzY3JldA==\r\n"), viaProxy);
    }
    // The update replaced the Simtel engines; the reload wrote the password back.
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Simtel.ini")),
             QByteArray("[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nLOGIN_PASSWORD=up-load\r\n"));
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Simtel 16bit.ini")),
             QByteArray("[SETTINGS]\r\nLOGIN_PASSWORD=up-load\r\n"));
}

void TestDataUpdateForm::failedDownloadKeepsTheDialogAndTheData()
{
    // The server has no such file, so the download fails, and one OK answer is queued for the
    // error message.
    start(QStringLiteral("/files/missing.zip"));
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    bool timedOut = false;
    bool stayedOpen = false;
    onNextModal<DataUpdateDialog>(
        [&](DataUpdateDialog *form) {
            QTest::mouseClick(form->Button1(), Qt::LeftButton);
            // The update runs on the event loop; its end enables the button again.
            QTRY_VERIFY_WITH_TIMEOUT(form->Button1()->isEnabled(), 30000);
            // Read once the button is enabled again, to show that the failure left the dialog
            // open.
            stayedOpen = form->isVisible();
            QTest::mouseClick(form->CancelBtn(), Qt::LeftButton);
        },
        &timedOut);
    m_window->updateDataFilesAction()->trigger();
    QVERIFY(!timedOut);
    QVERIFY(stayedOpen);
    QCOMPARE(DialogScript::asked().size(), 1);
    QVERIFY(DialogScript::asked().first().text.contains(QStringLiteral("404 Not Found")));
    QCOMPARE(DialogScript::asked().first().messageKind, Dialogs::MessageKind::Error);
    QVERIFY(!m_window->closeForRestart());
    QVERIFY(m_window->isVisible());
    // The old file is untouched, so a failed download installs nothing.
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Tucows.ini")),
             QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=0\r\n"));
}

void TestDataUpdateForm::cancelEndsTheDownload()
{
    // A path whose answer stalls, so the download is still waiting when the timer clicks Cancel.
    start(QStringLiteral("/stall"));
    bool timedOut = false;
    QString status;
    onNextModal<DataUpdateDialog>(
        [&](DataUpdateDialog *form) {
            // Cancel is clicked while the client waits for the stalled answer.
            QTimer::singleShot(300, form, [form] {
                QVERIFY(form->isVisible());
                QTest::mouseClick(form->CancelBtn(), Qt::LeftButton);
            });
            // The timer is set before this click because the click begins the wait; with the form
            // as its context, the timer is dropped if the form goes away first.
            QTest::mouseClick(form->Button1(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(form->Button1()->isEnabled(), 30000);
            status = form->status()->text();
            QVERIFY(form->Button1()->isEnabled());
            // Closes the dialog, so the action call returns whether or not Cancel closed it.
            form->done(QDialog::Rejected);
        },
        &timedOut);
    m_window->updateDataFilesAction()->trigger();
    QVERIFY(!timedOut);
    QCOMPARE(status, QStringLiteral("Status: the update was cancelled"));
    QVERIFY(DialogScript::asked().isEmpty());
    QVERIFY(!m_window->closeForRestart());
}

QTEST_MAIN(TestDataUpdateForm)
#include "tst_data_update_form.moc"
