/*
 * Drives the PAD import and export actions of the main window end to end. Every file dialog and
 * message box is answered from a DialogScript queued before the action is triggered, and every
 * report dialog is read and closed by readNextReport. Each test gets a fresh TempDataRoot in init,
 * so the workspace starts with no listed application. Exports are read back through PadReader, and
 * snapshots of the data root show where nothing may have been written.
 */
#include "MainWindowHarness.h"
#include "ModalDriver.h"

#include "pad/PadReportDialog.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"

#include "pad/PadReader.h"
#include "store/AppInfoTab.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using Question = DialogScript::Question;

namespace {

QString fixture(const char *name)
{
    // SENDORA_TEST_SUPPORT_DIR is pasted next to a literal, so it must expand to a string literal;
    // the fixture name is appended after its pad subfolder.
    return QStringLiteral(SENDORA_TEST_SUPPORT_DIR "/pad/") + QString::fromUtf8(name);
}

/// What the report dialog showed: its title, summary and groups with their rows.
struct Shown
{
    // Set only inside the handler, so a test can tell that a report dialog actually showed rather
    // than reading default values.
    bool seen = false;
    QString title;
    QString summary;
    QStringList groups;
    // A subset of groups, in tree order: the captions of those that were unfolded.
    QStringList expanded;
    QMap<QString, QStringList> rows; // group caption -> "field | value | note"
};

/// Reads the next report dialog when it shows and closes it with its OK button.
void readNextReport(Shown &shown)
{
    // Registered before the action is triggered; the handler fills shown by reference, so shown
    // must outlive the triggering call.
    onNextModal<PadReportDialog>([&shown](PadReportDialog *form) {
        shown.seen = true;
        shown.title = form->windowTitle();
        shown.summary = form->summaryLabel()->text();
        QTreeWidget *tree = form->linesTree();
        for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem *group = tree->topLevelItem(g);
            shown.groups.append(group->text(0));
            if (group->isExpanded())
                shown.expanded.append(group->text(0));
            for (int r = 0; r < group->childCount(); ++r) {
                QTreeWidgetItem *row = group->child(r);
                QStringList cells;
                for (int c = 0; c < tree->columnCount(); ++c) {
                    // Only columns visible in the tree are read, so the strings match what the
                    // user sees.
                    if (!tree->isColumnHidden(c))
                        cells.append(row->text(c));
                }
                // Rows are keyed by the caption with its count, such as "Taken (28)"; an empty
                // cell still leaves its separator, giving two spaces between bars.
                shown.rows[group->text(0)].append(cells.join(QStringLiteral(" | ")));
            }
        }
        // Clicking OK ends the modal dialog and lets the triggering call return.
        QTest::mouseClick(form->OkBtn(), Qt::LeftButton);
    });
}

} // namespace

// The harness supplies m_root, m_window, m_global, m_workspace and the helpers that create and
// close the window.
class TestPad : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menuItems();
    void importCreatesTheApplicationAndShowsTheReport();
    void aListedApplicationIsReplacedOnlyWhenTheUserSaysSo();
    void aBadFileIsReportedAndChangesNothing();
    void exportWritesTheApplicationAsShown();

private:
    QComboBox *selector(const char *name) const
    {
        // Callers use the result directly, so the name must match a combo box under the
        // application tab.
        return m_window->appInfoTab()->findChild<QComboBox *>(QString::fromLatin1(name));
    }
};

void TestPad::init()
{
    // A new data root per test, so no application from an earlier test is listed.
    m_root = std::make_unique<TempDataRoot>();
    createMainWindow();
    QVERIFY(m_global->StartUp());
    // Begun after start-up; the tests take the first recorded question as the one their own action
    // caused.
    DialogScript::begin();
}

void TestPad::cleanup()
{
    // closeMainWindow returns a description of anything left behind, and only an empty string
    // passes.
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
    // A report dialog left open by a failed check would still be the active modal widget here.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestPad::menuItems()
{
    QCOMPARE(m_window->importPadAction()->text(), QStringLiteral("&Import PAD File\u2026"));
    QCOMPARE(m_window->exportPadAction()->text(), QStringLiteral("&Export PAD File\u2026"));
    QCOMPARE(m_window->importPadAction()->objectName(), QStringLiteral("ImportPad1"));
    // Both actions are enabled even with no application; export then answers with a message
    // instead.
    QVERIFY(m_window->importPadAction()->isEnabled());
    QVERIFY(m_window->exportPadAction()->isEnabled());
}

void TestPad::importCreatesTheApplicationAndShowsTheReport()
{
    // The answer and the report reader are set up first, because both dialogs show while trigger()
    // runs and shown.seen is checked right after it.
    DialogScript::answerOpenFile(fixture("pad311-shareware-windows1252.xml"));
    Shown shown;
    readNextReport(shown);
    m_window->importPadAction()->trigger();

    // The detail carries the name filter, listing both cases of the extension.
    const Question open = DialogScript::asked().first();
    QCOMPARE(open.kind, Question::OpenFile);
    QCOMPARE(open.text, QStringLiteral("Import PAD File"));
    QCOMPARE(open.detail, QStringLiteral("PAD Files (*.XML *.xml)"));

    QVERIFY(shown.seen);
    QCOMPARE(shown.title, QStringLiteral("PAD File Import"));
    // The counts agree: 34 taken is the 6 taken with a change plus the 28 taken plainly, while the
    // 3 missing and 17 without a place are not counted.
    QCOMPARE(shown.summary,
             QStringLiteral("The PAD file was imported as the new application Disk Mole, with the new "
                            "company Kessler Werkzeuge.\n34 fields were taken, 0 could not be taken."));
    // What needs a look comes first and stands open; what was taken plainly is folded.
    QCOMPARE(
        shown.groups,
        (QStringList{QStringLiteral("Taken with a change (6)"), QStringLiteral("Not in the PAD file (3)"),
                     QStringLiteral("No place in the profiles (17)"), QStringLiteral("Taken (28)")}));
    QCOMPARE(shown.expanded, (QStringList{QStringLiteral("Taken with a change (6)"),
                                          QStringLiteral("Not in the PAD file (3)")}));
    // Cells read field, value taken, value in the file, note: the file's 2008 is taken as 08. On
    // failure, the whole group is printed.
    QVERIFY2(shown.rows[QStringLiteral("Taken with a change (6)")].contains(
                 QStringLiteral("Year | 08 | 2008 | the profile holds the last two digits")),
             qPrintable(shown.rows[QStringLiteral("Taken with a change (6)")].join(QLatin1Char('\n'))));
    // The German description has an empty taken value, since only one language's descriptions are
    // taken.
    QVERIFY(shown.rows[QStringLiteral("No place in the profiles (17)")].contains(QStringLiteral(
        "Program_Descriptions/German/Char_Desc_45 |  | Findet, was die Platte f\u00fcllt | the descriptions "
        "of one language are taken (English)")));

    // The window shows the imported application and its company.
    QCOMPARE(selector("AppName")->currentText(), QStringLiteral("Disk Mole"));
    QCOMPARE(selector("compname")->currentText(), QStringLiteral("Kessler Werkzeuge"));
    QCOMPARE(m_window->appInfoTab()->findChild<QLineEdit *>(QStringLiteral("version"))->text(),
             QStringLiteral("2.4.1"));
    // The import stored the application, so the window shows no unsaved change.
    QVERIFY(!m_workspace->applicationChanged);
}

void TestPad::aListedApplicationIsReplacedOnlyWhenTheUserSaysSo()
{
    // The snapshot after the first import is the state that the refused replace must leave.
    DialogScript::answerOpenFile(fixture("pad40-freeware-no-english.xml"));
    Shown first;
    readNextReport(first);
    m_window->importPadAction()->trigger();
    QVERIFY(first.seen);
    const auto before = m_root->snapshot();

    // No: nothing is written and no report shows.
    DialogScript::answerOpenFile(fixture("pad40-freeware-no-english.xml"));
    DialogScript::answerMessage(Dialogs::Answer::No);
    m_window->importPadAction()->trigger();
    QCOMPARE(DialogScript::asked().last().text,
             QStringLiteral(
                 "An application named Tide Clock is listed already. Replace its fields with those of the "
                 "PAD file? Its local paths and notes stay."));
    QCOMPARE(DialogScript::asked().last().buttons, Dialogs::Buttons::YesNo);
    // The data root is byte for byte as it was after the first import.
    QCOMPARE(m_root->snapshot(), before);

    // Yes: an unsaved edit of the application shown is offered for saving first.
    m_window->appInfoTab()->findChild<QLineEdit *>(QStringLiteral("version"))->setText(QStringLiteral("0.9"));
    // The edit marks the application as changed, which makes the next import ask about saving.
    QVERIFY(m_workspace->applicationChanged);
    DialogScript::answerOpenFile(fixture("pad40-freeware-no-english.xml"));
    // Answers are used in the order asked: the file, Yes to replacing, then No to saving the edit.
    DialogScript::answerMessage(Dialogs::Answer::Yes);
    DialogScript::answerMessage(Dialogs::Answer::No);
    Shown second;
    readNextReport(second);
    m_window->importPadAction()->trigger();
    // The save question is the last one asked, so it came after Yes to replacing.
    QCOMPARE(DialogScript::asked().last().text, QStringLiteral("Would you like to save Tide Clock?"));
    QVERIFY(second.seen);
    QVERIFY(second.summary.startsWith(QStringLiteral(
        "The PAD file replaced the fields of the application Tide Clock, with the listed company "
        "Northwind Labs, whose profile is kept as it was.")));
    // Still one entry: replacing adds no second Tide Clock.
    QCOMPARE(m_workspace->applicationList, QStringList{QStringLiteral("Tide Clock")});
    // The unsaved 0.9 was dropped by the No, and the version after the replace is 1.0.
    QCOMPARE(m_workspace->application.VERSION, QStringLiteral("1.0"));
}

void TestPad::aBadFileIsReportedAndChangesNothing()
{
    const auto before = m_root->snapshot();
    DialogScript::answerOpenFile(fixture("billion-laughs.xml"));
    // One Ok is queued for the error message box.
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    m_window->importPadAction()->trigger();
    const Question error = DialogScript::asked().last();
    QCOMPARE(error.messageKind, Dialogs::MessageKind::Error);
    // The expected path uses native separators, so the text matches on platforms with backslash
    // separators.
    QCOMPARE(error.text,
             QDir::toNativeSeparators(fixture("billion-laughs.xml")) +
                 QStringLiteral(" is refused: it declares a document type or entities, which a PAD file "
                                "never does."));
    QCOMPARE(m_root->snapshot(), before);
    QVERIFY(m_workspace->applicationList.isEmpty());

    // A cancelled file dialog does nothing at all.
    DialogScript::answerOpenFile(QString());
    // An empty answer stands for a cancelled dialog; no message answer is queued for this step.
    m_window->importPadAction()->trigger();
    QCOMPARE(m_root->snapshot(), before);
}

void TestPad::exportWritesTheApplicationAsShown()
{
    // Without an application there is nothing to export.
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    // The queued Ok answers the message about the missing application.
    m_window->exportPadAction()->trigger();
    QCOMPARE(DialogScript::asked().last().text,
             QStringLiteral("You have not entered or selected an application yet. Please do so now!"));

    DialogScript::answerOpenFile(fixture("pad311-shareware-windows1252.xml"));
    Shown imported;
    readNextReport(imported);
    m_window->importPadAction()->trigger();
    QVERIFY(imported.seen);

    // An edit not saved yet goes into the file, as the window shows it.
    m_window->appInfoTab()->findChild<QLineEdit *>(QStringLiteral("version"))->setText(QStringLiteral("2.5"));
    const QString path = m_root->file(QStringLiteral("out/dskmol24.xml"));
    // The folder is made first, because the scripted save dialog only returns a path and the
    // export writes into it.
    QVERIFY(QDir().mkpath(m_root->file(QStringLiteral("out"))));
    DialogScript::answerSaveFile(path);
    Shown exported;
    readNextReport(exported);
    m_window->exportPadAction()->trigger();

    const Question save = DialogScript::asked().last();
    QCOMPARE(save.kind, Question::SaveFile);
    QCOMPARE(save.text, QStringLiteral("Export PAD File"));
    // The suggested name matches the last part of the Application_XML_File_URL checked below.
    QCOMPARE(save.suggested, QStringLiteral("dskmol24.xml"));
    QCOMPARE(save.defaultExtension, QStringLiteral("xml"));

    QVERIFY(exported.seen);
    QCOMPARE(exported.title, QStringLiteral("PAD File Export"));
    QCOMPARE(exported.summary,
             QStringLiteral("The PAD file of Disk Mole was written to %1.\nCheck the fields below "
                            "before you publish it.")
                 .arg(QDir::toNativeSeparators(path)));
    // Two fields were filled in or changed, and one is left for the user; no other group appears.
    QCOMPARE(exported.groups, (QStringList{QStringLiteral("Filled in or changed (2)"),
                                           QStringLiteral("For you to fill in (1)")}));
    QVERIFY(exported.rows[QStringLiteral("For you to fill in (1)")].first().startsWith(
        QStringLiteral("Program_Category_Class |  | The profiles hold no PAD category")));

    const PadDocument document = PadReader::readFile(path);
    QCOMPARE(document.version, QStringLiteral("4.0"));
    // The unsaved 2.5 from the window is written, not the stored 2.4.1.
    QCOMPARE(document.value(QStringLiteral("Program_Info/Program_Version")), QStringLiteral("2.5"));
    // The non-ASCII city name survives the trip through writer and reader.
    QCOMPARE(document.value(QStringLiteral("Company_Info/City_Town")), QStringLiteral("Z\u00fcrich"));
    QCOMPARE(document.value(QStringLiteral("Web_Info/Application_URLs/Application_XML_File_URL")),
             QStringLiteral("http://www.kessler.example/diskmole/dskmol24.xml"));
    // Exporting saves nothing: the edit is still unsaved.
    QVERIFY(m_workspace->applicationChanged);
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestPad)
#include "tst_pad.moc"
