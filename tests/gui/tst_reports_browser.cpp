/*
 * Exercises the report browser that the main window opens over reports/<application>/<run
 * stamp>/MainReport.htm folders in a temporary data root, and the printing of the run log. Each
 * test writes its report tree first, then creates and starts the window and begins the dialog
 * script. Message answers are queued in the order the questions will come, and onNextModal drives
 * the browser while the triggering call waits on it. Opening a run appears in the script as a
 * web-address question whose URL the tests check. Printed output goes to a PDF that the external
 * pdftotext tool turns back into text, page by page.
 */
#include "MainWindowHarness.h"
#include "ModalDriver.h"
#include "submission/SubmissionSession.h"

#include "reports/ReportWriter.h"
#include "reports/ReportsListDialog.h"
#include "submission/RunMonitor.h"
#include "shell/Dialogs.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "submission/SubmitPage.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

/// The report browser opened from the main window over a reports tree, and
/// "Print Log" printing to a PDF file that is read back as text.
class TestReportsBrowser : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noReportsOpensNoDialog();
    void browseOpenAndDelete();
    void deletingTheLastApplicationCloses();
    void goOpensThePageFromItsPath_data();
    void goOpensThePageFromItsPath();
    void printLog_data();
    void printLog();

private:
    void run(const char *application, const char *stamp)
    {
        // One run: a stamp folder under the application holding a MainReport.htm.
        m_root->writeBytes(QStringLiteral("reports/%1/%2/MainReport.htm")
                               .arg(QLatin1String(application), QLatin1String(stamp)),
                           "<html></html>");
    }
    QStringList listed(ReportsListDialog *form) const
    {
        // Row texts in display order, so tests can check both which entries are listed and how
        // they are sorted.
        QStringList names;
        for (int i = 0; i < form->RepListBox()->count(); ++i)
            names.append(form->RepListBox()->item(i)->text());
        return names;
    }
};

void TestReportsBrowser::init()
{
    // Only the root is made here; each test creates the window after its reports are on disk.
    m_root = std::make_unique<TempDataRoot>();
}

void TestReportsBrowser::cleanup()
{
    const QString left = closeMainWindow();
    // closeMainWindow reports anything left behind, and the test fails with that text unless it is
    // empty.
    QVERIFY2(left.isEmpty(), qPrintable(left));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestReportsBrowser::noReportsOpensNoDialog()
{
    // A hidden folder and a link do not count as reports.
    m_root->writeBytes(QStringLiteral("reports/.trash/2024-01-01-00-00-00-000/MainReport.htm"), "x");
    // Kept alive to the end of the test, so the link's target exists while the browser scans.
    QTemporaryDir outside;
    // The hidden .trash folder and this link are the only entries under reports, and neither may
    // count as an application.
    QVERIFY(QFile::link(outside.path(), m_root->file(QStringLiteral("reports/Linked"))));
    createMainWindow();
    QVERIFY(m_global->StartUp());
    DialogScript::begin();
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    bool opened = false;
    // Watched for 300 ms with no timed-out flag; the 400 ms wait below outlasts it, so a browser
    // that opened late would still set opened.
    onNextModal<ReportsListDialog>(
        [&](ReportsListDialog *form) {
            opened = true;
            form->reject();
        },
        nullptr, 300);
    m_window->viewReportsAction()->trigger();
    QTest::qWait(400);
    QVERIFY(!opened);
    // The only question is the message, answered by the one queued Ok, and it comes with a single
    // beep.
    QCOMPARE(DialogScript::asked().size(), 1);
    QCOMPARE(DialogScript::asked().first().text, QStringLiteral("No Reports Found"));
    QCOMPARE(DialogScript::beeps(), 1);
}

void TestReportsBrowser::browseOpenAndDelete()
{
    run("Alpha", "2024-01-02-10-00-00-000");
    run("Alpha", "2024-03-01-08-00-00-000");
    run("Alpha", "2023-11-30-23-00-00-000");
    // Beta is an application folder with no runs in it.
    QDir().mkpath(m_root->file(QStringLiteral("reports/Beta")));
    createMainWindow();
    QVERIFY(m_global->StartUp());
    DialogScript::begin();
    DialogScript::answerMessage(Dialogs::Answer::Ok);  // No Reports Found (Beta)
    DialogScript::answerMessage(Dialogs::Answer::No);  // Delete the selected report? No
    DialogScript::answerMessage(Dialogs::Answer::Yes); // Delete the selected report? Yes

    bool checked = false;
    bool timedOut = false;
    // The handler runs while ViewReportClick waits on the modal browser, so every click inside it
    // happens during that call.
    onNextModal<ReportsListDialog>(
        [&](ReportsListDialog *form) {
            // A failed check returns early: the dialog must not stay open.
            const auto closeLeftOpen = qScopeGuard([form] {
                if (form->isVisible())
                    form->reject();
            });
            QCOMPARE(form->windowTitle(), QStringLiteral("Submission Reports"));
            // Applications are listed by name, and the first row is selected on opening.
            QCOMPARE(listed(form), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
            QCOMPARE(form->RepListBox()->currentRow(), 0);
            QVERIFY(!form->UpBtn()->isEnabled());

            form->RepListBox()->setCurrentRow(1);
            // Going into Beta finds no runs and uses the first queued Ok.
            QTest::mouseClick(form->GoBtn(), Qt::LeftButton);
            QVERIFY(form->UpBtn()->isEnabled());
            QCOMPARE(form->browser().level(), 1);
            QCOMPARE(DialogScript::asked().last().text, QStringLiteral("No Reports Found"));

            form->RepListBox()->setCurrentRow(0);
            QTest::mouseClick(form->GoBtn(), Qt::LeftButton);
            // Runs are listed newest first, whatever order they were written in.
            QCOMPARE(listed(form), (QStringList{QStringLiteral("2024-03-01-08-00-00-000"),
                                                QStringLiteral("2024-01-02-10-00-00-000"),
                                                QStringLiteral("2023-11-30-23-00-00-000")}));
            // This Delete is answered No, so all three runs stay.
            QTest::mouseClick(form->DeleteBtn(), Qt::LeftButton);
            QCOMPARE(listed(form).size(), 3);
            QTest::mouseClick(form->DeleteBtn(), Qt::LeftButton);
            QCOMPARE(DialogScript::asked().last().text, QStringLiteral("Delete the selected report?"));
            // The Yes removes the selected newest run, folder included, and the next newest moves
            // to the top.
            QCOMPARE(listed(form).first(), QStringLiteral("2024-01-02-10-00-00-000"));
            QVERIFY(
                !QFileInfo::exists(m_root->file(QStringLiteral("reports/Alpha/2024-03-01-08-00-00-000"))));

            QTest::mouseClick(form->UpBtn(), Qt::LeftButton);
            QVERIFY(!form->UpBtn()->isEnabled());
            QCOMPARE(form->browser().level(), 1);
            // A single click at the item's centre selects Alpha and a double click opens it, the
            // mouse path to what Go does.
            const QPoint first = form->RepListBox()->visualItemRect(form->RepListBox()->item(0)).center();
            QTest::mouseClick(form->RepListBox()->viewport(), Qt::LeftButton, {}, first);
            QTest::mouseDClick(form->RepListBox()->viewport(), Qt::LeftButton, {}, first);
            QCOMPARE(form->browser().level(), 2);
            // Go on the top run opens its page, which the script records as a web address.
            QTest::mouseClick(form->GoBtn(), Qt::LeftButton);
            checked = true;
        },
        &timedOut);
    m_window->ViewReportClick();
    QVERIFY(!timedOut);
    QVERIFY(checked);
    const DialogScript::Question opened = DialogScript::asked().last();
    QCOMPARE(opened.kind, DialogScript::Question::WebAddress);
    // The page opened is that of the run now at the top, not that of the deleted one.
    QCOMPARE(opened.url.toLocalFile(),
             m_root->file(QStringLiteral("reports/Alpha/2024-01-02-10-00-00-000/MainReport.htm")));
}

void TestReportsBrowser::goOpensThePageFromItsPath_data()
{
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("encoded");
    // Each row pairs a name with how it must appear in the file URL: blank as %20, # as %23, % as
    // %25, and letters beyond ASCII as their UTF-8 bytes.
    QTest::newRow("blank") << QStringLiteral("Disk Mole") << QStringLiteral("/Disk%20Mole/");
    QTest::newRow("hash and percent") << QStringLiteral("C# 100%") << QStringLiteral("/C%23%20100%25/");
    QTest::newRow("letters beyond ASCII")
        << QStringLiteral("Caf\u00E9 \u0108evalo") << QStringLiteral("/Caf%C3%A9%20%C4%88evalo/");
}

void TestReportsBrowser::goOpensThePageFromItsPath()
{
    QFETCH(QString, application);
    QFETCH(QString, encoded);
    // One run per application, so two Go clicks from the default selection reach its page.
    const QString page = QStringLiteral("reports/%1/2026-12-15-20-01-02-45/MainReport.htm").arg(application);
    m_root->writeBytes(page, "<html></html>");
    createMainWindow();
    QVERIFY(m_global->StartUp());
    DialogScript::begin();
    bool timedOut = false;
    onNextModal<ReportsListDialog>(
        [&](ReportsListDialog *form) {
            QTest::mouseClick(form->GoBtn(), Qt::LeftButton); // the application
            QTest::mouseClick(form->GoBtn(), Qt::LeftButton); // its one run
            if (form->isVisible())
                form->reject();
        },
        &timedOut);
    m_window->ViewReportClick();
    QVERIFY(!timedOut);
    // The web address is the only question; no message box comes up.
    QCOMPARE(DialogScript::asked().size(), 1);
    const DialogScript::Question opened = DialogScript::asked().first();
    QCOMPARE(opened.kind, DialogScript::Question::WebAddress);
    // The desktop is handed the page's address encoded once: it names the file.
    const QString address = opened.url.toString(QUrl::FullyEncoded);
    // For "C# 100%", a second encoding would turn %23 into %2523, which the contains check
    // rejects.
    QVERIFY2(address.startsWith(QStringLiteral("file:///")) && address.contains(encoded),
             qPrintable(address));
    // Decoded back, the URL names exactly the page written above.
    QCOMPARE(opened.url.toLocalFile(), m_root->file(page));
    QVERIFY(QFileInfo::exists(opened.url.toLocalFile()));
}

void TestReportsBrowser::deletingTheLastApplicationCloses()
{
    run("Only", "2024-01-02-10-00-00-000");
    run("Only", "2024-01-03-10-00-00-000");
    createMainWindow();
    QVERIFY(m_global->StartUp());
    DialogScript::begin();
    DialogScript::answerMessage(Dialogs::Answer::Yes);
    bool timedOut = false;
    onNextModal<ReportsListDialog>(
        [&](ReportsListDialog *form) { QTest::mouseClick(form->DeleteBtn(), Qt::LeftButton); }, &timedOut);
    m_window->ViewReportClick();
    QVERIFY(!timedOut);
    QCOMPARE(DialogScript::asked().first().text, QStringLiteral("Delete all reports for selected site?"));
    QVERIFY(!QFileInfo::exists(m_root->file(QStringLiteral("reports/Only"))));
}

void TestReportsBrowser::printLog_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("confirmed");
    // An empty log gets an information message and no print dialog; a declined print dialog writes
    // no file; 150 confirmed lines must run over more than one page. Each line's & is compared
    // after printing, so it must come out as typed.
    QTest::newRow("empty log") << QStringList() << false;
    QTest::newRow("cancelled") << QStringList{QStringLiteral("one line")} << false;
    QStringList many;
    for (int i = 1; i <= 150; ++i)
        many.append(QStringLiteral("Log line %1 for Tucows & Simtel").arg(i));
    QTest::newRow("several pages") << many << true;
}

void TestReportsBrowser::printLog()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, confirmed);
    createMainWindow();
    QVERIFY(m_global->StartUp());
    // Name and version feed the first heading line checked below.
    m_workspace->application.name = QStringLiteral("Disk Mole");
    m_workspace->application.VERSION = QStringLiteral("2.5");
    m_window->reportsFrm().BeginReport();
    for (const QString &line : lines)
        m_global->session().runMonitor.AddRunLogLine(line);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("log.pdf"));
    DialogScript::begin();
    // An empty log is refused with a message, so only the other cases answer the print dialog,
    // confirmed or not, with the PDF path.
    if (lines.isEmpty())
        DialogScript::answerMessage(Dialogs::Answer::Ok);
    else
        DialogScript::answerPrintDialog(confirmed, pdf);
    m_window->printClick();

    if (lines.isEmpty()) {
        QCOMPARE(DialogScript::asked().size(), 1);
        QCOMPARE(DialogScript::asked().first().text, QStringLiteral("You do not have a log to print."));
        QCOMPARE(DialogScript::asked().first().messageKind, Dialogs::MessageKind::Information);
    }
    // Declined or empty, nothing may be written, and the case ends here.
    if (!confirmed) {
        QVERIFY(!QFileInfo::exists(pdf));
        return;
    }
    QProcess pdftotext;
    // -layout keeps each printed line on its own text line, and - sends the text to standard
    // output.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 20 seconds; pdftotext has to be installed for the several-pages case.
    QVERIFY(pdftotext.waitForFinished(20000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // pdftotext ends every page with a form feed.
    QStringList pages = text.split(QLatin1Char('\f'));
    // The text after the last form feed is blank; left in, it would count as an extra page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // 150 lines do not fit on one page: the job goes on to the next.
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    // Taken from the reports form, so the check does not hard-code the run date.
    const QStringList heading = m_window->reportsFrm().printHeading();
    QCOMPARE(heading.first(), QStringLiteral("Disk Mole 2.5 - Submission Log"));
    QVERIFY(heading.at(1).startsWith(QStringLiteral("Run of ") + m_window->reportsFrm().runDate()));
    QVERIFY(heading.at(1).endsWith(QStringLiteral("Sendora " SENDORA_VERSION)));
    QStringList printedLog;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        QStringList printed;
        for (const QString &line : pages.at(i).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                printed.append(line.trimmed());
        }
        // Every page: the heading, its part of the log, and its number.
        QCOMPARE(printed.mid(0, 2), heading);
        // Pages count from 1: with three pages, the second ends in "Page 2 of 3".
        QCOMPARE(printed.last(), QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()));
        // Dropping the two heading lines and the page line leaves this page's share of the log;
        // the shares joined must equal the input, so no line is lost or repeated at a page break.
        printedLog += printed.mid(2, printed.size() - 3);
    }
    QCOMPARE(printedLog, lines);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestReportsBrowser)
#include "tst_reports_browser.moc"
