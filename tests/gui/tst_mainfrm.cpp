/*
 * Tests the main window's frame, tabs, menus, shortcuts, dialogs, empty-state texts, tool-window
 * placement, splash timing and error reporting, each on a freshly started window over an empty
 * temporary data tree. init builds that window through the harness for every test function, and
 * cleanup closes it, failing if closeMainWindow reports anything left or a modal dialog is still
 * up. Dialogs are handled in two ways. DialogScript scopes record what would be asked or opened
 * and hand back queued answers. onNextModal callbacks inspect and dismiss the next modal dialog
 * while the action that opened it is still running. main creates the program's own Application
 * object, so the error-reporting test runs under the real handler.
 */
#include "MainWindowHarness.h"
#include "ModalDriver.h"
#include "engines/EngineCheckDialog.h"
#include "submission/SubmissionSession.h"

#include "engines/SiteBuilderTab.h"
#include "platform/LineList.h"
#include "submission/RunMonitor.h"
#include "shell/AboutDialog.h"
#include "shell/AppInfo.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/EmptyStateLabel.h"
#include "shell/MainWindow.h"
#include "shell/SplashScreen.h"
#include "shell/WindowPlacement.h"
#include "store/AppInfoTab.h"
#include "submission/SitesTab.h"
#include "submission/SubmitPage.h"

#include "platform/FileError.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// The private harness base supplies the shared state every test uses: m_root, m_window, m_global,
// m_workspace, and the createMainWindow/closeMainWindow pair that init and cleanup call around
// each test.
class TestMainFrm : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowFrame();
    void theWindowNamesItsDesktopEntry();
    void tabs();
    void menuItems();
    void exitCloses();
    void homePagesAndHelp();
    void aboutBox_data();
    void aboutBox();
    void shortcutsReachTheirActions();
    void engineCheckerFromTheToolsMenu();
    void emptyTreeSaysWhatToDoNext();
    void toolWindowsOpenBesideTheMainWindow_data();
    void toolWindowsOpenBesideTheMainWindow();
    void splashShowsForItsTime();
    void errorsInEventHandlersAreShownAndTheProgramGoesOn();
    void submitPageReportButtons();
};

void TestMainFrm::init()
{
    // An empty tree whose application lists are converted by the start-up,
    // and the window with the credential store the program itself uses.
    m_root = std::make_unique<TempDataRoot>();
    createMainWindow({.listsConverted = false, .memoryCredentials = false});
    // Start-up must succeed before any test body runs; a failed QVERIFY in init fails the current
    // test function and skips its body.
    QVERIFY(m_global->StartUp());
}

void TestMainFrm::cleanup()
{
    // A non-empty result names what the close left behind and becomes the failure message.
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
    // A modal dialog still open here would catch the next test's input and events.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainFrm::windowFrame()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Sendora 2.17"));
    QCOMPARE(&m_window->workspace(), m_workspace.get());
    QCOMPARE(&m_window->global(), m_global.get());

    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!m_window->windowIcon().isNull());

    // The tabs fill the client area below the menu: 596 x 407 at the first
    // start, which is also the smallest the window gets.
    QCOMPARE(m_window->centralWidget(), m_window->PageControl1());
    QCOMPARE(m_window->PageControl1()->size(), QSize(596, 407));
    // QRect::bottom() is top + height - 1, so the +1 means the tabs start on the very next pixel
    // row, with no gap under the menu bar.
    QCOMPARE(m_window->PageControl1()->geometry().top(), m_window->menuBar()->geometry().bottom() + 1);
    // The window's smallest size adds the menu bar's height to the tab area; with a 30-pixel menu
    // bar it would be 596 x 437.
    const QSize smallest(596, 407 + m_window->menuBar()->height());
    QCOMPARE(m_window->size(), smallest);
    QCOMPARE(m_window->minimumSize(), smallest);
    m_window->resize(300, 200);
    // Resizing goes through the window system, so the check is retried; the 300 x 200 request must
    // end clamped back to the minimum.
    QTRY_COMPARE(m_window->size(), smallest);

    // Larger, the pages' lists and editors take the room.
    auto *log = m_window->submitTab()->log();
    // Measured at the smallest size, so the growth checked below comes from the resize alone.
    const QSize logBefore = log->size();
    m_window->resize(1100, 800);
    QTRY_COMPARE(m_window->size(), QSize(1100, 800));
    QCOMPARE(m_window->PageControl1()->width(), 1100);
    // The Submit page is brought forward so its log is laid out at the new window size.
    m_window->showPage(m_window->submitPage());
    // The window grew by 504 pixels in width and by roughly 360 in height; the log must take more
    // than 200 of each.
    QTRY_VERIFY(log->width() > logBefore.width() + 200 && log->height() > logBefore.height() + 200);
}

void TestMainFrm::theWindowNamesItsDesktopEntry()
{
    // The desktop matches a window to its launcher by the desktop entry's name
    // (Wayland's application id) or by StartupWMClass against the class of
    // WM_CLASS, which Qt's X11 platform takes from the application name.
    QCOMPARE(QGuiApplication::desktopFileName(), AppInfo::desktopId());
    // The path comes from a build-time macro; the file's name must be the desktop id plus
    // ".desktop".
    QFile file(QStringLiteral(SENDORA_DESKTOP_FILE));
    QCOMPARE(QFileInfo(file).fileName(), AppInfo::desktopId() + QStringLiteral(".desktop"));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    QHash<QString, QString> entry;
    // Each line with '=' is split at its first '=': section 0,0 is the key and section 1 onward
    // keeps any later '=' in the value ("Exec=a=b" gives key Exec, value "a=b"). A repeated key,
    // for instance one from another group, replaces the earlier value.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1Char('=')))
            entry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
    QCOMPARE(entry.value(QStringLiteral("Icon")), AppInfo::desktopId());
    QCOMPARE(entry.value(QStringLiteral("Name")), AppInfo::title());
}

void TestMainFrm::tabs()
{
    QTabWidget *tabs = m_window->PageControl1();
    // Exactly four tabs are expected, checked below pairwise against the captions and page getters
    // by index.
    QCOMPARE(tabs->count(), 4);
    const QStringList captions{QStringLiteral("App Info"), QStringLiteral("Sites"), QStringLiteral("Submit"),
                               QStringLiteral("Site Builder")};
    QWidget *const pages[] = {m_window->appInfoPage(), m_window->sitesPage(), m_window->submitPage(),
                              m_window->siteBuilderPage()};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs->tabText(i), captions[i]);
        QCOMPARE(tabs->widget(i), pages[i]);
        // Each page must lay out its children in a vertical box layout, which is what lets them
        // grow with the window.
        QVERIFY(qobject_cast<QVBoxLayout *>(pages[i]->layout()));
    }
    // A fresh window must open on the App Info tab.
    QCOMPARE(tabs->currentWidget(), m_window->appInfoPage());
}

namespace {

/// The items of a menu as "text" (or "-" for a separator, "text >" for a sub-menu).
QStringList itemsOf(QMenu *menu)
{
    QStringList items;
    // The separator test comes first, so a separator is never listed by text; an action that
    // carries a sub-menu gets " >" appended.
    for (QAction *action : menu->actions())
        items.append(action->isSeparator() ? QStringLiteral("-")
                     : action->menu()      ? action->text() + QStringLiteral(" >")
                                           : action->text());
    return items;
}

} // namespace

void TestMainFrm::menuItems()
{
    // The menu bar's own actions are the three top-level menus, in order.
    const QList<QAction *> menus = m_window->menuBar()->actions();
    QCOMPARE(menus.size(), 3);
    QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Tools"));
    QCOMPARE(menus[2]->text(), QStringLiteral("&Help"));
    QCOMPARE(itemsOf(menus[0]->menu()),
             (QStringList{QStringLiteral("&Settings"), QStringLiteral("&View Reports"), QStringLiteral("-"),
                          QStringLiteral("&Import PAD File\u2026"), QStringLiteral("&Export PAD File\u2026"),
                          QStringLiteral("-"), QStringLiteral("&Update Data Files"), QStringLiteral("-"),
                          QStringLiteral("Default FTP Script"), QStringLiteral("Default Email Scripts >"),
                          QStringLiteral("-"), QStringLiteral("E&xit")}));
    // The sub-menu is reached through its own getter, because itemsOf shows it only as "Default
    // Email Scripts >".
    QCOMPARE(itemsOf(m_window->defaultEmailScriptsMenu()),
             (QStringList{QStringLiteral("New"), QStringLiteral("Update")}));
    QCOMPARE(itemsOf(menus[1]->menu()), QStringList{QStringLiteral("Engine Checker\u2026")});
    QCOMPARE(itemsOf(menus[2]->menu()),
             (QStringList{QStringLiteral("&Help"), QStringLiteral("Sendora Home Page"),
                          QStringLiteral("Delmora HQ Home Page"), QStringLiteral("&About")}));

    // Pairs each action getter with the object name it must carry and the enabled state it must
    // start in.
    struct Item
    {
        QAction *action;
        const char *objectName;
        bool enabled;
    };
    const Item items[] = {
        {m_window->settingsAction(), "Settings1", true},
        {m_window->viewReportsAction(), "ViewReports1", true},
        {m_window->updateDataFilesAction(), "UpdateDataFiles1", true},
        {m_window->defaultFtpScriptAction(), "DefaultFTPScript1", true},
        {m_window->newEmailScriptAction(), "New1", true},
        {m_window->updateEmailScriptAction(), "Update1", true},
        {m_window->exitAction(), "exitpd", true},
        {m_window->helpAction(), "Help1", true},
        {m_window->sendoraHomePageAction(), "SendoraHomePage1", true},
        {m_window->delmoraHomePageAction(), "DelmoraHQHomePage1", true},
        {m_window->aboutAction(), "About2", true},
        {m_window->engineCheckerAction(), "EngineChecker1", true},
    };
    for (const Item &item : items) {
        // A null getter result fails here, with the object name as the message, before it can be
        // dereferenced.
        QVERIFY2(item.action, item.objectName);
        QCOMPARE(item.action->objectName(), QString::fromLatin1(item.objectName));
        QVERIFY2(item.action->isEnabled() == item.enabled, item.objectName);
        // findChild searches the whole window tree, so another object with the same name found
        // first would fail this comparison.
        QCOMPARE(m_window->findChild<QAction *>(QString::fromLatin1(item.objectName)), item.action);
    }
    // The desktop's own keys; Ctrl+A belongs to the lists and editors.
    QCOMPARE(m_window->exitAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(m_window->helpAction()->shortcut(), QKeySequence(Qt::Key_F1));
    // The save action has a shortcut even though none of the menus checked above lists it.
    QCOMPARE(m_window->saveAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    // Every QAction under the window is checked, including actions that sit in no menu.
    for (const QAction *action : m_window->findChildren<QAction *>())
        QVERIFY2(action->shortcut() != QKeySequence(QStringLiteral("Ctrl+A")), qPrintable(action->text()));
}

void TestMainFrm::exitCloses()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // After Exit on an unchanged window, the window must be hidden.
    m_window->exitAction()->trigger();
    QVERIFY(!m_window->isVisible());
}

void TestMainFrm::homePagesAndHelp()
{
    // Within the scope, web addresses are recorded in asked() instead of being opened.
    DialogScript::Scope script;
    m_window->sendoraHomePageAction()->trigger();
    m_window->delmoraHomePageAction()->trigger();

    // Without the manual nothing happens and nothing is said.
    const QString helpFile = QCoreApplication::applicationDirPath() + QStringLiteral("/sendora.HTML");
    // The manual is removed first, so the first Help trigger has no file to find.
    QFile::remove(helpFile);
    m_window->helpAction()->trigger();
    // Only the two home-page addresses have been recorded; the Help trigger without a manual
    // recorded nothing.
    QCOMPARE(DialogScript::asked().size(), 2);

    // The manual beside the program is found in any letter case.
    {
        QFile file(helpFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    m_window->helpAction()->trigger();
    QFile::remove(helpFile);

    const auto &asked = DialogScript::asked();
    // Three entries: the product home page, the maker's home page and the manual's path.
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0].kind, DialogScript::Question::WebAddress);
    QCOMPARE(asked[0].text, QStringLiteral("https://www.sendora.com/"));
    QCOMPARE(asked[0].text, AppInfo::productHomePage());
    QCOMPARE(asked[1].text, AppInfo::makerHomePage());
    QCOMPARE(asked[2].kind, DialogScript::Question::WebAddress);
    QCOMPARE(asked[2].text, helpFile);
    QCOMPARE(DialogScript::unanswered(), 0);
}

void TestMainFrm::aboutBox_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("checkerRequested");
    // Three ways of leaving the box request nothing; only the small "&D" button must request the
    // engine checker.
    QTest::newRow("Close About") << QStringLiteral("close") << false;
    QTest::newRow("Enter") << QStringLiteral("enter") << false;
    QTest::newRow("Escape") << QStringLiteral("escape") << false;
    QTest::newRow("&D") << QStringLiteral("d") << true;
}

void TestMainFrm::aboutBox()
{
    QFETCH(QString, how);
    QFETCH(bool, checkerRequested);

    DialogScript::Scope script; // the web button's address is recorded, not opened
    bool timedOut = false;
    QString title, name, version;
    bool nameBold = false, smallD = false;
    QColor nameColour;
    // The callback runs while the box is open modally, so it only copies what it sees into locals,
    // and the checks run after trigger() returns. A failing QCOMPARE inside it returns only from
    // the lambda.
    onNextModal<AboutDialog>(
        [&](AboutDialog *box) {
            title = box->windowTitle();
            auto *nameLabel = box->findChild<QLabel *>(QStringLiteral("ProductName"));
            name = nameLabel->text();
            nameBold = nameLabel->font().bold();
            nameColour = nameLabel->palette().color(QPalette::WindowText);
            version = box->findChild<QLabel *>(QStringLiteral("Version"))->text();
            // The "&D" button must be narrower than a third of the Close button's width.
            smallD = box->EngineCheckBtn()->text() == QLatin1String("&D") &&
                     box->EngineCheckBtn()->width() < box->CloseBtn()->width() / 3;
            QCOMPARE(box->CloseBtn()->text(), QStringLiteral("Close About"));
            QCOMPARE(box->WebBtn()->text(), QStringLiteral("Delmora HQ Web"));
            // The web button is clicked first in every row, which is why exactly one address is
            // expected in asked() below.
            QTest::mouseClick(box->WebBtn(), Qt::LeftButton);
            QVERIFY(box->isVisible()); // the web button leaves the box open
            if (how == QLatin1String("close"))
                QTest::mouseClick(box->CloseBtn(), Qt::LeftButton);
            else if (how == QLatin1String("enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(box->EngineCheckBtn(), Qt::LeftButton);
        },
        &timedOut);

    // The engine checker opens once the box has gone, and closes with its Exit.
    bool checkerShown = false, checkerTimedOut = false;
    if (checkerRequested) {
        // Registered before the About action is triggered, so the callback is waiting when the
        // checker opens after the box has closed.
        onNextModal<EngineCheckDialog>(
            [&](EngineCheckDialog *checker) {
                checkerShown = checker->windowTitle() == QLatin1String("Engine Checker");
                checker->ExitBtn()->click();
            },
            &checkerTimedOut);
    }
    bool boxGoneWhenRequested = false;
    QSignalSpy requested(m_window.get(), &MainWindow::engineCheckerRequested);
    // Records whether any modal widget is active when the request fires; no active one shows the
    // About box closed before the checker was asked for.
    connect(m_window.get(), &MainWindow::engineCheckerRequested, this,
            [&] { boxGoneWhenRequested = !QApplication::activeModalWidget(); });
    m_window->aboutAction()->trigger();

    QVERIFY(!timedOut);
    QCOMPARE(title, QStringLiteral("About Sendora"));
    QCOMPARE(name, QStringLiteral("Sendora(tm)"));
    QVERIFY(nameBold);
    QCOMPARE(nameColour, QColor(0x00, 0x00, 0x80));
    QCOMPARE(version, QStringLiteral("Version 2.17"));
    QVERIFY(smallD);
    QCOMPARE(DialogScript::asked().size(), 1);
    QCOMPARE(DialogScript::asked()[0].text, AppInfo::makerHomePage());
    // The signal fires once for the "&D" row and never for the other three rows.
    QCOMPARE(requested.count(), checkerRequested ? 1 : 0);
    QCOMPARE(boxGoneWhenRequested, checkerRequested);
    QVERIFY(!checkerTimedOut);
    QCOMPARE(checkerShown, checkerRequested);
}

void TestMainFrm::shortcutsReachTheirActions()
{
    m_window->show();
    // Key shortcuts reach the window's actions only while it is the active window, so activation
    // is awaited rather than just exposure.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // F1 opens the help (no manual here, so nothing is shown).
    QSignalSpy help(m_window->helpAction(), &QAction::triggered);
    QTest::keyClick(m_window.get(), Qt::Key_F1);
    QCOMPARE(help.count(), 1);

    // Ctrl+A in the run log selects every line; Ctrl+C copies them.
    LineList &log = m_global->session().runMonitor.log;
    // The two lines go into the session's run-monitor log, which the Submit page's list view
    // displays.
    log.append(QStringLiteral("first line"));
    log.append(QStringLiteral("second line"));
    m_window->showPage(m_window->submitPage());
    QListView *view = m_window->submitTab()->log();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 2);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The copied text joins the selected lines with '\n' and has no trailing newline.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first line\nsecond line"));
    QVERIFY(!QApplication::activeModalWidget());

    // Ctrl+Q closes the window (nothing is changed, so nothing is asked).
    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    // The window is unchanged, so the shortcut closes it without any question.
    QVERIFY(!m_window->isVisible());
}

void TestMainFrm::engineCheckerFromTheToolsMenu()
{
    bool timedOut = false;
    QStringList headers;
    onNextModal<EngineCheckDialog>(
        [&](EngineCheckDialog *checker) {
            // The headers are read inside the callback because the dialog exists only while it is
            // open modally.
            QTreeWidgetItem *header = checker->ErrorList()->headerItem();
            for (int c = 0; c < checker->ErrorList()->columnCount(); ++c)
                headers.append(header->text(c));
            QVERIFY(!checker->ErrorList()->isHeaderHidden());
            checker->ExitBtn()->click();
        },
        &timedOut);
    m_window->engineCheckerAction()->trigger();
    QVERIFY(!timedOut);
    QCOMPARE(headers,
             (QStringList{QStringLiteral("Site"), QStringLiteral("Error"), QStringLiteral("Script File")}));
}

void TestMainFrm::emptyTreeSaysWhatToDoNext()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The tree from init has no company, so the App Info page's empty-state label must already be
    // showing.
    EmptyStateLabel *appInfo = m_window->appInfoTab()->emptyState();
    QVERIFY(appInfo->isVisible());
    QCOMPARE(appInfo->text(),
             QStringLiteral("No company yet: click \"New Company\" on the Company Information page"));
    // Labels on tabs that are not in front report isVisible() false, so each page is brought
    // forward before its label is checked.
    m_window->showPage(m_window->sitesPage());
    QVERIFY(m_window->sitesTab()->emptyState()->isVisible());
    QCOMPARE(m_window->sitesTab()->emptyState()->text(),
             QStringLiteral("No company yet: enter yours on the App Info tab (\"New Company\")"));
    m_window->showPage(m_window->siteBuilderPage());
    QVERIFY(m_window->siteBuilderTab()->emptyState()->isVisible());
    QCOMPARE(m_window->siteBuilderTab()->emptyState()->text(),
             QStringLiteral("No site engines yet: File \u2192 Update Data Files, or click \"New Site\" to "
                            "create one"));
    // One line at the window's smallest size.
    QLabel *line = m_window->siteBuilderTab()->emptyState();
    // The text's pixel width must fit the label's contents width, so it shows on one line at the
    // window's first size, which windowFrame shows to be the smallest.
    QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width(),
             qPrintable(line->text()));
}

void TestMainFrm::toolWindowsOpenBesideTheMainWindow_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("expected");
    // A 370 x 420 window, at least 250 wide, on a 1280 x 1024 screen.
    QTest::newRow("room on the right") << QRect(100, 50, 600, 450) << QRect(708, 50, 370, 420);
    // The right side leaves 1280 - 1200 = 80, so the window goes to the left: 600 - 8 - 370 = 222.
    QTest::newRow("room on the left only") << QRect(600, 50, 600, 450) << QRect(222, 50, 370, 420);
    // Both sides offer 334 (1280 - 946 and 342 - 8), which is below 370 but not below 250; the tie
    // goes to the right, with the width cut to 334.
    QTest::newRow("little room: narrowed on the wider side")
        << QRect(342, 290, 596, 426) << QRect(946, 290, 334, 420);
    // Right offers 1280 - 1138 = 142 and left 250 - 8 = 242, both under the 250 minimum. The wider
    // left side wins, and the window is placed at its edge, x 0, at full width, over the main
    // window.
    QTest::newRow("too little room: the wider side's edge")
        << QRect(250, 50, 880, 450) << QRect(0, 50, 370, 420);
    // Neither side has room and they tie, so the window is placed at the screen's right edge: 1280
    // - 370 = 910.
    QTest::newRow("maximized: the right edge") << QRect(0, 0, 1280, 1024) << QRect(910, 0, 370, 420);
    // At y 900 a 420-pixel window would end below 1024, so y is moved up to 1024 - 420 = 604.
    QTest::newRow("low on the screen: kept on it") << QRect(100, 900, 600, 120) << QRect(708, 604, 370, 420);
}

void TestMainFrm::toolWindowsOpenBesideTheMainWindow()
{
    QFETCH(QRect, main);
    QFETCH(QRect, expected);
    // The arguments are the main window's rectangle, the wanted size, the screen rectangle and the
    // narrowest width allowed.
    QCOMPARE(WindowPlacement::beside(main, QSize(370, 420), QRect(0, 0, 1280, 1024), 250), expected);
}

void TestMainFrm::splashShowsForItsTime()
{
    QElapsedTimer clock;
    // The clock starts before the splash is built, so the elapsed time covers its whole life.
    clock.start();
    SplashScreen splash;
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The splash counts as showing from construction, even before show() is called.
    QVERIFY(splash.showing());
    splash.show();
    // Waits up to 5 seconds for the splash to finish on its own; the next line proves it did not
    // finish before its set time.
    QTRY_VERIFY_WITH_TIMEOUT(!splash.showing(), 5000);
    QVERIFY(clock.elapsed() >= SplashScreen::ShowingMs);
}

namespace {

class ThrowingWidget : public QWidget
{
protected:
    // Throws a FileError out of event delivery for QEvent::User only; every other event goes to
    // QWidget as usual.
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw FileError::unableToWrite(QStringLiteral("/data/settings.dat"));
        return QWidget::event(event);
    }
};

} // namespace

void TestMainFrm::errorsInEventHandlersAreShownAndTheProgramGoesOn()
{
    // The check needs the program's Application, created in main, because it handles an exception
    // escaping an event handler.
    QVERIFY(qobject_cast<Application *>(QCoreApplication::instance()));
    DialogScript::Scope script;
    // One Ok is queued for the error message the handler is expected to show.
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    ThrowingWidget widget;
    // The event is posted, not sent, so it throws inside the event loop that QTRY_COMPARE spins
    // while waiting.
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
    QTRY_COMPARE(DialogScript::asked().size(), 1);
    QCOMPARE(DialogScript::asked()[0].messageKind, Dialogs::MessageKind::Error);
    // The message text is built from the path given to FileError::unableToWrite.
    QCOMPARE(DialogScript::asked()[0].text, QStringLiteral("Unable to write to /data/settings.dat"));
    QCOMPARE(DialogScript::unanswered(), 0);
}

void TestMainFrm::submitPageReportButtons()
{
    // Without reports and without a log, both buttons answer with their notes.
    DialogScript::Scope script;
    // Two Ok answers are queued, one for each note; View Report's note comes first, then Print's.
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    QPushButton *view = m_window->submitTab()->ViewReport();
    QPushButton *print = m_window->submitTab()->print();
    QVERIFY(view->isEnabled());
    QVERIFY(print->isEnabled());
    // The tree is empty, so neither a report nor a log exists for the buttons to act on.
    view->click();
    print->click();
    QCOMPARE(DialogScript::asked().size(), 2);
    QCOMPARE(DialogScript::asked()[0].text, QStringLiteral("No Reports Found"));
    QCOMPARE(DialogScript::asked()[1].text, QStringLiteral("You do not have a log to print."));
    QCOMPARE(DialogScript::unanswered(), 0);
}

// The main window runs under the program's own application object, which
// keeps errors from crossing the event loop.
int main(int argc, char *argv[])
{
    // The application object is created before the test object so that every widget the tests
    // build lives under it.
    Application app(argc, argv);
    TestMainFrm test;
    // Sets the source directory that QFINDTESTDATA searches from.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainfrm.moc"
