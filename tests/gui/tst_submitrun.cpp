/*
 * Drives the Submit page's run end to end inside the main window harness. Each test builds a data
 * tree of form sites pointing at a loopback recording server and opens the window. It queues an
 * answer for every dialog and message box through DialogScript, then clicks Save/Submit and waits
 * for the run's ended signal. Steps that must happen mid-run go through duringTheRun, whose 20 ms
 * timer polls a readiness check and fires the step once from inside the run's waiting. The tests
 * then compare the questions asked, the server's request count, the page's counters and lights,
 * the run log and the saved site list.
 */
#include "LoopbackServers.h"
#include "MainWindowHarness.h"
#include "RunDataTree.h"
#include "submission/SubmissionSession.h"

#include "reports/ReportWriter.h"
#include "services/SimtelPasswordDialog.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "store/SettingsDialog.h"
#include "store/Workspace.h"
#include "submission/LedLight.h"
#include "submission/RunMonitor.h"
#include "submission/SitesTab.h"
#include "submission/SubmissionVerifyDialog.h"
#include "submission/SubmitPage.h"

#include <QAction>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using Answer = Dialogs::Answer;
using Question = DialogScript::Question;

/// A run started with the Submit page's "Save/Submit" button, offscreen, with
/// every dialog answered by the test and the forms posted to a loopback server.
class TestSubmitRun : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aRunPostsEverySiteAndOffersTheReport();
    void duringARunTheWindowIsLockedAndCancelEndsIt();
    void skipGivesUpTheSiteAndTheRunGoesOn();
    void severalSitesAtOnceAreListedInFlightAndSkipEndsThemAll();
    void missingMailSettingsOpenTheSettingsDialog();
    void theCategoryCheckShowsTheEntryOnTheSitesTab();
    void aSimtelRowWithoutPasswordAsksForItFirst_data();
    void aSimtelRowWithoutPasswordAsksForItFirst();

private:
    // init always stores a RunDataTree in m_root, which is what makes this downcast valid in every
    // test.
    RunDataTree &tree() { return *static_cast<RunDataTree *>(m_root.get()); }
    QString url(const char *path) const { return m_http->url(QString::fromLatin1(path)); }
    /// The same server under a host name of its own ("alpha.localhost"),
    /// so that sites on it may run at the same time.
    QString url(const char *host, const char *path) const
    {
        return url(path).replace(QStringLiteral("127.0.0.1"),
                                 QLatin1String(host) + QStringLiteral(".localhost"));
    }
    void openWindow();
    SubmitPage *page() const { return m_window->submitTab(); }
    /// Clicks "Save/Submit" and lets the run go on to its end.
    void clickSubmit()
    {
        // The spy is attached before the click, so an ended signal emitted while the click is
        // handled is still caught.
        SubmissionRun &run = m_global->session().run;
        QSignalSpy ended(&run, &SubmissionRun::ended);
        QTest::mouseClick(page()->submitBtn(), Qt::LeftButton);
        // Waits only when the click really started a run and the run did not already end during
        // the click. A run refused at the start, as when settings or the category check stop it,
        // would otherwise make the wait time out after 60 s.
        if (run.outcome() == SubmissionRun::Outcome::Started && ended.isEmpty())
            QVERIFY(ended.wait(60000));
    }
    /// Runs `step` once, from the run's waiting, as soon as `ready` holds.
    void duringTheRun(std::function<bool()> ready, std::function<void()> step);
    // Only the text of each question DialogScript recorded, in the order it was asked.
    QStringList askedTexts() const;

    // Made fresh by init and destroyed in cleanup only after the window is closed.
    std::unique_ptr<RecordingHttpServer> m_http;
    // Polling timer behind duringTheRun; each call replaces the previous connection, so at most
    // one step is armed.
    QTimer m_watch;
};

void TestSubmitRun::init()
{
    m_http = std::make_unique<RecordingHttpServer>();
    // Fails the test with the server's own explanation when it could not start listening.
    QVERIFY2(m_http->started(), qPrintable(m_http->problem()));
    m_root = std::make_unique<RunDataTree>();
}

void TestSubmitRun::cleanup()
{
    // Stopped and disconnected first, so a step that never became ready cannot fire while the
    // window closes.
    m_watch.stop();
    m_watch.disconnect();
    // What closeMainWindow reports left behind is checked only after the server is reset, so a
    // failing check still releases the server.
    const QString left = closeMainWindow();
    m_http.reset();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

void TestSubmitRun::openWindow()
{
    createMainWindow();
    QVERIFY(m_global->StartUp());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // From here on, dialogs are answered by the script each test queues, and the questions are
    // recorded.
    DialogScript::begin();
    m_window->showPage(m_window->submitPage());
}

void TestSubmitRun::duringTheRun(std::function<bool()> ready, std::function<void()> step)
{
    // Drops the previous step so an earlier, unfired lambda cannot run during this run.
    m_watch.disconnect();
    connect(&m_watch, &QTimer::timeout, this, [this, ready, step] {
        if (!ready())
            return;
        // Stopped before the step, since the step clicks buttons that may ask questions, and the
        // timer must not fire again meanwhile.
        m_watch.stop();
        step();
    });
    // The timer fires from the event loop the run waits in, which is how the step lands in the
    // middle of the run.
    m_watch.start(20);
}

QStringList TestSubmitRun::askedTexts() const
{
    QStringList texts;
    for (const Question &question : DialogScript::asked())
        texts.append(question.text);
    return texts;
}

void TestSubmitRun::aRunPostsEverySiteAndOffersTheReport()
{
    tree().addFormSite(QStringLiteral("Alpha"), url("/alpha"));
    tree().addFormSite(QStringLiteral("Beta"), url("/beta"));
    openWindow();
    // Both sites are counted as to be posted before the run starts.
    QCOMPARE(page()->SitesToPostdgt()->intValue(), 2);

    QString shownTotal;
    // First queued answer: the verification dialog is accepted after its Total Sites figure is
    // read.
    DialogScript::answerDialog(true, [&](QDialog &dialog) {
        shownTotal = static_cast<SubmissionVerifyDialog &>(dialog).figure(QStringLiteral("Total Sites:"));
    });
    DialogScript::answerMessage(Answer::Yes); // View Report? Yes
    QList<int> processed;
    // Records the processed counter at each site's end; {1, 2} shows it advances one site at a
    // time.
    connect(&m_global->session().run, &SubmissionRun::siteFinished, this,
            [&] { processed.append(page()->SitesProcesseddgt()->intValue()); });
    clickSubmit();

    QCOMPARE(shownTotal, QStringLiteral("2"));
    QCOMPARE(m_http->requestCount(), 2);
    QCOMPARE(processed, (QList<int>{1, 2}));
    // Three questions in order: the verification, the done message with its tally, and the report
    // page opened by the Yes answer.
    QCOMPARE(askedTexts(), (QStringList{QStringLiteral("Submission Verification:"),
                                        QStringLiteral("Submission Process Done. View Report?\n\n"
                                                       "2 succeeded, 0 failed, 0 skipped."),
                                        m_window->reportsFrm().mainPagePath()}));
    // Yes opens the main page from its path.
    QCOMPARE(DialogScript::asked().last().kind, Question::WebAddress);
    QCOMPARE(DialogScript::asked().last().url, QUrl::fromLocalFile(m_window->reportsFrm().mainPagePath()));
    // The second column of a site's saved row reads Update once its post succeeded, and New when
    // it did not (see the cancel and skip tests).
    QCOMPARE(tree().savedSiteList().value(1).value(1), QStringLiteral("Update"));
    // After the run: idle, unlocked, the counters and the log kept.
    QCOMPARE(page()->currentsite()->text(), QString());
    QCOMPARE(page()->httpstatus()->text(), QStringLiteral("Idle"));
    QVERIFY(!page()->httpled()->shining());
    QVERIFY(page()->submitBtn()->isEnabled());
    QVERIFY(!page()->skip()->isEnabled());
    // The to-post counter falls to zero, while the processed counter and the progress bar keep the
    // totals.
    QCOMPARE(page()->SitesToPostdgt()->intValue(), 0);
    QCOMPARE(page()->SitesProcesseddgt()->intValue(), 2);
    QCOMPARE(page()->PostStatus()->value(), 2);
    QCOMPARE(page()->PostStatus()->maximum(), 2);
    QCOMPARE(m_global->session().runMonitor.log.lines(),
             (QStringList{QStringLiteral("Completed HTTP Post to: Alpha"),
                          QStringLiteral("Completed HTTP Post to: Beta")}));
    QVERIFY(!Dialogs::WaitCursorShown());
}

void TestSubmitRun::duringARunTheWindowIsLockedAndCancelEndsIt()
{
    tree().addFormSite(QStringLiteral("Alpha"), url("/alpha"));
    // /stall never answers, so the run stays on Beta until Cancel is clicked.
    tree().addFormSite(QStringLiteral("Beta"), url("/stall"));
    tree().addFormSite(QStringLiteral("Gamma"), url("/gamma"));
    openWindow();
    DialogScript::answerDialog(true);
    DialogScript::answerMessage(Answer::Ok);  // Tab Change Not Allowed While Posting!
    DialogScript::answerMessage(Answer::Yes); // Sure you want to cancel all posts?
    DialogScript::answerMessage(Answer::No);  // View Report?

    struct Seen
    {
        bool submit, skip, cancel, exit, fileMenu, helpMenu;
        QString site;
        RunMonitor::Light httpLight;
        int toPost, progress;
        bool stayedOnSubmit, stayedOpen;
        bool inflightShown;
    } seen{};
    // Ready once Alpha has posted and Beta's request has reached the server, which is the second
    // request.
    duringTheRun([this] { return m_http->requestCount() == 2; },
                 [&] {
                     // Snapshot of the window while it is locked; the two stayed flags are filled
                     // in after the attempts below.
                     seen = {page()->submitBtn()->isEnabled(),
                             page()->skip()->isEnabled(),
                             page()->cancel()->isEnabled(),
                             page()->exitb()->isEnabled(),
                             m_window->menuBar()->actions().value(0)->isEnabled(),
                             m_window->menuBar()->actions().value(1)->isEnabled(),
                             page()->currentsite()->text(),
                             page()->httpled()->state(),
                             page()->SitesToPostdgt()->intValue(),
                             page()->PostStatus()->value(),
                             false,
                             false,
                             page()->inflight()->isVisible()};
                     QTabBar *tabs = m_window->PageControl1()->tabBar();
                     // Clicking the first tab is refused with the Tab Change message, and Submit
                     // stays the current page.
                     QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
                     seen.stayedOnSubmit =
                         m_window->PageControl1()->currentWidget() == m_window->submitPage();
                     // Closing is refused during a run, so the window is still visible afterwards.
                     m_window->close();
                     seen.stayedOpen = m_window->isVisible();
                     // Cancel asks the cancel question, answered Yes, which ends the run with
                     // Gamma never attempted.
                     QTest::mouseClick(page()->cancel(), Qt::LeftButton);
                 });
    clickSubmit();

    QVERIFY(!seen.submit);
    QVERIFY(seen.skip);
    QVERIFY(seen.cancel);
    QVERIFY(!seen.exit);
    QVERIFY(!seen.fileMenu);
    QVERIFY(!seen.helpMenu);
    QCOMPARE(seen.site, QStringLiteral("Beta"));
    QVERIFY(!seen.inflightShown); // one site at a time: the "Current:" line
    QCOMPARE(seen.httpLight, RunMonitor::Light::Blinking);
    QCOMPARE(seen.toPost, 2);
    // Progress is 1 because only Alpha has finished.
    QCOMPARE(seen.progress, 1);
    QVERIFY(seen.stayedOnSubmit);
    QVERIFY(seen.stayedOpen);
    // Index 0, the verification, is skipped. The tally counts Beta as failed and Gamma as not
    // attempted.
    QCOMPARE(
        askedTexts().mid(1, 3),
        (QStringList{QStringLiteral("Tab Change Not Allowed While Posting!"), SubmissionRun::cancelQuestion(),
                     QStringLiteral("Submission Process Done. View Report?\n\n"
                                    "1 succeeded, 1 failed, 0 skipped, 1 not attempted.")}));
    QCOMPARE(m_http->requestCount(), 2); // Gamma was never posted
    QVERIFY(page()->submitBtn()->isEnabled());
    QVERIFY(m_window->menuBar()->actions().value(0)->isEnabled());
    QVERIFY(!page()->cancel()->isEnabled());
    QCOMPARE(tree().savedSiteList().value(1).value(1), QStringLiteral("New"));
    QCOMPARE(tree().savedSiteList().value(0).value(1), QStringLiteral("Update"));
}

void TestSubmitRun::skipGivesUpTheSiteAndTheRunGoesOn()
{
    tree().addFormSite(QStringLiteral("Alpha"), url("/stall"));
    tree().addFormSite(QStringLiteral("Beta"), url("/beta"));
    openWindow();
    DialogScript::answerDialog(true);
    DialogScript::answerMessage(Answer::No);
    // Ready when Alpha's stalled request is at the server; Skip gives Alpha up, and Beta is then
    // posted.
    duringTheRun([this] { return m_http->requestCount() == 1; },
                 [this] { QTest::mouseClick(page()->skip(), Qt::LeftButton); });
    clickSubmit();

    QCOMPARE(m_http->requestCount(), 2);
    const QStringList &log = m_global->session().runMonitor.log.lines();
    QVERIFY2(log.contains(QStringLiteral("SKIPPED -> Alpha")), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(log.last(), QStringLiteral("Completed HTTP Post to: Beta"));
    QCOMPARE(askedTexts().last(),
             QStringLiteral("Submission Process Done. View Report?\n\n1 succeeded, 0 failed, 1 skipped."));
    // Alpha, the skipped site, stays New while Beta turns to Update.
    QCOMPARE(tree().savedSiteList().value(0).value(1), QStringLiteral("New"));
    QCOMPARE(tree().savedSiteList().value(1).value(1), QStringLiteral("Update"));
}

void TestSubmitRun::severalSitesAtOnceAreListedInFlightAndSkipEndsThemAll()
{
    // A stalled post ends by the time-out at the latest, should Skip never come.
    tree().writeSettings({QStringLiteral("SitesAtOnce=2"), QStringLiteral("HTTPTimeOut=10")});
    tree().addFormSite(QStringLiteral("Alpha"), url("alpha", "/stall"));
    tree().addFormSite(QStringLiteral("Beta"), url("beta", "/stall"));
    openWindow();
    DialogScript::answerDialog(true);
    DialogScript::answerMessage(Answer::No);
    // The in-flight list is hidden before the run; in a one-site-at-a-time run it stays hidden too
    // (see the cancel test).
    QVERIFY(page()->inflight()->isHidden());
    QVERIFY(page()->skip()->toolTip().contains(QStringLiteral("every site in flight")));

    QStringList rows;
    QStringList statuses;
    bool httpBlinking = false;
    bool ftpOff = false;
    bool listShown = false;
    bool currentShown = true;
    // Waits until both posts are at the server and both are listed, so a single Skip is seen to
    // end two sites.
    duringTheRun([this] { return m_http->requestCount() == 2 && page()->inflight()->count() == 2; },
                 [&] {
                     for (int i = 0; i < page()->inflight()->count(); ++i)
                         rows.append(page()->inflight()->item(i)->text());
                     statuses = QStringList{page()->ftpstatus()->text(), page()->httpstatus()->text(),
                                            page()->mailstatus()->text()};
                     httpBlinking = page()->httpled()->state() == LedLight::State::Blinking;
                     ftpOff = page()->ftpled()->state() == LedLight::State::Off;
                     listShown = page()->inflight()->isVisible();
                     currentShown = page()->currentsite()->isVisible();
                     // One click skips both sites in flight, which gives the tally of 2 skipped.
                     QTest::mouseClick(page()->skip(), Qt::LeftButton);
                 });
    clickSubmit();

    QCOMPARE(rows,
             (QStringList{QStringLiteral("Alpha — HTTP Posting"), QStringLiteral("Beta — HTTP Posting")}));
    // The status lines tell how many sites are in each step, the lights which steps are busy.
    QVERIFY(httpBlinking);
    QVERIFY(ftpOff);
    // The FTP and mail status lines stay Idle; the HTTP line tells how many sites are posting.
    QCOMPARE(statuses, (QStringList{QStringLiteral("Idle"), SubmissionRun::severalSitesText(2),
                                    QStringLiteral("Idle")}));
    QVERIFY(listShown);
    QVERIFY(!currentShown);
    QCOMPARE(askedTexts().last(),
             QStringLiteral("Submission Process Done. View Report?\n\n0 succeeded, 0 failed, 2 skipped."));
    // After the run the page is as it was.
    QVERIFY(page()->inflight()->isHidden());
    QVERIFY(page()->currentsite()->isVisible());
}

void TestSubmitRun::missingMailSettingsOpenTheSettingsDialog()
{
    // An empty SMTP entry makes the run ask for the settings before anything else.
    tree().writeSettings({QStringLiteral("SMTP="), QStringLiteral("LastAppLoaded=Tool")});
    tree().addFormSite(QStringLiteral("Alpha"), url("/alpha"));
    openWindow();
    // The first time the user closes the dialog with OK but leaves the server
    // empty: it comes back; the second time they cancel it: no run.
    DialogScript::answerDialog(true);
    DialogScript::answerDialog(false);
    clickSubmit();
    // Two Settings dialogs and no post at all.
    QCOMPARE(askedTexts(), (QStringList{QStringLiteral("Settings"), QStringLiteral("Settings")}));
    QCOMPARE(m_http->requestCount(), 0);

    // Filled in: the run goes on to the verification.
    DialogScript::answerDialog(true, [](QDialog &dialog) {
        auto &form = static_cast<SettingsDialog &>(dialog);
        form.smtpedit()->setText(QStringLiteral("127.0.0.1"));
        form.OkBtnClick();
    });
    DialogScript::answerDialog(false); // the verification: Cancel
    clickSubmit();
    QCOMPARE(askedTexts().mid(2),
             (QStringList{QStringLiteral("Settings"), QStringLiteral("Submission Verification:")}));
    // The address typed into the dialog is kept in the workspace settings.
    QCOMPARE(m_workspace->settings.SMTP, QStringLiteral("127.0.0.1"));
    QCOMPARE(m_http->requestCount(), 0);
}

void TestSubmitRun::theCategoryCheckShowsTheEntryOnTheSitesTab()
{
    tree().addFormSite(QStringLiteral("Alpha"), url("/alpha"));
    // Beta uses its first category, but the category reads NOT SET!, which the run's category
    // check stops at.
    RunDataTree::Site beta{QStringLiteral("Beta"), {QStringLiteral("USE_CAT1=1")}};
    beta.category1 = QStringLiteral("NOT SET!");
    tree().addSite(beta);
    tree().writeBytes(QStringLiteral("cat/Beta Cat1.cat"), "a\">A\r\n");
    openWindow();
    // The only answer needed is for the category error message; no verification dialog follows.
    DialogScript::answerMessage(Answer::Ok);
    clickSubmit();

    QCOMPARE(askedTexts(), QStringList{SubmissionRun::categoryText()});
    QCOMPARE(DialogScript::asked().value(0).messageKind, Dialogs::MessageKind::Error);
    // The run switches to the Sites tab and selects row 1, Beta's entry.
    QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->sitesPage());
    QCOMPARE(m_window->sitesTab()->SiteGrid()->currentIndex().row(), 1);
    QCOMPARE(m_http->requestCount(), 0);
}

void TestSubmitRun::aSimtelRowWithoutPasswordAsksForItFirst_data()
{
    // Two cases: no password typed, with the dialog closed without acceptance so Simtel stays out;
    // or a password typed and accepted, so both sites post.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("posts");
    QTest::addColumn<QString>("simtelSubmit");
    QTest::newRow("closed without a password: Simtel stays out") << QString() << 1 << QStringLiteral("New");
    QTest::newRow("password accepted: the engine takes it")
        << QStringLiteral("up-pw") << 2 << QStringLiteral("Update");
}

void TestSubmitRun::aSimtelRowWithoutPasswordAsksForItFirst()
{
    QFETCH(QString, typed);
    QFETCH(int, posts);
    QFETCH(QString, simtelSubmit);
    tree().addFormSite(QStringLiteral("Alpha"), url("/alpha"));
    tree().addFormSite(QStringLiteral("Simtel"), url("/simtel"));
    openWindow();

    QString shownTotal;
    // The dialog is accepted only when a password was typed; in either case Edit4 gets the text
    // and Button2 is clicked.
    DialogScript::answerDialog(!typed.isEmpty(), [&](QDialog &dialog) {
        auto &form = static_cast<SimtelPasswordDialog &>(dialog);
        form.Edit4()->setText(typed);
        QTest::mouseClick(form.Button2(), Qt::LeftButton);
    });
    DialogScript::answerDialog(true, [&](QDialog &dialog) {
        shownTotal = static_cast<SubmissionVerifyDialog &>(dialog).figure(QStringLiteral("Total Sites:"));
    });
    DialogScript::answerMessage(Answer::No); // View Report?
    clickSubmit();

    QCOMPARE(askedTexts().value(0), QStringLiteral("Simtel Password - PLEASE READ!"));
    // Total Sites shows whether Simtel joined the run: 1 or 2.
    QCOMPARE(shownTotal, QString::number(posts));
    QCOMPARE(m_http->requestCount(), posts);
    const QList<QStringList> saved = tree().savedSiteList();
    QCOMPARE(saved.value(1).value(0), QStringLiteral("Simtel"));
    QCOMPARE(saved.value(1).value(1), simtelSubmit);
    // With no password, column 5 of Simtel's saved row reads N.
    if (typed.isEmpty())
        QCOMPARE(saved.value(1).value(5), QStringLiteral("N"));
    QFile engine(tree().file(QStringLiteral("sites/Simtel.ini")));
    QVERIFY(engine.open(QIODevice::ReadOnly));
    // The typed password ends up in Simtel's site file as LOGIN_PASSWORD; without one the file has
    // no such line.
    QCOMPARE(engine.readAll().contains("LOGIN_PASSWORD=up-pw"), !typed.isEmpty());
}

int main(int argc, char *argv[])
{
    // The Application is created before the test object, so the widgets the tests make have an
    // application.
    Application app(argc, argv);
    TestSubmitRun test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "store/DataTree.h"
#include "tst_submitrun.moc"
