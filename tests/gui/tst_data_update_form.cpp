#include "LoopbackServers.h"
#include "MainWindowHarness.h"
#include "ModalDriver.h"
#include "TestZip.h"

#include "engines/EngineBuilder.h"
#include "engines/SiteBuilderTab.h"
#include "services/DataUpdateForm.h"
#include "shell/Dialogs.h"
#include "store/GlobalWide.h"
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

    void updateInstallsAndReloadsTheEnginesInPlace();
    void failedDownloadKeepsTheDialogAndTheData();
    void cancelEndsTheDownload();

private:
    void start(const QString &path)
    {
        QVERIFY(m_server.started());
        m_root->writeBytes(QStringLiteral("settings.dat"),
                           "[SETTINGS]\r\nUPDATEURL=" + m_server.url(path).toUtf8() + "\r\n");
        m_root->writeBytes(QStringLiteral("sites/Sites.dat"), "Tucows\r\n");
        m_root->writeBytes(QStringLiteral("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=0\r\n");
        m_root->writeBytes(QStringLiteral("sites/updates/stale.ini"), "left by an interrupted update");
        m_root->writeBytes(QStringLiteral("sites/Simtel 16bit.ini"),
                           "[SETTINGS]\r\nLOGIN_PASSWORD=up-load\r\n");
        createMainWindow();
        QVERIFY(m_global->StartUp());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        DialogScript::begin();
    }

    RecordingHttpServer m_server;
};

void TestDataUpdateForm::init()
{
    m_root = std::make_unique<TempDataRoot>();
    m_server.serveFile(
        QStringLiteral("snsites.zip"),
        makeTestZip({{QStringLiteral("Sites.dat"), "Tucows\r\nSimtel\r\n"},
                     {QStringLiteral("Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"},
                     {QStringLiteral("Simtel Cat1.cat"), "dos\">DOS\r\n"},
                     {QStringLiteral("Simtel.ini"), "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\n"},
                     {QStringLiteral("Simtel 16bit.ini"), "[SETTINGS]\r\nLOGIN_PASSWORD=\r\n"}}));
}

void TestDataUpdateForm::cleanup()
{
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestDataUpdateForm::updateInstallsAndReloadsTheEnginesInPlace()
{
    start(QStringLiteral("/files/snsites.zip"));
    m_workspace->companyChanged = true;
    m_global->engineBuilder()->SelectSite(QStringLiteral("Tucows"));
    QVERIFY(!m_global->engineBuilder()->engine().USE_HTTP_POST);
    DialogScript::answerMessage(Dialogs::Answer::Ok); // Data File Update Complete
    DialogScript::answerMessage(Dialogs::Answer::Ok); // the engines are loaded
    bool timedOut = false;
    onNextModal<Tgeteng>(
        [&](Tgeteng *form) {
            const auto closeLeftOpen = qScopeGuard([form] {
                if (form->isVisible())
                    form->done(QDialog::Rejected);
            });
            QCOMPARE(form->windowTitle(), QStringLiteral("Update Data Files"));
            QCOMPARE(form->status()->text(), QStringLiteral("Status:"));
            QCOMPARE(form->Button1()->text(), QStringLiteral("Start Update"));
            QVERIFY(!QFileInfo::exists(m_root->file(QStringLiteral("sites/updates/stale.ini"))));
            QTest::mouseClick(form->Button1(), Qt::LeftButton);
        },
        &timedOut);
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
    QCOMPARE(m_global->engineBuilder()->allSites(),
             (QStringList{QStringLiteral("Simtel"), QStringLiteral("Tucows")}));
    QCOMPARE(m_window->siteBuilderTab()->EB_SiteNameCombo()->count(), 2);
    QCOMPARE(m_global->engineBuilder()->engine().Name, QStringLiteral("Tucows"));
    QVERIFY(m_global->engineBuilder()->engine().USE_HTTP_POST);
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Tucows.ini")),
             QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"));
    QCOMPARE(m_root->readBytes(QStringLiteral("cat/Simtel Cat1.cat")), QByteArray("dos\">DOS\r\n"));
    QVERIFY(m_server.request(m_server.requestCount()).contains("\r\nUser-Agent: Linkvane\r\n"));
    // The update replaced the Simtel engines; the reload wrote the password back.
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Simtel.ini")),
             QByteArray("[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nLOGIN_PASSWORD=up-load\r\n"));
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Simtel 16bit.ini")),
             QByteArray("[SETTINGS]\r\nLOGIN_PASSWORD=up-load\r\n"));
}

void TestDataUpdateForm::failedDownloadKeepsTheDialogAndTheData()
{
    start(QStringLiteral("/files/missing.zip"));
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    bool timedOut = false;
    bool stayedOpen = false;
    onNextModal<Tgeteng>(
        [&](Tgeteng *form) {
            QTest::mouseClick(form->Button1(), Qt::LeftButton);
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
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Tucows.ini")),
             QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=0\r\n"));
}

void TestDataUpdateForm::cancelEndsTheDownload()
{
    start(QStringLiteral("/stall"));
    bool timedOut = false;
    QString status;
    onNextModal<Tgeteng>(
        [&](Tgeteng *form) {
            // Cancel is clicked while the client waits for the stalled answer.
            QTimer::singleShot(300, form, [form] {
                QVERIFY(form->isVisible());
                QTest::mouseClick(form->CancelBtn(), Qt::LeftButton);
            });
            QTest::mouseClick(form->Button1(), Qt::LeftButton);
            status = form->status()->text();
            QVERIFY(form->Button1()->isEnabled());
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
