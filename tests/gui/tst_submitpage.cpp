/*
 * Qt Test suite for the Submit tab of the main window. Before each test, init writes a temporary
 * data tree with one company and one application, starts the global object, shows the window and
 * clicks the Submit tab. After each test, cleanup closes the window. Most tests drive the
 * session's RunMonitor and then check the submit tab's widgets, which they find by object name, so
 * the monitor is the state that tests and widgets share. The in-flight row text is tested on its
 * own as a static function over data rows.
 */
#include "MainWindowHarness.h"
#include "submission/SubmissionSession.h"

#include "shell/Application.h"
#include "shell/MainWindow.h"
#include "submission/LedLight.h"
#include "submission/SubmitPage.h"

#include "platform/VisibleText.h"
#include "reports/ReportWriter.h"
#include "store/Workspace.h"
#include "submission/RunMonitor.h"

#include <QFile>
#include <QLCDNumber>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

/// The Submit tab inside the main window, on a tree with the company Acme and
/// its application Tool.
class TestSubmitPage : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlsAreThereAndTheResponseListIsHidden();
    void listsShowTheMonitorsLinesAndScrollToTheNewest_data();
    void listsShowTheMonitorsLinesAndScrollToTheNewest();
    void statusLabelsFollowTheMonitor();
    void lightsBlinkWhileTheirTransportWorksAndStayLitAfter();
    void countersShowTheRunsFigures();
    void mailProgressShowsOnlyWhileAMessageGoesOut();
    void theWindowsReportWriterWritesTheRunLogShown();
    void inFlightRowsSayStepAndSiteOnce_data();
    void inFlightRowsSayStepAndSiteOnce();

private:
    // The session's RunMonitor, whose list models and setters the submit tab's widgets display.
    RunMonitor &monitor() const { return m_global->session().runMonitor; }
    // Finds a child of the submit tab by type and object name. A missing or renamed widget aborts
    // the whole run with qFatal, so the test never uses a null pointer.
    template <class T> T *control(const char *name) const
    {
        T *widget = m_window->submitTab()->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // True only when the row's rectangle lies wholly inside the viewport, so a row scrolled out or
    // only partly shown counts as hidden.
    static bool rowVisible(QListView *view, int row)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        return rect.isValid() && view->viewport()->rect().contains(rect);
    }
};

void TestSubmitPage::init()
{
    // Each test gets a fresh root. The files are written before createMainWindow and StartUp, so
    // startup reads them: a company list naming Acme, Acme's record, an application list naming
    // Tool, and Tool's record pointing at Acme.
    m_root = std::make_unique<TempDataRoot>();
    m_root->writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    m_root->writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    m_root->writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    m_root->writeBytes(QStringLiteral("data/Tool.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    createMainWindow();
    QVERIFY(m_global->StartUp());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTabBar *tabs = m_window->PageControl1()->tabBar();
    // Selects the page the way a user would, by clicking the centre of its tab; the next line
    // confirms the switch took effect.
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(m_window->PageControl1()->indexOf(m_window->submitPage())).center());
    QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->submitPage());
}

void TestSubmitPage::cleanup()
{
    // A non-empty result fails the test, with that text as the message.
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

void TestSubmitPage::controlsAreThereAndTheResponseListIsHidden()
{
    QCOMPARE(m_window->submitTab()->parentWidget(), m_window->submitPage());
    for (const char *name : {"log", "ftplist"}) {
        QVERIFY2(control<QListView>(name)->isVisible(), name);
        // Each list must be at least 60 pixels tall, so it can show several rows.
        QVERIFY2(control<QListView>(name)->height() >= 60, name);
    }
    // The xfer list is bound to the monitor's xfer model but is not shown.
    QVERIFY(control<QListView>("xfer")->isHidden());
    QCOMPARE(control<QListView>("log")->model(), &monitor().log);
    QCOMPARE(control<QListView>("ftplist")->model(), &monitor().ftplist);
    QCOMPARE(control<QListView>("xfer")->model(), &monitor().xfer);
    for (const char *name : {"httpstatus", "ftpstatus", "mailstatus"})
        QCOMPARE(control<QLabel>(name)->text(), QStringLiteral("Idle"));
    QCOMPARE(control<QLabel>("currentsite")->text(), QString());
    QCOMPARE(control<QLabel>("httpbytes")->text(), QStringLiteral("0"));
    // Everything fits into the tab's page.
    for (QWidget *child : m_window->submitTab()->findChildren<QWidget *>()) {
        // Only visible children are checked. Each one's rectangle, mapped into page coordinates,
        // must lie inside the page.
        if (child->isVisible())
            QVERIFY2(m_window->submitPage()->rect().contains(
                         QRect(child->mapTo(m_window->submitPage(), QPoint()), child->size())),
                     qPrintable(child->objectName()));
    }
}

void TestSubmitPage::listsShowTheMonitorsLinesAndScrollToTheNewest_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("run log") << QStringLiteral("log");
    QTest::newRow("FTP transcript") << QStringLiteral("ftplist");
}

void TestSubmitPage::listsShowTheMonitorsLinesAndScrollToTheNewest()
{
    QFETCH(QString, list);
    const bool runLog = list == QStringLiteral("log");
    QListView *view = control<QListView>(qPrintable(list));
    QListView *other = control<QListView>(runLog ? "ftplist" : "log");
    // Adds 100 lines one at a time and processes events after each, so the view can update. Each
    // newest row must then be visible, which proves the list scrolls to follow new lines.
    for (int i = 1; i <= 100; ++i) {
        const QString line = QStringLiteral("line %1").arg(i);
        runLog ? monitor().AddRunLogLine(line) : monitor().AddFtpTraceLine(line);
        QCoreApplication::processEvents();
        QVERIFY2(rowVisible(view, i - 1), qPrintable(line));
    }
    QCOMPARE(view->model()->rowCount(), 100);
    QCOMPARE(view->model()->index(99, 0).data().toString(), QStringLiteral("line 100"));
    // After 100 lines the first row has been scrolled out, so the list really is shorter than its
    // contents.
    QVERIFY(!rowVisible(view, 0));
    // Lines added to one list never reach the other.
    QCOMPARE(other->model()->rowCount(), 0);

    // A new run starts with an empty list.
    (runLog ? monitor().log : monitor().ftplist).clear();
    QCOMPARE(view->model()->rowCount(), 0);
}

void TestSubmitPage::statusLabelsFollowTheMonitor()
{
    monitor().setHttpStatus(QStringLiteral("HTTP Posting: Tucows"));
    monitor().setHttpBytes(123456);
    QCOMPARE(control<QLabel>("httpstatus")->text(), QStringLiteral("HTTP Posting: Tucows"));
    QCOMPARE(control<QLabel>("httpbytes")->text(), QStringLiteral("123456"));
    monitor().setHttpStatus(QStringLiteral("Idle"));
    QCOMPARE(control<QLabel>("httpstatus")->text(), QStringLiteral("Idle"));

    monitor().setCurrentSite(QStringLiteral("Tucows"));
    monitor().setFtpStatus(QStringLiteral("Uploading tool.zip"));
    monitor().setMailStatus(QStringLiteral("Sending"));
    QCOMPARE(control<QLabel>("currentsite")->text(), QStringLiteral("Tucows"));
    QCOMPARE(control<QLabel>("ftpstatus")->text(), QStringLiteral("Uploading tool.zip"));
    QCOMPARE(control<QLabel>("mailstatus")->text(), QStringLiteral("Sending"));
    // One call resets all three transport labels; the current-site label is not checked here.
    monitor().setStatusesIdle();
    for (const char *name : {"httpstatus", "ftpstatus", "mailstatus"})
        QCOMPARE(control<QLabel>(name)->text(), QStringLiteral("Idle"));
}

void TestSubmitPage::lightsBlinkWhileTheirTransportWorksAndStayLitAfter()
{
    using State = RunMonitor::Light;
    LedLight *http = control<LedLight>("httpled");
    LedLight *ftp = control<LedLight>("ftpled");
    LedLight *mail = control<LedLight>("mailled");
    QVERIFY(!http->shining() && !ftp->shining() && !mail->shining());

    // The FTP lamp blinks while FTP is the active transport.
    monitor().lightOnly(RunMonitor::Transport::Ftp);
    QCOMPARE(ftp->state(), State::Blinking);
    // A blinking lamp goes dark and bright in turn.
    const QImage first = ftp->grab().toImage();
    // Compares grabbed images and waits up to four blink periods for the lamp to look different.
    QTRY_VERIFY_WITH_TIMEOUT(ftp->grab().toImage() != first, 4 * LedLight::BlinkMs);

    // Moving work to HTTP leaves the FTP lamp lit rather than off. HTTP blinks and mail stays off.
    monitor().lightOnly(RunMonitor::Transport::Http);
    QCOMPARE(ftp->state(), State::Lit);
    QVERIFY(ftp->shining());
    QCOMPARE(http->state(), State::Blinking);
    QCOMPARE(mail->state(), State::Off);

    monitor().lightsOff();
    QVERIFY(!http->shining() && !ftp->shining() && !mail->shining());
}

void TestSubmitPage::countersShowTheRunsFigures()
{
    // The counter has three digits and shows the run's count of sites to post.
    QCOMPARE(control<QLCDNumber>("SitesToPostdgt")->digitCount(), 3);
    QCOMPARE(control<QLCDNumber>("SitesToPostdgt")->intValue(), m_global->session().run.sitesToPost());
    // Before a run, skip and cancel are disabled and submit is enabled.
    QVERIFY(!control<QPushButton>("skip")->isEnabled());
    QVERIFY(!control<QPushButton>("cancel")->isEnabled());
    QVERIFY(control<QPushButton>("submitBtn")->isEnabled());
}

void TestSubmitPage::mailProgressShowsOnlyWhileAMessageGoesOut()
{
    auto *status = control<QLabel>("mailstatus");
    auto *bar = control<QProgressBar>("MailProgress");
    QWidget *page = m_window->submitTab();
    QCOMPARE(status->text(), QStringLiteral("Idle"));
    // isVisibleTo tests visibility relative to the submit tab, not the window's on-screen state.
    QVERIFY(!bar->isVisibleTo(page));

    monitor().setMailStatus(QStringLiteral("Sending Mail..."));
    // The bar's visibility follows setMailSending; the progress value is set separately.
    monitor().setMailSending(true);
    monitor().setMailProgress(40);
    QCOMPARE(status->text(), QStringLiteral("Sending Mail..."));
    QVERIFY(bar->isVisibleTo(page));
    QCOMPARE(bar->value(), 40);
    monitor().setMailSending(false);
    QVERIFY(!bar->isVisibleTo(page));
}

void TestSubmitPage::theWindowsReportWriterWritesTheRunLogShown()
{
    // The log line is added between BeginReport and WriteMainReport, so the written log must
    // include lines logged during the report.
    ReportWriter &writer = m_window->reportsFrm();
    writer.BeginReport();
    monitor().AddRunLogLine(QStringLiteral("Completed HTTP Post to: Tucows"));
    writer.WriteMainReport();

    // The main page lands in a subfolder of the reports directory named after the application
    // Tool.
    QVERIFY(writer.mainPagePath().startsWith(m_global->tree().reportsDirectory() + QStringLiteral("Tool/")));
    QVERIFY(QFile::exists(writer.mainPagePath()));
    QFile log(writer.logPagePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray page = log.readAll();
    // The log page holds the line as an HTML paragraph ending in CRLF, after a bracketed prefix.
    QVERIFY(page.contains("] - Completed HTTP Post to: Tucows</font></small></p>\r\n"));
    QVERIFY(page.contains("<title>Tool Log File </title>"));
}

void TestSubmitPage::inFlightRowsSayStepAndSiteOnce_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("row");
    const QString tucows = QStringLiteral("Tucows");
    // A status that already names the step and site is shortened, so "HTTP Posting: Tucows"
    // becomes "Tucows — HTTP Posting" and the site appears once.
    QTest::newRow("status naming step and site")
        << tucows << QStringLiteral("HTTP") << QStringLiteral("HTTP Posting: Tucows")
        << QStringLiteral("Tucows — HTTP Posting");
    // Any other status is added after the step and a colon.
    QTest::newRow("status of its own")
        << tucows << QStringLiteral("FTP") << QStringLiteral("Bytes Transferred: 4096")
        << QStringLiteral("Tucows — FTP: Bytes Transferred: 4096");
    // An Idle status is left out, leaving only the site and the step.
    QTest::newRow("idle") << tucows << QStringLiteral("EMAIL") << QStringLiteral("Idle")
                          << QStringLiteral("Tucows — EMAIL");
    // With no step and no status, the row is just the site.
    QTest::newRow("between steps") << tucows << QString() << QString() << tucows;
    // The expected row is the joined text passed through VisibleText::of.
    QTest::newRow("control characters") << QStringLiteral("Bad\x1b[2J") << QStringLiteral("HTTP")
                                        << QStringLiteral("HTTP Posting: Bad\x1b[2J")
                                        << VisibleText::of(QStringLiteral("Bad\x1b[2J — HTTP Posting"));
}

void TestSubmitPage::inFlightRowsSayStepAndSiteOnce()
{
    QFETCH(QString, site);
    QFETCH(QString, step);
    QFETCH(QString, status);
    QFETCH(QString, row);
    QCOMPARE(SubmitPage::inFlightText(InFlightSite{7, site, step, status}), row);
    // Checks that the expected text itself has no ESC character, so the control-character row
    // depends on VisibleText::of removing it.
    QVERIFY(!row.contains(QChar(0x1b)));
}

int main(int argc, char *argv[])
{
    // The Application is built before the test object and before qExec runs any test.
    Application app(argc, argv);
    TestSubmitPage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "store/DataTree.h"
#include "tst_submitpage.moc"
