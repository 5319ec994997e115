/*
 * Drives the App Info tab of the main window with keys and clicks, and checks what the controls
 * show, what the workspace holds, and what is written to the data tree. Each test starts from a
 * fresh tree written by init in the CRLF line form the program reads. Controls are found by object
 * name through control, which aborts the run when a name is missing. Dialogs never open for real:
 * DialogScript takes queued answers before a click and records each question and beep, and cleanup
 * fails the test if closing the window reports anything left over.
 */
#include "MainWindowHarness.h"

#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "store/AppInfoTab.h"

#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>
#include <vector>

using Question = DialogScript::Question;

/// Drives the App Info tab inside the main window on a temporary data tree
/// with the companies Acme and Bolt and the applications Tool (Acme) and
/// Gadget (Bolt).
class TestAppInfo : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Each _data slot fills the table of rows, and the slot of the same name without _data runs
    // once for every row.
    void typedCharactersAreFiltered_data();
    void typedCharactersAreFiltered();
    void pastedTextIsNotFiltered();
    void silentDropsAreToldOnceAndTheShortDescriptionCountsDown();
    void selectorsTakeNoTyping();
    void loadingAnApplicationSwitchesTheCompany();
    void newCompanyAsksAgainAfterADuplicate();
    void deleteCompanyAsksFirst();
    void newAndDeleteApplication();
    void eightCharacterNameIsCheckedOnLeaving();
    void longDateIsShownOnLeavingTheDateFields();
    void browseButtonsFillTheirFields_data();
    void browseButtonsFillTheirFields();
    void browseStartsInAKnownFolder_data();
    void browseStartsInAKnownFolder();
    void generalPageFieldsLineUp();
    void archiveFilenameShowsItsSixteenCharacters();
    void pagesFitTheWindow();
    void locationRowsLineUpWithTheAttachments();

private:
    // The tab is reached through the window, so it belongs to the window that init made for the
    // current test.
    AppInfoTab *tab() const { return m_window->appInfoTab(); }
    template <class T> T *control(const char *name) const
    {
        // The search covers every descendant of the tab, so controls on all four pages are found
        // whether or not their page is shown.
        T *widget = tab()->findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    QByteArray read(const char *relative) const { return m_root->readBytes(QString::fromLatin1(relative)); }
};

void TestAppInfo::init()
{
    m_root = std::make_unique<TempDataRoot>();
    // companies.dat lists Bolt before Acme on purpose; later tests expect the rewritten list in
    // the selector's order, Acme first.
    m_root->writeBytes(QStringLiteral("companies/companies.dat"), "Bolt\r\nAcme\r\n");
    m_root->writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\nCONTACT=Ann\r\n");
    m_root->writeBytes(QStringLiteral("companies/Bolt.dat"), "[COMPANY]\r\nCONAME=Bolt\r\nCONTACT=Bob\r\n");
    m_root->writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\nGadget\r\n");
    m_root->writeBytes(QStringLiteral("data/Tool.dat"),
                       "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nVERSION=1.0\r\n"
                       "PLATFORM=Windows 95\r\nSTATUS=Shareware\r\n");
    m_root->writeBytes(QStringLiteral("data/Tool.lds"), "Tool does\r\nthings");
    // Gadget names its company in lower case (bolt) and has no long description file and no
    // STATUS, which the loading test relies on.
    m_root->writeBytes(QStringLiteral("data/Gadget.dat"),
                       "[COMPANY]\r\nCONAME=bolt\r\n[APPINFO]\r\nVERSION=2.5\r\n"
                       "DAY=5\r\nMONTH=09\r\nYEAR=99\r\nPLATFORM=OS/2\r\n");

    createMainWindow();
    // The data tree must exist before StartUp loads it. DialogScript starts after it, so only
    // questions and beeps from the test itself are counted.
    QVERIFY(m_global->StartUp());
    DialogScript::begin();
}

void TestAppInfo::cleanup()
{
    // A non-empty string from closeMainWindow describes something left over, such as an answer
    // that was queued and never used, and is shown as the failure message.
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

void TestAppInfo::typedCharactersAreFiltered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");

    // beeps counts the characters refused with a beep: here a and the full stop, so 12a3. shows
    // 123 with 2 beeps.
    QTest::newRow("32-bit size: digits only, others beep") << "bytesize32"
                                                           << "12a3."
                                                           << "123" << 2;
    QTest::newRow("16-bit installed size") << "instsize16"
                                           << "9 9"
                                           << "99" << 1;
    // In 1x23, x beeps; the 3 is past the two-digit limit and is dropped without a beep, so only
    // one beep is expected.
    QTest::newRow("month: digits, at most 2") << "month"
                                              << "1x23"
                                              << "12" << 1;
    QTest::newRow("year") << "year"
                          << "$9"
                          << "9" << 1;
    // Rows with 0 beeps drop the character silently; the next test shows that such drops are told
    // by a tooltip instead.
    QTest::newRow("price: letters pass, dollar dropped silently") << "price"
                                                                  << "a$1.50"
                                                                  << "a1.50" << 0;
    QTest::newRow("short description: no dollar") << "shortdesc"
                                                  << "Costs $5"
                                                  << "Costs 5" << 0;
    QTest::newRow("download address: no blank") << "dl3_16"
                                                << "http://x y"
                                                << "http://xy" << 0;
    QTest::newRow("screen shot address") << "screenshot"
                                         << "a b"
                                         << "ab" << 0;
    QTest::newRow("company home page: no blank") << "pubpage"
                                                 << "www. a.com"
                                                 << "www.a.com" << 0;
    QTest::newRow("company e-mail: no blank") << "pubmail"
                                              << "s @a"
                                              << "s@a" << 0;
    QTest::newRow("contact e-mail is free") << "conmail"
                                            << "a $b"
                                            << "a $b" << 0;
    QTest::newRow("version is free") << "version"
                                     << "1.0 $beta"
                                     << "1.0 $beta" << 0;
    QTest::newRow("8-character name: at most 8") << "char8name"
                                                 << "abcdefghij"
                                                 << "abcdefgh" << 0;
}

void TestAppInfo::typedCharactersAreFiltered()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, beeps);

    auto *edit = control<QLineEdit>(name.toLatin1().constData());
    // The flags are cleared after clear(), so any change they show afterwards was caused by the
    // typing alone.
    edit->clear();
    m_workspace->applicationChanged = false;
    m_workspace->companyChanged = false;
    const int beepsBefore = DialogScript::beeps();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(DialogScript::beeps() - beepsBefore, beeps);

    // The workspace holds what is shown, and the record is marked changed.
    const bool isCompanyField =
        name.startsWith(QLatin1String("pub")) || name.startsWith(QLatin1String("con"));
    if (isCompanyField) {
        QVERIFY(m_workspace->company.CURL == shown || m_workspace->company.CCMAIL == shown ||
                m_workspace->company.CEMAIL == shown);
        QVERIFY(m_workspace->companyChanged);
        QVERIFY(!m_workspace->applicationChanged);
    } else {
        QVERIFY(m_workspace->applicationChanged);
        QVERIFY(!m_workspace->companyChanged);
    }

    // Backspace and the editing keys are not filtered.
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Backspace removes the last character and brings no beep, so the count stays where typing
    // left it.
    QCOMPARE(edit->text(), shown.chopped(1));
    QCOMPARE(DialogScript::beeps() - beepsBefore, beeps);
}

void TestAppInfo::silentDropsAreToldOnceAndTheShortDescriptionCountsDown()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The page must be current and the window shown for a tooltip to be visible at the field.
    tab()->pages()->setCurrentWidget(tab()->descriptionPage());
    auto *shortdesc = control<QLineEdit>("shortdesc");
    auto *left = control<QLabel>("shortdescLeft");
    // 46 is the short description's limit. Costs $5 leaves Costs 5, seven characters, and the
    // second $ is dropped too, so 46 - 7 = 39.
    QCOMPARE(left->text(), QStringLiteral("46 characters left"));

    // The first "$" dropped is told at the field; later ones are not told again.
    QTest::keyClicks(shortdesc, QStringLiteral("Costs $5"));
    QCOMPARE(shortdesc->text(), QStringLiteral("Costs 5"));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("This field cannot hold a \"$\": the \"$\" typed was left out."));
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    QTest::keyClicks(shortdesc, QStringLiteral("$"));
    QVERIFY(!QToolTip::isVisible());
    QCOMPARE(left->text(), QStringLiteral("39 characters left"));

    // A blank dropped from an address is told too, with its own words.
    auto *pubpage = control<QLineEdit>("pubpage");
    // The company page is shown so that the tooltip can appear at pubpage; the field's own words
    // name a blank rather than a $.
    tab()->showCompanyPage();
    QTest::keyClicks(pubpage, QStringLiteral("www. a.com"));
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("This field cannot hold blanks: the blank typed was left out."));
    QToolTip::hideText();

    // The count follows typing up to the limit, and loading another application.
    tab()->pages()->setCurrentWidget(tab()->descriptionPage());
    // 7 + 38 = 45 characters leave 1. Of yz only the y fits, which brings the count to 46 and 0
    // left.
    QTest::keyClicks(shortdesc, QString(38, u'x'));
    QCOMPARE(left->text(), QStringLiteral("1 character left"));
    QTest::keyClicks(shortdesc, QStringLiteral("yz"));
    QCOMPARE(shortdesc->text().size(), 46);
    QCOMPARE(left->text(), QStringLiteral("0 characters left"));
    // Clearing both flags first means the switch to Gadget is not held up by a save question for
    // the edits just made.
    m_workspace->applicationChanged = false;
    m_workspace->companyChanged = false;
    // AppNameChange is called directly with Gadget's index, and the counter goes back to 46
    // because Gadget has no long description file.
    tab()->AppNameChange(control<QComboBox>("AppName")->findText(QStringLiteral("Gadget")));
    QCOMPARE(m_workspace->application.name, QStringLiteral("Gadget"));
    QCOMPARE(left->text(), QStringLiteral("46 characters left"));
}

void TestAppInfo::pastedTextIsNotFiltered()
{
    auto *size = control<QLineEdit>("bytesize32");
    size->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("1 a$"));
    // On platforms without a usable clipboard the set text does not come back, and the paste would
    // prove nothing.
    if (QGuiApplication::clipboard()->text() != QStringLiteral("1 a$"))
        QSKIP("no clipboard on this platform");
    QTest::keyClick(size, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(size->text(), QStringLiteral("1 a$"));
    // Pasted text skips the per-key filter: the blank, the letter and the $ all reach the
    // workspace, and nothing beeps.
    QCOMPARE(m_workspace->application.SIZE32, QStringLiteral("1 a$"));
    QCOMPARE(DialogScript::beeps(), 0);

    auto *longdesc = control<QPlainTextEdit>("longdesc");
    longdesc->clear();
    QTest::keyClicks(longdesc, QStringLiteral("Only $5"));
    QTest::keyClick(longdesc, Qt::Key_Return);
    QTest::keyClick(longdesc, Qt::Key_V, Qt::ControlModifier);
    // Typed $ is dropped from the long description as well, while Return is stored as CRLF and the
    // paste after it is kept whole.
    QCOMPARE(m_workspace->application.longDescription, QStringLiteral("Only 5\r\n1 a$"));
}

void TestAppInfo::selectorsTakeNoTyping()
{
    for (const char *name : {"AppName", "compname", "platforms", "diststatus", "status", "installer"}) {
        auto *combo = control<QComboBox>(name);
        const int index = combo->currentIndex();
        // These keys could start an item's text, so an editable or searching selector would change
        // its index; none may.
        QTest::keyClicks(combo, QStringLiteral("Wd U"));
        QVERIFY2(combo->currentIndex() == index, name);
        QVERIFY2(!combo->isEditable(), name);
    }
    QCOMPARE(control<QComboBox>("platforms")->itemText(3), QStringLiteral("Windows 95 and NT"));
    QCOMPARE(control<QComboBox>("installer")->count(), 4);
}

void TestAppInfo::loadingAnApplicationSwitchesTheCompany()
{
    auto *appName = control<QComboBox>("AppName");
    auto *compname = control<QComboBox>("compname");
    auto *conname = control<QLineEdit>("conname");
    // The first application, Tool, is loaded at startup together with its company Acme and the
    // long description from Tool.lds.
    QCOMPARE(appName->currentText(), QStringLiteral("Tool"));
    QCOMPARE(compname->currentText(), QStringLiteral("Acme"));
    QCOMPARE(conname->text(), QStringLiteral("Ann"));
    QCOMPARE(control<QPlainTextEdit>("longdesc")->toPlainText(), QStringLiteral("Tool does\nthings"));
    QCOMPARE(control<QComboBox>("status")->currentText(), QStringLiteral("Shareware"));
    // Edits made before switching: specreq must survive the switch, and the contact edit must not
    // reach Acme.dat.
    control<QLineEdit>("specreq")->setText(QStringLiteral("DirectX"));
    conname->setText(QStringLiteral("edited"));

    // Choosing Gadget by keyboard loads it and its company (named in other letter case).
    QTest::keyClick(appName, Qt::Key_Down);
    QCOMPARE(appName->currentText(), QStringLiteral("Gadget"));
    QCOMPARE(m_workspace->application.name, QStringLiteral("Gadget"));
    QCOMPARE(control<QLineEdit>("version")->text(), QStringLiteral("2.5"));
    // DAY=5, MONTH=09, YEAR=99 give 5-Sep-1999; the two-digit year 99 is read as 1999.
    QCOMPARE(control<QLabel>("ldatel")->text(), QStringLiteral("5-Sep-1999"));
    QCOMPARE(control<QPlainTextEdit>("longdesc")->toPlainText(), QString());
    // specreq is kept because Gadget's file sets nothing for it, while longdesc is emptied because
    // Gadget has no description file.
    QCOMPARE(control<QLineEdit>("specreq")->text(), QStringLiteral("DirectX"));
    // A platform outside the list is shown as it is.
    QCOMPARE(control<QComboBox>("platforms")->currentText(), QStringLiteral("OS/2"));
    // Gadget sets no STATUS, so the selector shows no item rather than the first.
    QCOMPARE(control<QComboBox>("status")->currentIndex(), -1);
    // Bolt is found from CONAME=bolt despite the different letter case.
    QCOMPARE(compname->currentText(), QStringLiteral("Bolt"));
    QCOMPARE(conname->text(), QStringLiteral("Bob"));
    QVERIFY(!m_workspace->applicationChanged);
    QVERIFY(!m_workspace->companyChanged);
    QCOMPARE(read("companies/Acme.dat"), QByteArray("[COMPANY]\r\nCONAME=Acme\r\nCONTACT=Ann\r\n"));

    // Choosing a company in its selector loads it without touching the application.
    QTest::keyClick(compname, Qt::Key_Up);
    QCOMPARE(compname->currentText(), QStringLiteral("Acme"));
    QCOMPARE(conname->text(), QStringLiteral("Ann"));
    QCOMPARE(m_workspace->application.name, QStringLiteral("Gadget"));
    QVERIFY(!m_workspace->applicationChanged);
    QCOMPARE(DialogScript::asked().size(), 0);
}

void TestAppInfo::newCompanyAsksAgainAfterADuplicate()
{
    // The answers are queued in the order the dialogs will ask. acme matches Acme despite its
    // case, a/b is refused for its slash, and the leading blanks of   Corp are trimmed.
    DialogScript::answerNameEntry(true, QStringLiteral("acme"));
    DialogScript::answerErrorDialog();
    DialogScript::answerNameEntry(true, QStringLiteral("a/b"));
    DialogScript::answerErrorDialog();
    DialogScript::answerNameEntry(true, QStringLiteral("  Corp"));
    QTest::mouseClick(control<QPushButton>("NewCompanyBtn"), Qt::LeftButton);

    const QList<Question> &asked = DialogScript::asked();
    // Five questions: name, error, name, error, name. The index 2 entry is the second name entry
    // and is left unchecked.
    QCOMPARE(asked.size(), 5);
    QCOMPARE(asked[0].kind, Question::NameEntry);
    QCOMPARE(asked[0].text, QStringLiteral("New Company Name"));
    QCOMPARE(asked[1].kind, Question::ErrorDialog);
    QCOMPARE(asked[1].text,
             QStringLiteral("COMPANY NAME DUPLICATE\nThe company name you entered is already on the list!"));
    QCOMPARE(asked[3].kind, Question::ErrorDialog);
    QVERIFY(asked[3].text.startsWith(QLatin1String("COMPANY NAME NOT ALLOWED\n")));
    QVERIFY(asked[3].text.contains(QLatin1String("slash")));
    QCOMPARE(asked[4].kind, Question::NameEntry);

    auto *compname = control<QComboBox>("compname");
    QCOMPARE(compname->count(), 3);
    QCOMPARE(compname->itemText(2), QStringLiteral("Corp"));
    QCOMPARE(compname->currentText(), QStringLiteral("Corp"));
    QCOMPARE(control<QLineEdit>("conname")->text(), QString());
    // Adding Corp rewrites the whole list in the selector's order, so Acme now comes before Bolt.
    QCOMPARE(read("companies/companies.dat"), QByteArray("Acme\r\nBolt\r\nCorp\r\n"));
    QVERIFY(read("companies/Corp.dat").startsWith("[COMPANY]\r\nCONAME=Corp\r\nBHSID=\r\n"));

    // Cancelling the dialog changes nothing.
    DialogScript::answerNameEntry(false, QStringLiteral("Dyn"));
    QTest::mouseClick(control<QPushButton>("NewCompanyBtn"), Qt::LeftButton);
    QCOMPARE(compname->count(), 3);
}

void TestAppInfo::deleteCompanyAsksFirst()
{
    auto *compname = control<QComboBox>("compname");
    QCOMPARE(compname->currentText(), QStringLiteral("Acme"));

    // Answering No still counts the confirmation and its beep, and the list keeps both companies.
    DialogScript::answerMessage(Dialogs::Answer::No);
    QTest::mouseClick(control<QPushButton>("DeleteCompanyBtn"), Qt::LeftButton);
    QCOMPARE(DialogScript::asked().size(), 1);
    const Question q = DialogScript::asked().first();
    QCOMPARE(q.text, QStringLiteral("Delete This Company?"));
    QCOMPARE(q.messageKind, Dialogs::MessageKind::Confirmation);
    QCOMPARE(q.buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(DialogScript::beeps(), 1);
    QCOMPARE(compname->count(), 2);

    DialogScript::answerMessage(Dialogs::Answer::Yes);
    QTest::mouseClick(control<QPushButton>("DeleteCompanyBtn"), Qt::LeftButton);
    QCOMPARE(compname->count(), 1);
    QCOMPARE(compname->currentText(), QStringLiteral("Bolt"));
    QCOMPARE(control<QLineEdit>("conname")->text(), QStringLiteral("Bob"));
    // Only the list entry goes; Acme.dat stays on disk.
    QCOMPARE(read("companies/companies.dat"), QByteArray("Bolt\r\n"));
    QVERIFY(!read("companies/Acme.dat").isEmpty());

    // The last one: the selector empties, the fields stay.
    DialogScript::answerMessage(Dialogs::Answer::Yes);
    QTest::mouseClick(control<QPushButton>("DeleteCompanyBtn"), Qt::LeftButton);
    // After the last company is deleted the selector has no item, while the contact field keeps
    // Bob's text.
    QCOMPARE(compname->currentIndex(), -1);
    QCOMPARE(control<QLineEdit>("conname")->text(), QStringLiteral("Bob"));
    QCOMPARE(read("companies/companies.dat"), QByteArray());
    // With no company shown, nothing is asked.
    QTest::mouseClick(control<QPushButton>("DeleteCompanyBtn"), Qt::LeftButton);
    // Three questions in all: the last click asks nothing because no company is shown.
    QCOMPARE(DialogScript::asked().size(), 3);
}

void TestAppInfo::newAndDeleteApplication()
{
    // Index 1 is Distributor; a new application takes the distribution status and platform of the
    // one shown, and Acme as its company.
    control<QComboBox>("diststatus")->setCurrentIndex(1);
    // TOOL matches Tool despite its case and is refused with an error; Widget is then accepted.
    DialogScript::answerNameEntry(true, QStringLiteral("TOOL"));
    DialogScript::answerErrorDialog();
    DialogScript::answerNameEntry(true, QStringLiteral("Widget"));
    QTest::mouseClick(control<QPushButton>("NewAppBtn2"), Qt::LeftButton);
    QCOMPARE(DialogScript::asked().at(0).text, QStringLiteral("New Application Name"));
    QCOMPARE(DialogScript::asked().at(1).text,
             QStringLiteral("APP NAME DUPLICATE\nThe App name you entered is already on the list!"));

    auto *appName = control<QComboBox>("AppName");
    QCOMPARE(appName->count(), 3);
    QCOMPARE(appName->currentText(), QStringLiteral("Widget"));
    QCOMPARE(control<QLineEdit>("version")->text(), QString());
    QCOMPARE(control<QComboBox>("diststatus")->currentText(), QStringLiteral("Distributor"));
    const QByteArray file = read("data/Widget.dat");
    QVERIFY(file.startsWith("[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nFILENAME=\r\nNAME=Widget\r\n"));
    QVERIFY(file.contains("\r\nPLATFORM=Windows 95\r\nDSTATUS=Distributor\r\n"));
    QCOMPARE(read("data/Applications.dat"), QByteArray("Tool\r\nGadget\r\nWidget\r\n"));

    // Saving from the company page writes the edits of every page.
    control<QLineEdit>("version")->setText(QStringLiteral("3.0"));
    control<QLineEdit>("conname")->setText(QStringLiteral("Anna"));
    // The Save button of the company page writes both records: the version edit goes to Widget.dat
    // and the contact edit to Acme.dat, and both flags are cleared.
    QTest::mouseClick(control<QPushButton>("SaveAppBtn4"), Qt::LeftButton);
    QVERIFY(read("data/Widget.dat").contains("\r\nVERSION=3.0\r\n"));
    QVERIFY(read("companies/Acme.dat").contains("\r\nCONTACT=Anna\r\n"));
    QVERIFY(!m_workspace->applicationChanged);
    QVERIFY(!m_workspace->companyChanged);

    // A sites file is made so that deleting Widget can be seen to remove it.
    m_root->writeBytes(QStringLiteral("data/Widget_SITES.dat"), "x");
    DialogScript::answerMessage(Dialogs::Answer::Yes);
    QTest::mouseClick(control<QPushButton>("DeleteAppBtn3"), Qt::LeftButton);
    QCOMPARE(DialogScript::asked().last().text, QStringLiteral("Delete This Application?"));
    QCOMPARE(DialogScript::asked().last().buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(appName->count(), 2);
    QCOMPARE(appName->currentText(), QStringLiteral("Tool"));
    QCOMPARE(control<QLineEdit>("version")->text(), QStringLiteral("1.0"));
    // Deleting an application removes its sites file but keeps Widget.dat, and the selector falls
    // back to Tool with Tool's version.
    QVERIFY(!QFile::exists(m_root->file(QStringLiteral("data/Widget_SITES.dat"))));
    QVERIFY(QFile::exists(m_root->file(QStringLiteral("data/Widget.dat"))));
}

void TestAppInfo::eightCharacterNameIsCheckedOnLeaving()
{
    auto *char8 = control<QLineEdit>("char8name");
    char8->clear();
    QTest::keyClicks(char8, QStringLiteral("My App"));
    DialogScript::answerMessage(Dialogs::Answer::Ok);
    // Return leaves the field; My App holds a blank, so an Ok message is shown and the field and
    // the workspace are emptied.
    QTest::keyClick(char8, Qt::Key_Return);
    QCOMPARE(DialogScript::asked().size(), 1);
    QCOMPARE(DialogScript::asked().first().text,
             QStringLiteral("You can only have alpha-numeric values in this field."));
    QCOMPARE(char8->text(), QString());
    QCOMPARE(m_workspace->application.CHAR8, QString());

    QTest::keyClicks(char8, QStringLiteral("MyApp1"));
    QTest::keyClick(char8, Qt::Key_Return);
    // A name that passes is stored in lower case, and no further question is asked.
    QCOMPARE(char8->text(), QStringLiteral("myapp1"));
    QCOMPARE(m_workspace->application.CHAR8, QStringLiteral("myapp1"));
    QCOMPARE(DialogScript::asked().size(), 1);
}

void TestAppInfo::longDateIsShownOnLeavingTheDateFields()
{
    auto *ldatel = control<QLabel>("ldatel");
    QCOMPARE(ldatel->text(), QString());
    QTest::keyClicks(control<QLineEdit>("day"), QStringLiteral("7"));
    QTest::keyClicks(control<QLineEdit>("month"), QStringLiteral("13"));
    QTest::keyClicks(control<QLineEdit>("year"), QStringLiteral("80"));
    // Return in the year field leaves the date fields. Month 13 names no month, so the label shows
    // only the day and the year, 7-1980, with 80 read as 1980.
    QTest::keyClick(control<QLineEdit>("year"), Qt::Key_Return);
    QCOMPARE(ldatel->text(), QStringLiteral("7-1980"));
}

void TestAppInfo::browseButtonsFillTheirFields_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("defaultExtension");

    QTest::newRow("archive") << "LocalPathbrowsebtn"
                             << "localpath"
                             << "Select your program"
                             << "Programs (*.ZIP *.EXE *.zip *.exe)"
                             << "EXE";
    QTest::newRow("icon") << "IciFileBrowse"
                          << "IcoFileEdit"
                          << "Select Icon File"
                          << "Icons (*.ICO *.ico)"
                          << "ICO";
    QTest::newRow("gif") << "GifFileBrowse"
                         << "GifFileEdit"
                         << "Select Gif File"
                         << "Gifs (*.GIF *.gif)"
                         << "GIF";
    QTest::newRow("screen shot") << "ScreenShotBrowse"
                                 << "ScreenShotEdit"
                                 << "Select File"
                                 << "ScreenShots (*)"
                                 << "";
    QTest::newRow("other") << "OtherFileBrowse"
                           << "OtherFileEdit"
                           << "Select File"
                           << "Files (*)"
                           << "";
}

void TestAppInfo::browseButtonsFillTheirFields()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, defaultExtension);

    auto *edit = control<QLineEdit>(field.toLatin1().constData());
    edit->setText(QStringLiteral("before"));
    // An empty answer stands for a cancelled dialog, which must leave the field as it was.
    DialogScript::answerOpenFile(QString());
    QTest::mouseClick(control<QToolButton>(button.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("before"));

    // A path with a blank is stored exactly as chosen, and the application is marked changed.
    DialogScript::answerOpenFile(QStringLiteral("/home/me/My Files/chosen.file"));
    QTest::mouseClick(control<QToolButton>(button.toLatin1().constData()), Qt::LeftButton);
    QCOMPARE(edit->text(), QStringLiteral("/home/me/My Files/chosen.file"));
    QVERIFY(m_workspace->applicationChanged);
    const Question q = DialogScript::asked().last();
    QCOMPARE(q.kind, Question::OpenFile);
    QCOMPARE(q.text, title);
    // The dialog's filter string may hold several filters joined by ;;, and the button's own
    // filter comes first.
    QCOMPARE(q.detail.split(QStringLiteral(";;")).first(), filter);
    QCOMPARE(q.defaultExtension, defaultExtension);
}

void TestAppInfo::browseStartsInAKnownFolder_data()
{
    // "<root>" stands for the data tree, "<home>" for the home folder.
    QTest::addColumn<QString>("value");         // the field's value when its browse button is clicked
    QTest::addColumn<QString>("earlierChoice"); // a file chosen before through another browse button
    QTest::addColumn<QString>("folder");        // where the dialog opens

    QTest::newRow("the folder of the value") << "<root>/files/app.zip"
                                             << "<root>/other/logo.gif"
                                             << "<root>/files";
    QTest::newRow("the folder of the value, the file gone") << "<root>/files/gone.zip"
                                                            << ""
                                                            << "<root>/files";
    QTest::newRow("the value is a folder") << "<root>/files"
                                           << ""
                                           << "<root>/files";
    QTest::newRow("the last folder: the value's folder is gone") << "<root>/gone/app.zip"
                                                                 << "<root>/other/logo.gif"
                                                                 << "<root>/other";
    QTest::newRow("the last folder: an empty field") << ""
                                                     << "<root>/other/logo.gif"
                                                     << "<root>/other";
    QTest::newRow("home: nothing known") << ""
                                         << ""
                                         << "<home>";
    QTest::newRow("home: the last folder is gone") << ""
                                                   << "<root>/gone/logo.gif"
                                                   << "<home>";
    QTest::newRow("home: a relative value is not read in the working directory") << "files/app.zip"
                                                                                 << ""
                                                                                 << "<home>";
}

void TestAppInfo::browseStartsInAKnownFolder()
{
    QFETCH(QString, value);
    QFETCH(QString, earlierChoice);
    QFETCH(QString, folder);
    // path is taken by value, so replace changes a copy and the row's data stays as it was.
    const auto expand = [this](QString path) {
        return path.replace(QLatin1String("<root>"), m_root->path())
            .replace(QLatin1String("<home>"), QDir::homePath());
    };
    m_root->writeBytes(QStringLiteral("files/app.zip"), "PK");
    m_root->writeBytes(QStringLiteral("other/logo.gif"), "GIF89a");
    // The working directory holds what the relative value names.
    const QString workingDirectory = QDir::currentPath();
    // The working directory is moved to the root, where files/app.zip exists, so the
    // relative-value row would open there if relative values were read against it; the guard
    // restores the working directory even when a check returns early.
    QDir::setCurrent(m_root->path());
    const auto restore = qScopeGuard([&] { QDir::setCurrent(workingDirectory); });
    // If home were the working directory, the home rows could not tell the home folder from a
    // folder read through the working directory.
    QVERIFY(QDir::homePath() != QDir::currentPath());

    if (!earlierChoice.isEmpty()) {
        DialogScript::answerOpenFile(expand(earlierChoice));
        // Choosing a file through another browse button records its folder as the last folder; a
        // later browse can start there.
        QTest::mouseClick(control<QToolButton>("GifFileBrowse"), Qt::LeftButton);
    }
    // The folder is chosen in this order: the value's own folder if it exists (even when the file
    // is gone), the value itself if it is a folder, the last folder if it still exists, and
    // otherwise home.
    control<QLineEdit>("localpath")->setText(expand(value));
    DialogScript::answerOpenFile(QString());
    QTest::mouseClick(control<QToolButton>("LocalPathbrowsebtn"), Qt::LeftButton);
    const Question q = DialogScript::asked().last();
    QCOMPARE(q.text, QStringLiteral("Select your program"));
    QCOMPARE(q.folder, expand(folder));
}

void TestAppInfo::generalPageFieldsLineUp()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    tab()->pages()->setCurrentWidget(tab()->generalPage());
    QApplication::processEvents();
    QWidget *page = tab()->generalPage();
    // Rectangles are mapped to the page so that fields inside different layouts and groups can be
    // compared.
    const auto rect = [page](QWidget *w) { return QRect(w->mapTo(page, QPoint(0, 0)), w->size()); };
    // Each column of fields starts at one line, long captions included; every
    // caption ends before its field and sits beside it.
    const std::vector<std::vector<const char *>> columns = {
        {"AppName", "filename", "char8name", "month", "version", "diststatus", "bytesize32", "bytesize16",
         "price", "eval", "expiredate", "specreq"},
        {"platforms", "installer", "instsize32", "instsize16", "status", "expireafter"}};
    for (const auto &column : columns) {
        const int left = rect(control<QWidget>(column.front())).left();
        for (const char *name : column) {
            const QRect field = rect(control<QWidget>(name));
            QVERIFY2(field.left() == left, qPrintable(QStringLiteral("%1 starts at %2, not %3")
                                                          .arg(QLatin1String(name))
                                                          .arg(field.left())
                                                          .arg(left)));
            // The caption is the label whose buddy is the field; if several labels name it, the
            // last one found is used.
            QLabel *caption = nullptr;
            for (QLabel *label : page->findChildren<QLabel *>()) {
                if (label->buddy() && label->buddy()->objectName() == QLatin1String(name))
                    caption = label;
            }
            QVERIFY2(caption, name);
            const QRect c = rect(caption);
            // The caption must end left of the field, and the field's vertical middle must fall
            // strictly inside the caption's height.
            QVERIFY2(c.right() < field.left() && c.top() < field.center().y() &&
                         field.center().y() < c.bottom(),
                     qPrintable(QLatin1String(name) + QStringLiteral(": ") + caption->text()));
        }
    }
}

void TestAppInfo::archiveFilenameShowsItsSixteenCharacters()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    tab()->pages()->setCurrentWidget(tab()->generalPage());
    auto *filename = control<QLineEdit>("filename");
    QCOMPARE(filename->maxLength(), 16);
    // Where the cursor is drawn, after the field has scrolled to keep it in view.
    const auto cursorX = [filename] {
        // The repaint brings the field's scroll offset up to date before the cursor rectangle is
        // read.
        filename->repaint();
        return filename->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    };
    filename->clear();
    const int start = cursorX();
    // 'W' is the widest letter; a seventeenth is not taken.
    const QString widest(16, u'W');
    QTest::keyClicks(filename, widest + QLatin1Char('W'));
    QCOMPARE(filename->text(), widest);
    QCOMPARE(filename->cursorPosition(), 16);
    const int end = cursorX();
    // Unscrolled, the cursor stands the text's width after the start.
    QCOMPARE(end - start, QFontMetrics(filename->font()).horizontalAdvance(widest));
    QVERIFY(end < filename->width());
}

void TestAppInfo::locationRowsLineUpWithTheAttachments()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    tab()->pages()->setCurrentWidget(tab()->locationsPage());
    QApplication::processEvents();
    // The four address rows on the left and the four attachment rows of the
    // group beside them share their lines.
    const char *const rows[][2] = {{"screenshot", "IcoFileEdit"},
                                   {"URLGifEdit", "GifFileEdit"},
                                   {"URLIcoEdit", "ScreenShotEdit"},
                                   {"localpath", "OtherFileEdit"}};
    QWidget *page = tab()->locationsPage();
    // Rows are compared by the vertical middle of each field, mapped to the page, and may differ
    // by at most one pixel.
    const auto middle = [page](QWidget *w) { return w->mapTo(page, w->rect().center()).y(); };
    for (const auto &[left, right] : rows) {
        const int l = middle(control<QLineEdit>(left));
        const int r = middle(control<QLineEdit>(right));
        QVERIFY2(qAbs(l - r) <= 1, qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                                                  .arg(QLatin1String(left))
                                                  .arg(l)
                                                  .arg(QLatin1String(right))
                                                  .arg(r)));
    }
}

void TestAppInfo::pagesFitTheWindow()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // When the variable names a folder, a picture of each page is saved there as appinfo-1.png to
    // appinfo-4.png before the checks run.
    const QString shots = qEnvironmentVariable("SENDORA_SCREENSHOT_DIR");
    QTabWidget *pages = tab()->pages();
    QCOMPARE(pages->count(), 4);
    const QStringList captions{QStringLiteral("General"), QStringLiteral("Locations"),
                               QStringLiteral("Description"), QStringLiteral("Company Information")};
    if (!shots.isEmpty()) {
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
            m_window->grab().save(QDir(shots).filePath(QStringLiteral("appinfo-%1.png").arg(i + 1)));
        }
    }
    for (int i = 0; i < pages->count(); ++i) {
        QCOMPARE(pages->tabText(i), captions.at(i));
        pages->setCurrentIndex(i);
        QWidget *page = pages->widget(i);
        QApplication::processEvents();
        const QRect area = page->rect();
        for (QWidget *w : page->findChildren<QWidget *>()) {
            // Skipped: hidden widgets, widgets whose parent is not a widget, and the inner parts
            // of combo boxes, which are laid out by the box itself.
            if (!w->isVisible() || !qobject_cast<QWidget *>(w->parent()) ||
                w->parent()->inherits("QComboBox"))
                continue;
            const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
            const QString what = captions.at(i) + QLatin1Char('/') +
                                 QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                                 w->objectName() + QLatin1Char(' ') +
                                 (qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text() : QString());
            QVERIFY2(area.contains(r), qPrintable(what + QStringLiteral(" lies outside its page")));
            // Line edits, combo boxes and buttons may be wider than their hint but not lower;
            // labels that do not wrap may be neither narrower nor lower than their hint.
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                qobject_cast<QPushButton *>(w))
                QVERIFY2(w->height() >= w->minimumSizeHint().height(),
                         qPrintable(what + QStringLiteral(" is squeezed")));
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
                QVERIFY2(label->width() >= label->minimumSizeHint().width(),
                         qPrintable(what + QStringLiteral(" is cut")));
                QVERIFY2(label->height() >= label->minimumSizeHint().height(),
                         qPrintable(what + QStringLiteral(" is cut at the bottom")));
            }
        }
    }
    // The buttons of every page are there, the account lookup's too.
    QCOMPARE(control<QPushButton>("SaveAppBtn")->text(), QStringLiteral("Save Application"));
    // These buttons may sit on pages not checked above, so only their presence is checked, by
    // name.
    for (const char *name : {"SaveAppBtn2", "SaveAppBtn3", "SaveAppBtn4", "NewAppBtn3", "DeleteAppBtn2",
                             "SaveCompanyBtn", "BHSIDBtn"})
        QVERIFY2(tab()->findChild<QPushButton *>(QString::fromLatin1(name)), name);
    QVERIFY(control<QPushButton>("BHSIDBtn")->isEnabled());
}

// Makes main for this test class; the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
