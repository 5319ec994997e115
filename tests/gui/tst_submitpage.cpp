#include "MainWindowHarness.h"

#include "shell/Application.h"
#include "shell/MainFrm.h"
#include "submission/SubmitPage.h"

#include "reports/ReportsForm.h"
#include "reports/RunMonitor.h"
#include "store/Workspace.h"

#include <QFile>
#include <QLabel>
#include <QListView>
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
    void theWindowsReportWriterWritesTheRunLogShown();

private:
    RunMonitor &monitor() const { return m_workspace->runMonitor; }
    template <class T> T *control(const char *name) const
    {
        T *widget = m_window->submitTab()->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    static bool rowVisible(QListView *view, int row)
    {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        return rect.isValid() && view->viewport()->rect().contains(rect);
    }
};

void TestSubmitPage::init()
{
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
    QTest::mouseClick(tabs, Qt::LeftButton, {},
                      tabs->tabRect(m_window->PageControl1()->indexOf(m_window->submitPage())).center());
    QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->submitPage());
}

void TestSubmitPage::cleanup()
{
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

void TestSubmitPage::controlsAreThereAndTheResponseListIsHidden()
{
    QCOMPARE(m_window->submitTab()->parentWidget(), m_window->submitPage());
    for (const char *name : {"log", "ftplist"}) {
        QVERIFY2(control<QListView>(name)->isVisible(), name);
        QVERIFY2(control<QListView>(name)->height() >= 60, name);
    }
    QVERIFY(control<QListView>("xfer")->isHidden());
    QCOMPARE(control<QListView>("log")->model(), &monitor().log);
    QCOMPARE(control<QListView>("ftplist")->model(), &monitor().ftplist);
    QCOMPARE(control<QListView>("xfer")->model(), &monitor().xfer);
    QCOMPARE(control<QLabel>("httpstatus")->text(), QStringLiteral("Idle"));
    QCOMPARE(control<QLabel>("httpbytes")->text(), QStringLiteral("0"));
    // Everything fits into the tab's page.
    for (QWidget *child : m_window->submitTab()->findChildren<QWidget *>()) {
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
    for (int i = 1; i <= 100; ++i) {
        const QString line = QStringLiteral("line %1").arg(i);
        runLog ? monitor().AddRunLogLine(line) : monitor().AddFtpTraceLine(line);
        QCoreApplication::processEvents();
        QVERIFY2(rowVisible(view, i - 1), qPrintable(line));
    }
    QCOMPARE(view->model()->rowCount(), 100);
    QCOMPARE(view->model()->index(99, 0).data().toString(), QStringLiteral("line 100"));
    QVERIFY(!rowVisible(view, 0));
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
    QCOMPARE(control<QLabel>("ftpstatus")->text(), QStringLiteral("Idle"));
    monitor().setFtpStatus(QStringLiteral("Bytes Transfered: 4096"));
    QCOMPARE(control<QLabel>("ftpstatus")->text(), QStringLiteral("Bytes Transfered: 4096"));
}

void TestSubmitPage::theWindowsReportWriterWritesTheRunLogShown()
{
    TReportsFrm &writer = m_window->reportsFrm();
    writer.BeginReport();
    monitor().AddRunLogLine(QStringLiteral("Completed HTTP Post to: Tucows"));
    writer.WriteMainReport();

    QVERIFY(writer.mainPagePath().startsWith(m_global->reportsDirectory() + QStringLiteral("Tool/")));
    QVERIFY(QFile::exists(writer.mainPagePath()));
    QFile log(writer.logPagePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray page = log.readAll();
    QVERIFY(page.contains("] - Completed HTTP Post to: Tucows</font></small></p>\r\n"));
    QVERIFY(page.contains("<title>Tool Log File </title>"));
}

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TestSubmitPage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_submitpage.moc"
