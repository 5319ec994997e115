/*
 * Checks the Site Health window of the Sites tab against two local servers. init writes a fresh
 * data tree whose four engines point at those servers, starts the main window and switches to the
 * Sites tab. Each test opens the window by the button, by the popup menu or by calling the slot
 * directly, and waits for checkFinished. It then reads the result grid, the status label, and the
 * site list's tooltips and file. The servers live as long as the test object, while the data tree
 * and window are rebuilt for every test, and questions the window asks are answered from
 * DialogScript's queue.
 */
#include "LoopbackServers.h"
#include "MainWindowHarness.h"
#include "submission/SubmissionSession.h"

#include "submission/SiteHealthDialog.h"
#include "submission/SitesTab.h"

#include "store/ApplicationStore.h"
#include "submission/SiteList.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using Question = DialogScript::Question;

/// The "Site Health" window opened from the Sites tab, over engines whose
/// form addresses are on a loopback server: Alive answers, Gone is 404,
/// Moved redirects to another host and is not marked to post, Silent's FTP
/// server never greets.
class TestSiteHealthForm : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checksThePostedSitesAndStopsPostingTheFailingOnes();
    void popupMenuChecksTheSelectedRows();
    void stopEndsTheCheck();

private:
    SitesTab *tab() const { return m_window->sitesTab(); }
    /// Opens the window by a click and waits for its check to end.
    SiteHealthDialog *openAndFinish(const std::function<void()> &open);
    // Joins the first three columns of every grid row as "site kind result", so a whole grid
    // compares against one QStringList; it assumes each of those cells holds an item.
    QStringList gridRows(SiteHealthDialog *form) const;
    // Index of the named site in the session's site list, or -1 when absent; the tests use the
    // same number as a row of the Sites tab's grid model.
    int row(const char *site) const;

    // Serves the form URLs written for Alive, Gone and Moved in init.
    HealthTestServer m_web;
    // Backs Silent's FTP_SERVER in init through its address().
    HealthTestServer m_silent{HealthTestServer::Options{{}, {}, 0, true}};
};

void TestSiteHealthForm::init()
{
    // Both servers are members, so if either failed to start, every test fails here before any
    // data is written.
    QVERIFY2(m_web.started(), qPrintable(m_web.problem()));
    QVERIFY2(m_silent.started(), qPrintable(m_silent.problem()));
    // Runs cleanup before building anything, so a window that survived an earlier test is closed
    // and reported before the data root is replaced.
    cleanup();
    m_root = std::make_unique<TempDataRoot>();
    m_root->writeBytes(QStringLiteral("settings.dat"), "[SETTINGS]\r\nHTTPTimeOut=60\r\n");
    m_root->writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    m_root->writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    m_root->writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    m_root->writeBytes(
        QStringLiteral("data/Tool.dat"),
        "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nPLATFORM=Windows 95\r\nSTATUS=Shareware\r\n");
    // The order here is the site list order that row() reports: Alive 0, Gone 1, Moved 2, Silent
    // 3.
    m_root->writeBytes(QStringLiteral("sites/Sites.dat"), "Alive\r\nGone\r\nMoved\r\nSilent\r\n");
    // Writes an engine that posts over HTTP to a path on m_web; for example, Gone's
    // HTTP_NEW_SCRIPT_URL becomes m_web.url("/status/404").
    const auto formSite = [&](const char *name, const char *path) {
        m_root->writeBytes(QStringLiteral("sites/%1.ini").arg(QLatin1String(name)),
                           "[SETTINGS]\r\nUSE_HTTP_POST=1\r\nHTTP_NEW_SCRIPT_URL=" +
                               m_web.url(QString::fromLatin1(path)).toLatin1() + "\r\n");
    };
    formSite("Alive", "/add");
    formSite("Gone", "/status/404");
    formSite("Moved", "/redirect/other");
    m_root->writeBytes(QStringLiteral("sites/Silent.ini"), "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nFTP_SERVER=" +
                                                               m_silent.address().toLatin1() + "\r\n");
    // The last field of each row is what the tests later read as the entry's P value: Y for Alive
    // and Gone, N for Moved and Silent, so the button's check covers only Alive and Gone.
    m_root->writeBytes(QStringLiteral("data/Tool_SITES.dat"),
                       "Alive\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1Y\r\n"
                       "Gone\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1Y\r\n"
                       "Moved\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1N\r\n"
                       "Silent\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1N\r\n");
    // The application must be loaded after StartUp succeeds, because Tool_SITES.dat is the site
    // list the tests read through the session.
    createMainWindow();
    QVERIFY(m_global->StartUp());
    m_global->applications().LoadApplication(QStringLiteral("Tool"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    clickTab(m_window->sitesPage());
    // Called once the window is shown and on the Sites tab, right before the test body runs.
    DialogScript::begin();
}

void TestSiteHealthForm::cleanup()
{
    // closeMainWindow returns text describing whatever is still open; anything non-empty fails the
    // test, which is why each test closes its form.
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

// Returns null when open() leaves no form, or when checkFinished does not arrive within 30000 ms.
SiteHealthDialog *TestSiteHealthForm::openAndFinish(const std::function<void()> &open)
{
    open();
    SiteHealthDialog *form = tab()->siteHealthForm();
    if (!form)
        return nullptr;
    // A check that already ended before open() returned is not waited for, since the spy would
    // then never see the signal.
    if (form->running()) {
        QSignalSpy finished(form, &SiteHealthDialog::checkFinished);
        if (!finished.wait(30000))
            return nullptr;
    }
    return form;
}

QStringList TestSiteHealthForm::gridRows(SiteHealthDialog *form) const
{
    QStringList rows;
    QTableWidget *grid = form->HealthGrid();
    for (int r = 0; r < grid->rowCount(); ++r)
        rows << grid->item(r, 0)->text() + QLatin1Char(' ') + grid->item(r, 1)->text() + QLatin1Char(' ') +
                    grid->item(r, 2)->text();
    return rows;
}

int TestSiteHealthForm::row(const char *site) const
{
    const QList<SiteListEntry> &entries = m_global->session().siteList.entries();
    for (int r = 0; r < entries.size(); ++r) {
        if (entries.at(r).Site == QLatin1String(site))
            return r;
    }
    return -1;
}

void TestSiteHealthForm::checksThePostedSitesAndStopsPostingTheFailingOnes()
{
    SiteHealthDialog *form = openAndFinish([&] {
        QTest::mouseClick(tab()->findChild<QPushButton *>(QStringLiteral("CheckSitesBtn")), Qt::LeftButton);
    });
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Site Health"));
    // Only the two sites marked Y are checked. Alive answers and Gone's 404 fails, while Moved and
    // Silent are absent.
    QCOMPARE(gridRows(form),
             (QStringList{QStringLiteral("Alive Form (new) OK"), QStringLiteral("Gone Form (new) Failed")}));
    QTableWidget *grid = form->HealthGrid();
    // The failed and the OK result cells must carry these two distinct backgrounds.
    QCOMPARE(grid->item(1, 2)->background().color(), QColor(0xFF, 0xB4, 0xB4));
    QCOMPARE(grid->item(0, 2)->background().color(), QColor(0xC8, 0xE6, 0xC9));
    // The first column's tooltip holds the checked URL followed by the reason, as both this and
    // the next check require.
    QVERIFY2(
        grid->item(1, 0)->toolTip().endsWith(QLatin1String("404 Status to HEAD: the form handler is gone")),
        qPrintable(grid->item(1, 0)->toolTip()));
    QVERIFY(grid->item(1, 0)->toolTip().startsWith(m_web.url(QStringLiteral("/status/404"))));
    // One OK out of two checked sites appears at the start of the summary.
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("HealthStatusLbl"))
                ->text()
                .startsWith(QLatin1String("Done: 1 OK")));

    // The site list's row tooltips carry the mark of the last results.
    const QString goneTip =
        tab()->SiteGrid()->model()->index(row("Gone"), 0).data(Qt::ToolTipRole).toString();
    QVERIFY2(goneTip.startsWith(QStringLiteral("Gone\n\u2716 Site health, ")) &&
                 goneTip.contains(QLatin1String(": fail (Form (new): 404")),
             qPrintable(goneTip));
    // Moved was not checked in this run, so its tooltip holds nothing but the site name.
    QVERIFY(tab()->SiteGrid()->model()->index(row("Moved"), 0).data(Qt::ToolTipRole).toString() ==
            QLatin1String("Moved"));

    // Setting SENDORA_SHOT to a file path saves a picture of the finished form there; otherwise
    // nothing is written.
    if (qEnvironmentVariableIsSet("SENDORA_SHOT"))
        form->grab().save(qEnvironmentVariable("SENDORA_SHOT"));

    // "Do Not Post Failing Sites" stops posting Gone as the user would, and saves on Yes.
    auto *noPost = form->findChild<QPushButton *>(QStringLiteral("NoPostFailingBtn"));
    QVERIFY(noPost->isEnabled());
    // The answer is queued before the click because the save question is asked during the click.
    DialogScript::answerMessage(Dialogs::Answer::Yes);
    QTest::mouseClick(noPost, Qt::LeftButton);
    QCOMPARE(DialogScript::asked().last().text, QStringLiteral("Would you like to save Site Engine Info?"));
    // Only the failing posted site is switched to N; Alive keeps Y.
    QCOMPARE(m_global->session().siteList.at(row("Gone")).P, QStringLiteral("N"));
    QCOMPARE(m_global->session().siteList.at(row("Alive")).P, QStringLiteral("Y"));
    // Answering Yes saved the list, so it is no longer marked changed, and the file row of Gone
    // now ends in N.
    QVERIFY(!m_global->session().siteList.changed());
    QVERIFY(m_root->readBytes(QStringLiteral("data/Tool_SITES.dat"))
                .contains("Gone\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1N"));
    QVERIFY(!noPost->isEnabled());
    // Every request the form server received is a HEAD, so the check never submitted a form.
    for (const QString &request : m_web.requests())
        QVERIFY2(request.startsWith(QLatin1String("HEAD ")) && request.endsWith(QLatin1String(" 0")),
                 qPrintable(request));
    form->close();
}

void TestSiteHealthForm::popupMenuChecksTheSelectedRows()
{
    QTableView *grid = tab()->SiteGrid();
    // Moved is selected first and Alive second, with Alive as the current row.
    grid->selectionModel()->select(grid->model()->index(row("Moved"), 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(row("Alive"), 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->setCurrentIndex(grid->model()->index(row("Alive"), 0),
                                            QItemSelectionModel::NoUpdate);
    QMenu *menu = tab()->SiteGridPopupMenu();
    // Emitting aboutToShow lets the menu refresh its entries from the selection without being
    // shown on screen.
    emit menu->aboutToShow();
    QAction *check = menu->findChild<QAction *>(QStringLiteral("SG_PopUp_CheckSites"));
    // The 2 in the text is the number of selected rows.
    QCOMPARE(check->text(), QStringLiteral("Check 2 Sites Online\u2026"));
    SiteHealthDialog *form = openAndFinish([&] { check->trigger(); });
    QVERIFY(form);
    // Alive is listed before Moved even though Moved was selected first; Moved fails because its
    // form redirects.
    QCOMPARE(gridRows(form),
             (QStringList{QStringLiteral("Alive Form (new) OK"), QStringLiteral("Moved Form (new) Failed")}));
    // Moved is not posted: there is nothing to stop posting, and no question.
    QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("NoPostFailingBtn"))->isEnabled());
    form->close();
}

void TestSiteHealthForm::stopEndsTheCheck()
{
    QTableView *grid = tab()->SiteGrid();
    grid->selectionModel()->select(grid->model()->index(row("Silent"), 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The slot is called directly, and the check must still be running when it returns.
    tab()->SG_PopUp_CheckSitesClick();
    SiteHealthDialog *form = tab()->siteHealthForm();
    QVERIFY(form && form->running());
    QSignalSpy finished(form, &SiteHealthDialog::checkFinished);
    // The pause lets the check reach Silent's FTP server, which never greets, before Stop is
    // pressed.
    QTest::qWait(200);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("StopBtn")), Qt::LeftButton);
    // The signal may already have been counted during the click; otherwise it must come within
    // 5000 ms.
    QVERIFY(finished.count() == 1 || finished.wait(5000));
    QVERIFY(clock.elapsed() < 3000);
    // A stopped check leaves its site as "Not checked" rather than as a failure.
    QCOMPARE(gridRows(form), QStringList{QStringLiteral("Silent FTP Not checked")});
    QVERIFY(form->findChild<QLabel *>(QStringLiteral("HealthStatusLbl"))
                ->text()
                .startsWith(QLatin1String("Stopped")));
    form->close();
}

QTEST_MAIN(TestSiteHealthForm)
#include "tst_site_health_form.moc"
