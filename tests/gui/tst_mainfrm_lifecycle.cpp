/*
 * Tests the main window's start and close against a small written data tree. It checks which
 * application is loaded first, the order of save questions on close and what each answer writes,
 * close for restart, a failed save, the refusal to close during a post, Ctrl+S on each page, and
 * the window placement kept for the next start. openWindow writes the tree into a fresh temporary
 * root, creates the window, and adds hooks that count first displays and closes. It then starts
 * up, begins the dialog script and shows the window, asserting that opening asked nothing. Tests
 * find controls by object name, queue answers in the order questions will come, and check both
 * asked() and the bytes on disk.
 */
#include "MainWindowHarness.h"
#include "submission/SubmissionSession.h"

#include "engines/SiteBuilderTab.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "store/AppInfoTab.h"
#include "submission/SitesTab.h"

#include "engines/EngineLibrary.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using Answer = Dialogs::Answer;
using Question = DialogScript::Question;

/// The main window's first display and its close on a small data tree: the
/// companies Acme and Bolt, the applications app1 (Acme) and app2 (Bolt), and
/// the engines Alpha and Beta.
class TestMainFrmLifecycle : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void cleanup();

    void opensWithTheApplicationUsedLast_data();
    void opensWithTheApplicationUsedLast();
    void closeAsksForTheChangedRecordsInOrder_data();
    void closeAsksForTheChangedRecordsInOrder();
    void closingRightAfterChoosingAnotherApplicationAsksNothing();
    void closeForRestartClosesAtOnce();
    void aFailedSaveKeepsTheWindowOpen();
    void noCloseWhilePosting();
    void ctrlSSavesWhatThePageInFrontEdits();
    void sizeAndPlaceAreKeptForTheNextStart();

private:
    /// Writes the tree (with `settings` as "settings.dat" unless empty), starts
    /// up and shows the window; dialogs are scripted from then on.
    void openWindow(const QByteArray &settings = {});
    // A missing control stops the whole run through qFatal instead of returning null, so a renamed
    // control fails at its name.
    template <class T> T *control(const char *name) const
    {
        T *widget = m_window->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Returns the raw bytes of a file under the temporary root, so checks can match exact
    // key=value lines, including CRLF.
    QByteArray read(const char *relative) const { return m_root->readBytes(QString::fromLatin1(relative)); }
    /// The texts of the questions asked so far.
    static QStringList askedTexts();

    /// What the first-display hook saw, and how often the close hook ran.
    QString m_applicationAtHook;
    // The test object is reused for every function and data row, so openWindow resets both
    // counters before each window.
    int m_firstDisplayHookRuns = 0;
    int m_closeHookRuns = 0;
};

namespace {

// An empty array makes openWindow write no settings.dat at all.
const QByteArray NoSettings;
const QString CompanyQuestion = QStringLiteral("Would you like to save Changed Company Info?");

} // namespace

void TestMainFrmLifecycle::openWindow(const QByteArray &settings)
{
    m_root = std::make_unique<TempDataRoot>();
    // An empty array means the tree gets no settings file, which is also the default.
    if (!settings.isEmpty())
        m_root->writeBytes(QStringLiteral("settings.dat"), settings);
    // Every list and record file is written with CRLF line ends.
    m_root->writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\nBolt\r\n");
    m_root->writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\nCONTACT=Ann\r\n");
    m_root->writeBytes(QStringLiteral("companies/Bolt.dat"), "[COMPANY]\r\nCONAME=Bolt\r\nCONTACT=Bob\r\n");
    m_root->writeBytes(QStringLiteral("data/Applications.dat"), "app1\r\napp2\r\n");
    m_root->writeBytes(QStringLiteral("data/app1.dat"),
                       "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nVERSION=1.0\r\n");
    m_root->writeBytes(QStringLiteral("data/app2.dat"),
                       "[COMPANY]\r\nCONAME=Bolt\r\n[APPINFO]\r\nVERSION=2.0\r\n");
    m_root->writeBytes(QStringLiteral("sites/Sites.dat"), "Alpha\r\nBeta\r\n");
    m_root->writeBytes(QStringLiteral("sites/Alpha.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n");
    m_root->writeBytes(QStringLiteral("sites/Beta.ini"), "[SETTINGS]\r\nUSE_EMAIL=1\r\n");

    createMainWindow();
    m_firstDisplayHookRuns = m_closeHookRuns = 0;
    m_applicationAtHook.clear();
    // The hook stores the application name loaded when it runs, to show that the first display
    // comes after the load.
    m_window->addFirstDisplayHook([this] {
        ++m_firstDisplayHookRuns;
        m_applicationAtHook = m_workspace->application.name;
    });
    m_window->addCloseHook([this] { ++m_closeHookRuns; });
    // Start-up reads the tree before the window is shown, so the application is already loaded by
    // the first display.
    QVERIFY(m_global->StartUp());

    DialogScript::begin();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Opening on this tree must ask nothing: every later question comes from the test's own steps.
    QCOMPARE(DialogScript::asked().size(), 0);
}

void TestMainFrmLifecycle::cleanup()
{
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

QStringList TestMainFrmLifecycle::askedTexts()
{
    QStringList texts;
    for (const Question &question : DialogScript::asked())
        texts.append(question.text);
    return texts;
}

void TestMainFrmLifecycle::opensWithTheApplicationUsedLast_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("version");

    // The stored name differs only in letter case, yet app2 must be loaded.
    QTest::newRow("used last, in other letter case")
        << QByteArray("[SETTINGS]\r\nLastAppLoaded=APP2\r\n") << "app2"
        << "Bolt"
        << "2.0";
    // An empty, an unknown and a missing last application each fall back to the first entry in
    // Applications.dat, app1.
    QTest::newRow("nothing used last") << QByteArray("[SETTINGS]\r\nLastAppLoaded=\r\n") << "app1"
                                       << "Acme"
                                       << "1.0";
    QTest::newRow("used last but gone") << QByteArray("[SETTINGS]\r\nLastAppLoaded=app3\r\n") << "app1"
                                        << "Acme"
                                        << "1.0";
    QTest::newRow("no settings file") << NoSettings << "app1"
                                      << "Acme"
                                      << "1.0";
}

void TestMainFrmLifecycle::opensWithTheApplicationUsedLast()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, application);
    QFETCH(QString, company);
    QFETCH(QString, version);

    openWindow(settings);
    QCOMPARE(m_workspace->application.name, application);
    QCOMPARE(m_workspace->company.CONAME, company);
    // The stored setting takes the loaded application's own name, so "APP2" becomes "app2".
    QCOMPARE(m_workspace->settings.LastAppLoaded, application);

    // The App Info tab shows the loaded application and its company, on the
    // "Company Information" page.
    QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->appInfoPage());
    QCOMPARE(m_window->appInfoTab()->pages()->currentWidget(), m_window->appInfoTab()->companyPage());
    QCOMPARE(control<QComboBox>("AppName")->currentText(), application);
    QCOMPARE(control<QLineEdit>("version")->text(), version);
    QCOMPARE(control<QComboBox>("compname")->currentText(), company);

    // The engine lists were read before the load, so the site list and the tally follow it.
    QAbstractItemModel *grid = m_window->sitesTab()->SiteGrid()->model();
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->index(1, 0).data().toString(), QStringLiteral("Beta"));
    QCOMPARE(m_global->session().run.sitesToPost(), 2);
    // Loading creates the application's site file, for instance data/app2_SITES.dat.
    QVERIFY(QFile::exists(m_root->file(QStringLiteral("data/%1_SITES.dat").arg(application))));

    // Nothing reads changed, and the hook ran once, after the load.
    QVERIFY(!m_workspace->companyChanged);
    QVERIFY(!m_workspace->applicationChanged);
    QVERIFY(!m_global->session().siteList.changed());
    QVERIFY(m_global->engineLibrary()->EngineSaved());
    QCOMPARE(m_firstDisplayHookRuns, 1);
    QCOMPARE(m_applicationAtHook, application);

    // Showing the window again (restored from the task bar) is no new first display.
    m_window->hide();
    m_window->show();
    QCOMPARE(m_firstDisplayHookRuns, 1);
}

void TestMainFrmLifecycle::closeAsksForTheChangedRecordsInOrder_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("companySaved");

    // Cancel at the company question ends the close after one question. "No, Cancel" ends it at
    // the second, the app1 question.
    QTest::newRow("Cancel at the first") << QList<Answer>{Answer::Cancel} << 1 << false << false;
    // Both No and Yes go on to the next question, but only Yes writes the company file.
    QTest::newRow("No, No") << QList<Answer>{Answer::No, Answer::No} << 2 << true << false;
    QTest::newRow("Yes, No") << QList<Answer>{Answer::Yes, Answer::No} << 2 << true << true;
    QTest::newRow("No, Cancel") << QList<Answer>{Answer::No, Answer::Cancel} << 2 << false << false;
}

void TestMainFrmLifecycle::closeAsksForTheChangedRecordsInOrder()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(int, questions);
    QFETCH(bool, closes);
    QFETCH(bool, companySaved);

    // UseGridLines is set so the test can check that writing LastAppLoaded keeps the other keys.
    openWindow("[SETTINGS]\r\nUseGridLines=1\r\n");
    // Editing conname marks the company changed and editing version marks the application changed,
    // so both questions can come.
    control<QLineEdit>("conname")->setText(QStringLiteral("Zed"));
    control<QLineEdit>("version")->setText(QStringLiteral("1.1"));
    for (Answer answer : answers)
        DialogScript::answerMessage(answer);

    // close() returns false when a Cancel refuses it.
    QCOMPARE(m_window->close(), closes);
    QCOMPARE(m_window->isVisible(), !closes);
    // mid(0, questions) keeps the first one or two expected texts, matching where each row's
    // answers stopped.
    QCOMPARE(askedTexts(), (QStringList{CompanyQuestion, QStringLiteral("Would you like to save app1?")}.mid(
                               0, questions)));
    for (const Question &question : DialogScript::asked()) {
        QCOMPARE(question.messageKind, Dialogs::MessageKind::Confirmation);
        QCOMPARE(question.buttons, Dialogs::Buttons::YesNoCancel);
    }
    // Each confirmation comes with one beep.
    QCOMPARE(DialogScript::beeps(), questions);
    QCOMPARE(m_closeHookRuns, closes ? 1 : 0);

    QCOMPARE(read("companies/Acme.dat").contains("CONTACT=Zed"), companySaved);
    // No row answers Yes to the app1 question, so app1.dat never gets version 1.1.
    QVERIFY(!read("data/app1.dat").contains("1.1"));
    // The last application is written only when the close goes on; the other keys stay.
    const QByteArray written = read("settings.dat");
    QCOMPARE(written.contains("LastAppLoaded=app1"), closes);
    QVERIFY(written.contains("UseGridLines=1"));
}

void TestMainFrmLifecycle::closingRightAfterChoosingAnotherApplicationAsksNothing()
{
    openWindow();
    auto *appName = control<QComboBox>("AppName");
    // The Down key selects app2 and loads it, and the fresh load has no changes to ask about on
    // close.
    QTest::keyClick(appName, Qt::Key_Down);
    QCOMPARE(m_workspace->application.name, QStringLiteral("app2"));
    QCOMPARE(control<QComboBox>("compname")->currentText(), QStringLiteral("Bolt"));

    m_window->exitAction()->trigger();
    QVERIFY(!m_window->isVisible());
    QCOMPARE(DialogScript::asked().size(), 0);
    QVERIFY(read("settings.dat").contains("LastAppLoaded=app2\r\n"));
}

void TestMainFrmLifecycle::closeForRestartClosesAtOnce()
{
    openWindow();
    control<QLineEdit>("conname")->setText(QStringLiteral("Zed"));
    // The engine is also marked unsaved, so a normal close would have more than one thing to ask
    // about.
    m_global->engineLibrary()->setEngineSaved(false);
    // Close for restart starts off false and must be switched on explicitly.
    QVERIFY(!m_window->closeForRestart());
    m_window->setCloseForRestart(true);

    QVERIFY(m_window->close());
    QCOMPARE(DialogScript::asked().size(), 0);
    // The restart close saves nothing: the edit is dropped, no settings.dat is written, yet the
    // close hook still runs.
    QVERIFY(!read("companies/Acme.dat").contains("Zed"));
    QVERIFY(!QFile::exists(m_root->file(QStringLiteral("settings.dat"))));
    QCOMPARE(m_closeHookRuns, 1);
}

void TestMainFrmLifecycle::aFailedSaveKeepsTheWindowOpen()
{
    openWindow();
    control<QLineEdit>("conname")->setText(QStringLiteral("Zed"));
    control<QLineEdit>("version")->setText(QStringLiteral("1.1"));
    // A directory where the company file should be: its save cannot write.
    const QString companyFile = m_root->file(QStringLiteral("companies/Acme.dat"));
    // Swapping the company file for a directory of the same name makes the save fail.
    QVERIFY(QFile::remove(companyFile));
    QVERIFY(QDir().mkpath(companyFile));
    // Yes answers the company question; Ok answers the error that the failed save shows.
    DialogScript::answerMessage(Answer::Yes);
    DialogScript::answerMessage(Answer::Ok); // the error

    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QCOMPARE(DialogScript::asked().size(), 2);
    QCOMPARE(DialogScript::asked()[0].text, CompanyQuestion);
    QCOMPARE(DialogScript::asked()[1].messageKind, Dialogs::MessageKind::Error);
    QVERIFY(DialogScript::asked()[1].text.contains(QStringLiteral("Acme.dat")));
    // The company stays marked changed after the failure, which is why it is asked about again
    // below.
    QVERIFY(m_workspace->companyChanged);
    QVERIFY(!QFile::exists(m_root->file(QStringLiteral("settings.dat"))));
    QCOMPARE(m_closeHookRuns, 0);

    // Once the file can be written the user's edit is still there to save.
    QVERIFY(QDir(companyFile).removeRecursively());
    // Two Yes answers, for the company and then for app1, since both edits are still pending.
    DialogScript::answerMessage(Answer::Yes);
    DialogScript::answerMessage(Answer::Yes);
    QVERIFY(m_window->close());
    QVERIFY(read("companies/Acme.dat").contains("CONTACT=Zed\r\n"));
    QVERIFY(read("data/app1.dat").contains("VERSION=1.1\r\n"));
    QCOMPARE(m_closeHookRuns, 1);
}

void TestMainFrmLifecycle::noCloseWhilePosting()
{
    openWindow();
    control<QLineEdit>("conname")->setText(QStringLiteral("Zed"));
    // While Posting is set, close is refused before any question is asked.
    m_global->session().run.Posting = true;
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QCOMPARE(DialogScript::asked().size(), 0);
    QCOMPARE(m_closeHookRuns, 0);

    m_global->session().run.Posting = false;
    // Only the company was edited, so one No is the only answer needed.
    DialogScript::answerMessage(Answer::No);
    QVERIFY(m_window->close());
    QCOMPARE(askedTexts(), QStringList{CompanyQuestion});
}

void TestMainFrmLifecycle::ctrlSSavesWhatThePageInFrontEdits()
{
    openWindow();
    // The Ctrl+S shortcut reaches the window only while it is active.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    const auto ctrlS = [this] { QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier); };

    // App Info: the company on its page, the application on the others.
    control<QLineEdit>("conname")->setText(QStringLiteral("Zed"));
    control<QLineEdit>("version")->setText(QStringLiteral("1.1"));
    // On the Company Information page, Ctrl+S saves the company only, leaving the application's
    // edit unsaved.
    ctrlS();
    QVERIFY(read("companies/Acme.dat").contains("CONTACT=Zed"));
    QVERIFY(!read("data/app1.dat").contains("VERSION=1.1"));
    m_window->appInfoTab()->pages()->setCurrentWidget(m_window->appInfoTab()->generalPage());
    ctrlS();
    QVERIFY(read("data/app1.dat").contains("VERSION=1.1"));
    QVERIFY(!m_workspace->applicationChanged);

    // Sites: the site list.
    clickTab(m_window->sitesPage());
    m_window->sitesTab()->selectRow(0);
    // Selecting a row and changing its post date marks the site list changed.
    m_window->sitesTab()->SG_PopUp_ChangePostDateClick();
    QVERIFY(m_global->session().siteList.changed());
    ctrlS();
    QVERIFY(!m_global->session().siteList.changed());

    // Site Builder: the engine.
    clickTab(m_window->siteBuilderPage());
    // Editing the engine's web address marks the engine unsaved, as the next line checks.
    control<QLineEdit>("EB_SitesWebUrlEdit")->setText(QStringLiteral("http://alpha.example/"));
    QVERIFY(!m_global->engineLibrary()->EngineSaved());
    ctrlS();
    QVERIFY(read("sites/Alpha.ini").contains("http://alpha.example/"));

    // While a run posts, nothing is saved.
    control<QLineEdit>("EB_SitesWebUrlEdit")->setText(QStringLiteral("http://beta.example/"));
    // Locking the run controls stands for a post in progress; Ctrl+S then writes nothing.
    m_window->LockRunControls();
    ctrlS();
    QVERIFY(!read("sites/Alpha.ini").contains("beta.example"));
    m_window->UnlockRunControls();
    QCOMPARE(DialogScript::asked().size(), 0);
    // Marks the engine saved again, so the edit the locked Ctrl+S left unsaved is not pending when
    // cleanup closes the window.
    m_global->engineLibrary()->setEngineSaved(true);
}

void TestMainFrmLifecycle::sizeAndPlaceAreKeptForTheNextStart()
{
    openWindow();
    // Nothing is stored under the placement key before the first close.
    QVERIFY(m_flags->windowState(MainWindow::PlacementKey).isEmpty());
    m_window->setGeometry(QRect(QPoint(40, 30), QSize(900, 650)));
    const QRect left = m_window->geometry();
    QVERIFY(m_window->close());
    QVERIFY(!m_flags->windowState(MainWindow::PlacementKey).isEmpty());

    // The next window of this user opens as the last was left.
    m_window = std::make_unique<MainWindow>(*m_workspace, *m_global);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->geometry(), left);

    // Maximized stays maximized.
    m_window->showMaximized();
    QTRY_VERIFY(m_window->isMaximized());
    QVERIFY(m_window->close());
    // The window closed while maximized; the next one must come back maximized, which may take the
    // window system a moment.
    m_window = std::make_unique<MainWindow>(*m_workspace, *m_global);
    m_window->show();
    QTRY_VERIFY(m_window->isMaximized());
}

// Generates main(), which creates the application and runs this test object.
QTEST_MAIN(TestMainFrmLifecycle)

#include "tst_mainfrm_lifecycle.moc"
