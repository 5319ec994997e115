/*
 * Qt Test GUI tests that drive the Sites tab of the main window against a small data tree written
 * to a temporary root. Before each test, init builds a fresh window through createWindow: it
 * writes the data files, starts the global context, loads the application, shows the window and
 * starts dialog scripting. After each test, cleanup closes the window and fails the test if
 * anything is left over. Tests find controls by object name, read grid cells as text, and queue
 * dialog answers before the action that asks, then check the recorded questions and beeps. Tests
 * that need another data tree end the script and call createWindow again.
 */
#include "MainWindowHarness.h"
#include "submission/SubmissionSession.h"

#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "store/AppInfoTab.h"
#include "submission/CategoryCombo.h"
#include "submission/SitesTab.h"

#include "engines/EngineLibrary.h"
#include "platform/RegionalFormats.h"
#include "store/ApplicationStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using Question = DialogScript::Question;

/// The Sites tab inside the main window on a small data tree: the company
/// Acme, the shareware application Tool for Windows 95, and the engines
/// Alpha (freeware only), Beta (FTP with a primary category and a web page)
/// and Gamma (e-mail).
class TestSitesTab : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    // Runs before each test slot and builds the default window, with both the company and the
    // application present.
    void init();
    // Runs after each test slot, and also from createWindow, so a window that a test rebuilt is
    // closed the same way.
    void cleanup();

    void gridShowsTheListAndItsCounters();
    void postBoxRefusesAnIncompatibleSite();
    void editorFollowsTheSelectionAndSteps();
    void categoryChoiceChangesTheEntry();
    void categorySelectorsAreWhiteOnlyWhenUsable();
    void longCategoryIsElidedWithItsTextAsTooltip();
    // Qt Test data function: each row it adds runs allEntriesButtonsAskFirst once, with that row's
    // values fetched by column name.
    void allEntriesButtonsAskFirst_data();
    void allEntriesButtonsAskFirst();
    void popupMenuCaptionsAndItems();
    void popupMenuOpensByMouseAndKeyboard();
    void webButtonAndSiteBuilder();
    void saveButtonWritesTheList();
    void useGridLinesIsStoredAtOnce();
    void sitesTabNeedsACompany();
    void sitesTabNeedsAnApplication();
    void tabsNeedTheCompanySelectorFilled();

private:
    // An empty settings array writes no settings file. Without a company or application, the tab's
    // guard questions can be tested.
    void createWindow(bool withCompany, bool withApplication, const QByteArray &settings = {});
    SitesTab *tab() const { return m_window->sitesTab(); }
    // Looks the control up by object name among the tab's children. qFatal stops the whole run
    // when it is missing, because every later step of the test would dereference it.
    template <class T> T *control(const char *name) const
    {
        T *widget = tab()->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // Display text of the grid model at row and column. An index outside the model gives an empty
    // string rather than a crash.
    QString cell(int row, int column) const
    {
        return tab()->SiteGrid()->model()->index(row, column).data().toString();
    }
    QString label(const char *name) const { return control<QLabel>(name)->text(); }
    // The site list of the session; tests read its changed() flag to see whether an action counted
    // as an edit.
    const SiteList &list() const { return m_global->session().siteList; }
};

void TestSitesTab::init()
{
    createWindow(true, true);
}

void TestSitesTab::createWindow(bool withCompany, bool withApplication, const QByteArray &settings)
{
    // Closes any window the test already has, so a test can call this again to start over on
    // another data tree.
    cleanup();
    m_root = std::make_unique<TempDataRoot>();
    // Without settings.dat the stored options keep their defaults; useGridLinesIsStoredAtOnce
    // expects grid lines off in that case.
    if (!settings.isEmpty())
        m_root->writeBytes(QStringLiteral("settings.dat"), settings);
    if (withCompany) {
        // The company index and the company's own file; sitesTabNeedsACompany omits both.
        m_root->writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
        m_root->writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    }
    if (withApplication) {
        m_root->writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
        // Shareware on Windows 95 is what makes Alpha, a freeware-only engine, incompatible: its
        // post box is refused, and it stays "N" even after "All Post".
        m_root->writeBytes(
            QStringLiteral("data/Tool.dat"),
            "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nPLATFORM=Windows 95\r\nSTATUS=Shareware\r\n");
    }
    // The index lists Gamma, Beta, Alpha, yet the grid is expected in the order Alpha, Beta,
    // Gamma, so the tests rely on the rows being ordered by name and not by file order.
    m_root->writeBytes(QStringLiteral("sites/Sites.dat"), "Gamma\r\nBeta\r\nAlpha\r\n");
    // SITE_TYPE=1 is expected to show as "Free 16-32", and the HTTP post flag as "Y" in column H.
    m_root->writeBytes(QStringLiteral("sites/Alpha.ini"), "[SETTINGS]\r\nSITE_TYPE=1\r\nUSE_HTTP_POST=1\r\n");
    // Beta is the only engine with a web address, a primary category, and FTP and zip flags. Those
    // flags give F=Y and Z=Y in the grid, and Category1 starts as "NOT SET!".
    m_root->writeBytes(
        QStringLiteral("sites/Beta.ini"),
        "[SETTINGS]\r\nSITES_WEB_URL=http://beta.example/\r\nUSE_CAT1=1\r\nUSE_FTP_UPLOAD=1\r\n"
        "USE_ZIP_FILE=1\r\n");
    // Two category lines, so the first category selector holds exactly Games and Utilities.
    m_root->writeBytes(QStringLiteral("cat/Beta Cat1.cat"), "10\">Games\r\n11\">Utilities\r\n");
    // SITE_SYSTEM=1 is expected to show as "All 32", and the e-mail flag as "Y" in column E.
    m_root->writeBytes(QStringLiteral("sites/Gamma.ini"), "[SETTINGS]\r\nSITE_SYSTEM=1\r\nUSE_EMAIL=1\r\n");

    // The files are written first because start-up reads them.
    createMainWindow();
    // A failing QVERIFY returns from this helper only; the calling test goes on but is already
    // marked as failed.
    QVERIFY(m_global->StartUp());
    // Without this load no application is selected, which is what sitesTabNeedsAnApplication
    // needs.
    if (withApplication)
        m_global->applications().LoadApplication(QStringLiteral("Tool"));
    m_window->show();
    // Waiting for exposure gives the widgets real sizes, which the column-width and pixel checks
    // depend on.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Dialog scripting starts after start-up. Tests that rebuild the window call DialogScript::end
    // before createWindow so that each begin has its end.
    DialogScript::begin();
}

void TestSitesTab::cleanup()
{
    // A non-empty result describes what the close left behind and becomes the failure message.
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

void TestSitesTab::gridShowsTheListAndItsCounters()
{
    clickTab(m_window->sitesPage());
    QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->sitesPage());
    QTableView *grid = tab()->SiteGrid();
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->columnCount(), 11);
    const char *captions[] = {"Site", "Type", "Submit", "Category1", "Category2", "H",
                              "F",    "Z",    "E",      "Last Post", "P"};
    const int widths[] = {120, 70, 48, 70, 70, 20, 20, 20, 20, 80, 19};
    // The columns have their design widths; the room the list has beyond
    // them goes to the site name and the two categories, more of it as the
    // window grows.
    const auto checkWidths = [grid, &widths](int atLeastExtra) {
        int total = 0;
        for (int c = 0; c < 11; ++c) {
            const int width = grid->horizontalHeader()->sectionSize(c);
            total += width;
            // Only the site name and the two category columns stretch; every other column must
            // keep its design width exactly.
            if (c == 0 || c == 3 || c == 4)
                QVERIFY2(width >= widths[c] + atLeastExtra, qPrintable(QString::number(c)));
            else
                QCOMPARE(width, widths[c]);
        }
        // The columns together fill the viewport, within 10 pixels, and never overflow it.
        QVERIFY(total <= grid->viewport()->width());
        QVERIFY(total >= grid->viewport()->width() - 10);
    };
    for (int c = 0; c < 11; ++c)
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(captions[c]));
    checkWidths(0);
    m_window->resize(1200, 700);
    QTRY_VERIFY(grid->viewport()->width() > 1000);
    // Above 1000 pixels of viewport there are more than 443 spare pixels over the 557, shared by
    // the three stretching columns, so each gets at least 150.
    checkWidths(150);
    m_window->resize(m_window->minimumSize());
    QTRY_VERIFY(grid->viewport()->width() < 600);
    checkWidths(0);
    // Expected text by row and column. P is "N" only for Alpha, the incompatible site, and "NOT
    // SET!" marks Beta's used but unchosen primary category.
    const char *rows[3][11] = {
        {"Alpha", "Free 16-32", "New", "N/A", "N/A", "Y", "N", "N", "N", "Unknown", "N"},
        {"Beta", "All 16-32", "New", "NOT SET!", "N/A", "N", "Y", "Y", "N", "Unknown", "Y"},
        {"Gamma", "All 32", "New", "N/A", "N/A", "N", "N", "N", "Y", "Unknown", "Y"},
    };
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 11; ++c)
            QCOMPARE(cell(r, c), QString::fromLatin1(rows[r][c]));
    }
    const auto alignment = [grid](int column) {
        return grid->model()->index(0, column).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    // Only the horizontal part of the alignment is compared, so a vertical flag in the role does
    // not affect the check.
    QCOMPARE(alignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(alignment(4) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(alignment(10) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    QCOMPARE(label("SiteGridCountLbl"), QStringLiteral("3"));
    // The posting total counts the "Y" entries in column P: Beta and Gamma make 2.
    QCOMPARE(label("TotalToPostLbl"), QStringLiteral("2"));
    QCOMPARE(tab()->selectedRow(), 0);
}

void TestSitesTab::postBoxRefusesAnIncompatibleSite()
{
    auto *post = control<QCheckBox>("DoPostCheckBox");
    tab()->selectRow(0); // Alpha: freeware only, Tool is shareware
    QVERIFY(!post->isChecked());
    // The answer is queued before the click because the refusal asks at once, during the click.
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    // Beeps are counted as a difference from this value, so earlier beeps do not matter.
    const int beeps = DialogScript::beeps();
    post->click();
    QCOMPARE(DialogScript::asked().size(), 1);
    const Question refusal = DialogScript::asked().first();
    QCOMPARE(refusal.kind, Question::MessageBox);
    QCOMPARE(refusal.messageKind, Dialogs::MessageKind::Error);
    QCOMPARE(refusal.text,
             QStringLiteral("Cannot change post to yes. The application's \"Platform\" or \"Status\" is "
                            "not compatible with the engine's settings!"));
    QCOMPARE(DialogScript::beeps() - beeps, 1);
    QVERIFY(!post->isChecked());
    QCOMPARE(cell(0, 10), QStringLiteral("N"));
    // A refused change leaves the list unchanged, so there is nothing to save.
    QVERIFY(!list().changed());

    tab()->selectRow(1); // Beta
    QVERIFY(post->isChecked());
    // Unchecking Beta's box lowers the total from 2 to 1 and raises no question; the count of
    // asked questions stays at the single earlier refusal.
    post->click();
    QCOMPARE(cell(1, 10), QStringLiteral("N"));
    QCOMPARE(label("TotalToPostLbl"), QStringLiteral("1"));
    QVERIFY(list().changed());
    QCOMPARE(DialogScript::asked().size(), 1);
}

void TestSitesTab::editorFollowsTheSelectionAndSteps()
{
    auto *cat1 = control<QComboBox>("CatCombo1");
    auto *cat2 = control<QComboBox>("CatCombo2");
    auto *update = control<QRadioButton>("SubmitUpdateRadio");
    auto *up = control<QToolButton>("SiteGridUpBtn");
    auto *down = control<QToolButton>("SiteGridDownBtn");

    QCOMPARE(tab()->selectedRow(), 0);
    QVERIFY(!cat1->isEnabled());
    // Alpha is row 0, so up wraps to Gamma in row 2.
    up->click();
    QCOMPARE(tab()->selectedRow(), 2); // up from the first wraps to the last
    down->click();
    QCOMPARE(tab()->selectedRow(), 0); // down from the last wraps to the first
    down->click();
    QCOMPARE(tab()->selectedRow(), 1);
    QVERIFY(cat1->isEnabled());
    QVERIFY(!cat2->isEnabled());
    QCOMPARE(cat1->count(), 2);
    // The selector shows the first category while the cell keeps "NOT SET!", so merely showing
    // Beta's entry does not choose a category.
    QCOMPARE(cat1->currentText(), QStringLiteral("Games")); // "NOT SET!" shows the first category
    QCOMPARE(cell(1, 3), QStringLiteral("NOT SET!"));

    // The option buttons change the entry and mark the list changed.
    update->click();
    QCOMPARE(cell(1, 2), QStringLiteral("Update"));
    QVERIFY(list().changed());
    // Leaving Beta and coming back checks that the radio buttons are reloaded from each entry and
    // not left as last clicked.
    tab()->selectRow(2);
    QVERIFY(control<QRadioButton>("SubmitNewRadio")->isChecked());
    tab()->selectRow(1);
    QVERIFY(update->isChecked());
}

void TestSitesTab::categoryChoiceChangesTheEntry()
{
    tab()->selectRow(1);
    auto *cat1 = control<QComboBox>("CatCombo1");
    // setCurrentIndex does not emit activated in Qt, so the signal is sent by hand to stand for
    // the user's choice.
    cat1->setCurrentIndex(1);
    emit cat1->activated(1); // the user's pick
    QCOMPARE(cell(1, 3), QStringLiteral("Utilities"));
    QVERIFY(list().changed());
    tab()->selectRow(0);
    // Reselecting Beta shows the stored choice, proving the choice went into the entry and not
    // only into the selector.
    tab()->selectRow(1);
    QCOMPARE(cat1->currentText(), QStringLiteral("Utilities"));
}

void TestSitesTab::categorySelectorsAreWhiteOnlyWhenUsable()
{
    // The share of white pixels in a selector as it is drawn.
    const auto whiteShare = [](QWidget *widget) {
        // grab renders the widget as it is painted now, enabled or disabled.
        const QImage image = widget->grab().toImage();
        int white = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A pixel counts as white only when all three channels are at least 250.
                white += c.red() >= 250 && c.green() >= 250 && c.blue() >= 250;
            }
        }
        return double(white) / (image.width() * image.height());
    };
    clickTab(m_window->sitesPage());
    auto *cat1 = control<QComboBox>("CatCombo1");
    auto *cat2 = control<QComboBox>("CatCombo2");
    tab()->selectRow(1); // Beta: a primary category file, no secondary category
    QVERIFY(cat1->isEnabled());
    QVERIFY(!cat2->isEnabled());
    // More than half white for the usable selector and under 30 percent for a disabled one: the
    // thresholds leave room for borders and the arrow.
    QVERIFY2(whiteShare(cat1) > 0.5, qPrintable(QString::number(whiteShare(cat1))));
    QVERIFY2(whiteShare(cat2) < 0.3, qPrintable(QString::number(whiteShare(cat2))));
    tab()->selectRow(0); // Alpha uses no category: both grey
    QVERIFY2(whiteShare(cat1) < 0.3, qPrintable(QString::number(whiteShare(cat1))));
}

void TestSitesTab::longCategoryIsElidedWithItsTextAsTooltip()
{
    const QString longCategory =
        QStringLiteral("Utilities - Desktop Enhancements - Screen Savers and Wallpaper Collections");
    // The category file is rewritten after start-up, so the test relies on Beta's categories being
    // read when its row is selected.
    m_root->writeBytes(QStringLiteral("cat/Beta Cat1.cat"),
                       "10\">Games\r\n11\">" + longCategory.toUtf8() + "\r\n");
    clickTab(m_window->sitesPage());
    tab()->selectRow(1); // Beta
    auto *cat1 = control<CategoryCombo>("CatCombo1");
    // A precondition: the long text must be wider than the selector, or no elision would happen.
    QVERIFY(cat1->fontMetrics().horizontalAdvance(longCategory) > cat1->width());

    // A category that fits is shown whole.
    QCOMPARE(cat1->currentText(), QStringLiteral("Games"));
    QCOMPARE(cat1->shownText(), QStringLiteral("Games"));
    QCOMPARE(cat1->toolTip(), QStringLiteral("Games"));

    cat1->setCurrentIndex(1);
    emit cat1->activated(1); // the user's pick
    const QString shown = cat1->shownText();
    // The shown text must end in an ellipsis and keep more than 10 characters. After the ellipsis
    // is dropped and the text is trimmed, it must begin the full category.
    QVERIFY2(shown.endsWith(u'…') && shown.size() > 10, qPrintable(shown));
    QVERIFY2(longCategory.startsWith(shown.chopped(1).trimmed()), qPrintable(shown));
    QCOMPARE(cat1->toolTip(), longCategory);
    // Each item in the drop-down list carries its full text as its tooltip.
    for (int i = 0; i < cat1->count(); ++i)
        QCOMPARE(cat1->itemData(i, Qt::ToolTipRole).toString(), cat1->itemText(i));
    // The entry takes the whole category, not the shortened one.
    QCOMPARE(cell(1, 3), longCategory);

    // Another entry's selector shows its own tooltip; an empty one has none.
    tab()->selectRow(0);
    // Alpha uses no category, so the selector has no tooltip at all.
    QCOMPARE(cat1->toolTip(), QString());
    tab()->selectRow(1);
    QCOMPARE(cat1->toolTip(), longCategory);
}

void TestSitesTab::allEntriesButtonsAskFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("posts");
    QTest::addColumn<QString>("submits");
    QTest::addColumn<QString>("total");

    // posts and submits hold the first letter of column P and of the Submit column for Alpha, Beta
    // and Gamma in that order; total is the expected posting count.
    QTest::newRow("All New") << QStringLiteral("AllToNewBtn")
                             << QStringLiteral("Sure you want to change all to \"New\"?")
                             << QStringLiteral("NYY") << QStringLiteral("NNN") << QStringLiteral("2");
    QTest::newRow("All Update") << QStringLiteral("AllToUpdateBtn")
                                << QStringLiteral("Sure you want to change all to \"Update\"?")
                                << QStringLiteral("NYY") << QStringLiteral("UUU") << QStringLiteral("2");
    // "All Post" still gives NYY, because Alpha stays refused as incompatible.
    QTest::newRow("All Post") << QStringLiteral("AllToPostBtn")
                              << QStringLiteral("Sure you want to change all to \"Post\"?")
                              << QStringLiteral("NYY") << QStringLiteral("NNN") << QStringLiteral("2");
    QTest::newRow("All No Post") << QStringLiteral("AllToNoPostBtn")
                                 << QStringLiteral("Sure you want to change all to \"No Post\"?")
                                 << QStringLiteral("NNN") << QStringLiteral("NNN") << QStringLiteral("0");
    // Beta is the only FTP site, so only it keeps posting, and the total is 1.
    QTest::newRow("FTP Only") << QStringLiteral("ftponly")
                              << QStringLiteral(
                                     "Are you sure you want to set all to No Post except FTP sites?")
                              << QStringLiteral("NYN") << QStringLiteral("NNN") << QStringLiteral("1");
}

void TestSitesTab::allEntriesButtonsAskFirst()
{
    QFETCH(QString, button);
    QFETCH(QString, question);
    QFETCH(QString, posts);
    QFETCH(QString, submits);
    QFETCH(QString, total);

    // The button's object name comes from the data row.
    auto *b = control<QPushButton>(button.toLatin1().constData());
    // Example: three entries of "New" give "NNN", and Update on Beta alone gives "NUN".
    const auto column = [this](int c) {
        QString text;
        for (int r = 0; r < 3; ++r)
            text += cell(r, c).left(1);
        return text;
    };
    const QString postsBefore = column(10);
    const QString submitsBefore = column(2);

    // A "No" answer must leave every column and the changed flag as they were.
    DialogScript::answerMessage(Dialogs::Answer::No);
    b->click();
    QCOMPARE(DialogScript::asked().size(), 1);
    QCOMPARE(DialogScript::asked().first().text, question);
    QCOMPARE(DialogScript::asked().first().buttons, Dialogs::Buttons::YesNo);
    // init gave a fresh window, so this single beep comes from the question.
    QCOMPARE(DialogScript::beeps(), 1);
    QCOMPARE(column(10), postsBefore);
    QCOMPARE(column(2), submitsBefore);
    QVERIFY(!list().changed());

    DialogScript::answerMessage(Dialogs::Answer::Yes);
    b->click();
    QCOMPARE(column(10), posts);
    QCOMPARE(column(2), submits);
    QCOMPARE(label("TotalToPostLbl"), total);
    QVERIFY(list().changed());
    // After the change is applied, no wait cursor may be left showing.
    QVERIFY(!Dialogs::WaitCursorShown());
}

void TestSitesTab::popupMenuCaptionsAndItems()
{
    tab()->selectRow(2); // Gamma: posts, new, never posted
    QMenu *menu = tab()->SiteGridPopupMenu();
    const auto caption = [menu](const char *name) {
        return menu->findChild<QAction *>(QString::fromLatin1(name))->text();
    };
    // The menu is popped up again before each action, as a user would, so each caption and action
    // works on the state the previous one left.
    const auto trigger = [this, menu](const char *name) {
        tab()->SiteGridPopupMenuPopup();
        menu->findChild<QAction *>(QString::fromLatin1(name))->trigger();
    };
    tab()->SiteGridPopupMenuPopup();
    // The captions name the opposite of the current state: Gamma posts, is new and has no date.
    QCOMPARE(caption("SG_PopUp_ToPost"), QStringLiteral("Set Post To NO"));
    QCOMPARE(caption("SG_PopUp_AsPost"), QStringLiteral("Set as Post UPDATE"));
    QCOMPARE(caption("SG_PopUp_ChangePostDate"), QStringLiteral("Set Last Post Date To NOW"));

    trigger("SG_PopUp_ToPost");
    trigger("SG_PopUp_AsPost");
    trigger("SG_PopUp_ChangePostDate");
    QCOMPARE(cell(2, 10), QStringLiteral("N"));
    QVERIFY(!control<QCheckBox>("DoPostCheckBox")->isChecked());
    QCOMPARE(cell(2, 2), QStringLiteral("Update"));
    // The date is compared in the regional short format that the grid uses.
    QCOMPARE(cell(2, 9), RegionalFormats::shortDate(QDate::currentDate()));
    // Gamma no longer posts, so only Beta counts.
    QCOMPARE(label("TotalToPostLbl"), QStringLiteral("1"));
    tab()->SiteGridPopupMenuPopup();
    QCOMPARE(caption("SG_PopUp_ToPost"), QStringLiteral("Set Post To YES"));
    QCOMPARE(caption("SG_PopUp_AsPost"), QStringLiteral("Set as Post NEW"));
    // With a date set, the item now offers to clear it; triggering it brings back "Unknown".
    QCOMPARE(caption("SG_PopUp_ChangePostDate"), QStringLiteral("Set Last Post Date To Unknown"));
    trigger("SG_PopUp_ChangePostDate");
    QCOMPARE(cell(2, 9), QStringLiteral("Unknown"));

    // The first item on an incompatible site is refused as the check box is.
    tab()->selectRow(0);
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    trigger("SG_PopUp_ToPost");
    // The refusal is the last question asked; the post flag stays "N".
    QCOMPARE(DialogScript::asked().last().messageKind, Dialogs::MessageKind::Error);
    QCOMPARE(cell(0, 10), QStringLiteral("N"));
}

void TestSitesTab::popupMenuOpensByMouseAndKeyboard()
{
    clickTab(m_window->sitesPage());
    QTableView *grid = tab()->SiteGrid();
    QMenu *menu = tab()->SiteGridPopupMenu();

    // A right click selects the entry under the pointer and opens the menu for it.
    const QPoint onGamma = grid->visualRect(grid->model()->index(2, 0)).center();
    // A mouse context event at the centre of Gamma's first cell, in viewport coordinates with the
    // matching screen position.
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, onGamma, grid->viewport()->mapToGlobal(onGamma));
    QApplication::sendEvent(grid->viewport(), &mouse);
    QVERIFY(menu->isVisible());
    QCOMPARE(tab()->selectedRow(), 2);
    QCOMPARE(menu->findChild<QAction *>(QStringLiteral("SG_PopUp_ToPost"))->text(),
             QStringLiteral("Set Post To NO"));
    // Hiding the menu makes the next check see it open again, not stay open from the first event.
    menu->hide();

    // The menu key opens it for the selected entry, as on any list.
    tab()->selectRow(0);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), grid->mapToGlobal(QPoint(5, 5)));
    // A keyboard context event goes to the table itself and must not change the selection, so the
    // menu is for Alpha.
    QApplication::sendEvent(grid, &key);
    QVERIFY(menu->isVisible());
    QCOMPARE(tab()->selectedRow(), 0);
    QCOMPARE(menu->findChild<QAction *>(QStringLiteral("SG_PopUp_ToPost"))->text(),
             QStringLiteral("Set Post To YES"));
    menu->hide();
}

void TestSitesTab::webButtonAndSiteBuilder()
{
    auto *web = control<QPushButton>("AppSiteGoUrlBtn");
    tab()->selectRow(1);
    web->click();
    QCOMPARE(DialogScript::asked().size(), 1);
    // Opening the address is recorded as a question, so no browser starts.
    QCOMPARE(DialogScript::asked().first().kind, Question::WebAddress);
    QCOMPARE(DialogScript::asked().first().text, QStringLiteral("http://beta.example/"));

    tab()->selectRow(2);
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    web->click();
    // Gamma has no address, so the button reports that instead.
    QCOMPARE(DialogScript::asked().last().text, QStringLiteral("No URL defined for this site!"));

    // Enter on the list opens the entry in the Site Builder.
    clickTab(m_window->sitesPage());
    tab()->selectRow(1);
    QTest::keyClick(tab()->SiteGrid(), Qt::Key_Return);
    QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->siteBuilderPage());
    // Enter loads the selected engine into the engine library before the Site Builder page shows.
    QCOMPARE(m_global->engineLibrary()->engine().Name, QStringLiteral("Beta"));
    QVERIFY(m_global->engineLibrary()->engine().USE_CAT1);
}

void TestSitesTab::saveButtonWritesTheList()
{
    tab()->selectRow(1);
    control<QRadioButton>("SubmitUpdateRadio")->click();
    QVERIFY(list().changed());
    // Saving clears the changed flag.
    control<QPushButton>("AppSiteChangeBtn")->click();
    QVERIFY(!list().changed());
    // One line per site in name order, named after the application: name, submit, both categories,
    // last post and post flag, joined by a separator byte and ended by CR LF.
    QCOMPARE(m_root->readBytes(QStringLiteral("data/Tool_SITES.dat")),
             QByteArray("Alpha\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1N\r\n"
                        "Beta\xB1Update\xB1NOT SET!\xB1N/A\xB1Unknown\xB1Y\r\n"
                        "Gamma\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1Y\r\n"));
}

void TestSitesTab::useGridLinesIsStoredAtOnce()
{
    auto *check = control<QCheckBox>("UseGridLinesChk");
    QVERIFY(!check->isChecked());
    QVERIFY(!tab()->SiteGrid()->showGrid());
    check->click();
    QVERIFY(tab()->SiteGrid()->showGrid());
    QVERIFY(m_workspace->settings.UseGridLines);
    // The setting is written to disk at the click, not only kept in memory.
    QVERIFY(m_root->readBytes(QStringLiteral("settings.dat")).contains("UseGridLines=1"));
    check->click();
    QVERIFY(!tab()->SiteGrid()->showGrid());
    QVERIFY(m_root->readBytes(QStringLiteral("settings.dat")).contains("UseGridLines=0"));

    // A window shows the stored choice when it is first shown.
    DialogScript::end();
    // A new window built from stored settings with grid lines on must show them at once.
    createWindow(true, true, "[SETTINGS]\r\nUseGridLines=1\r\n");
    QVERIFY(control<QCheckBox>("UseGridLinesChk")->isChecked());
    QVERIFY(tab()->SiteGrid()->showGrid());
}

void TestSitesTab::sitesTabNeedsACompany()
{
    DialogScript::end();
    createWindow(false, false);
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    // false declines the company-name entry.
    DialogScript::answerNameEntry(false);
    clickTab(m_window->sitesPage());
    QCOMPARE(DialogScript::asked().size(), 2);
    QCOMPARE(DialogScript::asked().at(0).text,
             QStringLiteral("You have not entered your company info. Please do so now!"));
    QCOMPARE(DialogScript::asked().at(0).messageKind, Dialogs::MessageKind::Error);
    QCOMPARE(DialogScript::asked().at(1).kind, Question::NameEntry);
    QCOMPARE(DialogScript::asked().at(1).text, QStringLiteral("New Company Name"));
    QCOMPARE(DialogScript::beeps(), 1);
    // The guard sends the user to the company page of App Info instead of the Sites tab.
    QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->appInfoPage());
    QCOMPARE(m_window->appInfoTab()->pages()->currentWidget(), m_window->appInfoTab()->companyPage());

    // The App Info tab asks the same when chosen without a company.
    m_window->appInfoTab()->pages()->setCurrentWidget(m_window->appInfoTab()->generalPage());
    // showPage switches pages without the guard: the question count after the next click shows it
    // asked nothing.
    m_window->showPage(m_window->submitPage());
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    DialogScript::answerNameEntry(false);
    clickTab(m_window->appInfoPage());
    QCOMPARE(DialogScript::asked().size(), 4);
    // Questions 3 and 4 come from the App Info click, and the first repeats the Sites tab's text.
    QCOMPARE(DialogScript::asked().at(2).text, DialogScript::asked().at(0).text);
    QCOMPARE(m_window->appInfoTab()->pages()->currentWidget(), m_window->appInfoTab()->companyPage());
}

void TestSitesTab::sitesTabNeedsAnApplication()
{
    DialogScript::end();
    createWindow(true, false);
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    clickTab(m_window->sitesPage());
    QCOMPARE(DialogScript::asked().size(), 1);
    QCOMPARE(DialogScript::asked().first().text,
             QStringLiteral("You have not entered or selected an application yet. Please do so now!"));
    QCOMPARE(DialogScript::asked().first().messageKind, Dialogs::MessageKind::Error);
    QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->appInfoPage());

    // With a company the App Info tab opens without a question.
    m_window->showPage(m_window->submitPage());
    clickTab(m_window->appInfoPage());
    // Still one question: with a company present, App Info needs no application.
    QCOMPARE(DialogScript::asked().size(), 1);
}

void TestSitesTab::tabsNeedTheCompanySelectorFilled()
{
    // Companies are listed, but the application names one that was deleted:
    // its load leaves the company selector empty.
    DialogScript::end();
    createWindow(true, true);
    // The application now names a company that is not in the list.
    m_root->writeBytes(QStringLiteral("data/Tool.dat"), "[COMPANY]\r\nCONAME=Gone\r\n[APPINFO]\r\n");
    m_global->applications().LoadApplication(QStringLiteral("Tool"));
    // The company selector is empty even though companies exist, which is the case both tabs must
    // catch.
    QVERIFY(m_workspace->company.CONAME.isEmpty());
    QVERIFY(!m_workspace->companyList.isEmpty());

    for (QWidget *page : {m_window->sitesPage(), m_window->appInfoPage()}) {
        m_window->showPage(m_window->submitPage());
        // Scripting restarts on each pass, so each tab is expected to ask exactly two questions.
        DialogScript::begin();
        DialogScript::answerMessage(Dialogs::Answer::Ok);
        DialogScript::answerNameEntry(false);
        clickTab(page);
        QCOMPARE(DialogScript::asked().size(), 2);
        QCOMPARE(DialogScript::asked().at(0).text,
                 QStringLiteral("You have not entered your company info. Please do so now!"));
        QCOMPARE(DialogScript::asked().at(1).text, QStringLiteral("New Company Name"));
        QCOMPARE(m_window->PageControl1()->currentWidget(), m_window->appInfoPage());
        QCOMPARE(m_window->appInfoTab()->pages()->currentWidget(), m_window->appInfoTab()->companyPage());
    }
}

// Creates the Qt application and runs every private slot as a test, with init and cleanup around
// each.
QTEST_MAIN(TestSitesTab)
#include "tst_sitestab.moc"
