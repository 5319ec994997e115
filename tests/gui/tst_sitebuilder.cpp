/*
 * Checks the Site Builder tab of the main window. init writes a small tree of companies, an
 * application, engines, scripts and a category file, starts the window, routes the engine
 * library's questions to WindowQuestions and opens the Site Builder page. Tests act through named
 * child controls, the site selector and the engine library. They then check the in-memory engine
 * and its EngineSaved flag, the files under the data root, and the questions DialogScript
 * recorded. Modal dialogs are handled by onNextModal callbacks installed before the click that
 * opens them, while message boxes and name entries take answers queued in DialogScript beforehand.
 */
#include "MainWindowHarness.h"
#include "ModalDriver.h"
#include "SignalWait.h"
#include "TestMailServer.h"
#include "submission/SubmissionSession.h"

#include "engines/DefaultScriptDialog.h"
#include "engines/EngineCheckDialog.h"
#include "engines/FieldTranslationsDialog.h"
#include "engines/MassChangeDialog.h"
#include "engines/ScriptCheckDialog.h"
#include "engines/SiteBuilderTab.h"
#include "engines/VariableListWindow.h"
#include "services/ContributeDialog.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "shell/WindowQuestions.h"
#include "store/AppInfoTab.h"
#include "submission/SitesTab.h"

#include "engines/EngineLibrary.h"
#include "platform/IniFile.h"
#include "shell/AppContext.h"
#include "store/ApplicationStore.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using Question = DialogScript::Question;
using Dialogs::Answer;

/// The Site Builder tab inside the main window on a small data tree: the
/// company Acme with the application Tool 2.1, and the engines Alpha (no
/// scripts), Beta (HTTP with a primary category, a script and a zip upload)
/// and Gamma (user's, e-mail).
class TestSiteBuilder : public QObject, private MainWindowHarness
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstVisitSelectsTheFirstSiteAndControlsHoldTheEngine();
    void enablingRulesFollowTheirCheckBoxes();
    void zipRulesKeepTheAddedTextBesideAnUnzippedUpload_data();
    void zipRulesKeepTheAddedTextBesideAnUnzippedUpload();
    void newSaveAndDeleteRebuildTheSiteListAtOnce();
    void lastSiteDeletedLeavesAnEmptyDisabledEditor();
    void switchingSitesAsksBeforeDroppingUnsavedEdits_data();
    void switchingSitesAsksBeforeDroppingUnsavedEdits();
    void enterIsIgnoredOnlyInTheHttpScripts();
    void variableListSitsOnExactlyTheThirteenTemplateFields();
    void variableListInsertsIntoTheLastFocusedEditAnywhere();
    void testScriptShowsTheExpansionOrTheError();
    void fieldTranslationsStartFromDefaultsWithoutWindowsWordings();
    void defaultScriptsFillTheEditorAndAreEditedFromTheMenu();
    void engineCheckerListsMendsAndMassChanges();
    void mendedScriptOfAnUnsavedSiteIsNotOverwrittenUnasked();
    void checkerReportsFileErrorsAndStaysUsable();
    void checkerAsksBeforeSavingOverAScriptItDoesNotHold();
    void saveSiteOffersTheSlashARemotePathLacks_data();
    void saveSiteOffersTheSlashARemotePathLacks();
    void contributionIsRequestedFromButtonAndMenu();
    void contributionSavesTheEngineFirstAndMailsItWithoutThePassword();

private:
    SiteBuilderTab *tab() const { return m_window->siteBuilderTab(); }
    EngineLibrary &engines() const { return *m_global->engineLibrary(); }
    // Looks a control up by object name anywhere below the tab; callers use the pointer at once.
    template <class T> T *control(const char *name) const
    {
        T *widget = tab()->findChild<T *>(QString::fromLatin1(name));
        // qFatal ends the whole run, so a renamed control stops every test instead of crashing on
        // a null pointer.
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    void chooseSite(const QString &name);
    QStringList siteListRows() const;
    bool exists(const char *relative) const
    {
        return QFileInfo::exists(m_root->file(QString::fromLatin1(relative)));
    }
};

void TestSiteBuilder::init()
{
    m_root = std::make_unique<TempDataRoot>();
    m_root->writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    m_root->writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    m_root->writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    m_root->writeBytes(QStringLiteral("data/Tool.dat"),
                       "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nVERSION=2.1\r\nSTATUS=Shareware\r\n");
    // Beta is written before Alpha, yet the selector and the site list show Alpha, Beta, Gamma,
    // with Gamma coming from the user's own list.
    m_root->writeBytes(QStringLiteral("sites/Sites.dat"), "Beta\r\nAlpha\r\n");
    m_root->writeBytes(QStringLiteral("sites/User_Sites.dat"), "Gamma\r\n");
    m_root->writeBytes(QStringLiteral("sites/Alpha.ini"), "[SETTINGS]\r\n");
    // The first test reads HTTP_POST_TYPE=2 as GET, BYTE_FORMAT=3 as megabytes and SITE_SYSTEM=2
    // as 16-bit only, through the radio buttons they check.
    m_root->writeBytes(QStringLiteral("sites/Beta.ini"),
                       "[SETTINGS]\r\nSITES_WEB_URL=http://beta.example/\r\nUSE_CAT1=1\r\nUSE_HTTP_POST=1\r\n"
                       "HTTP_POST_TYPE=2\r\nUSE_FTP_UPLOAD=1\r\nUSE_ZIP_FILE=1\r\nADDED_TEXT_BOTH=1\r\n"
                       "BYTE_FORMAT=3\r\nSITE_SYSTEM=2\r\n");
    // Each line yields the text before the quote-bracket as the value; the first, 10, is what
    // %SITECAT1% expands to in the script check test.
    m_root->writeBytes(QStringLiteral("cat/Beta Cat1.cat"), "10\">Games\r\n11\">Utilities\r\n");
    // Script files are named "<site> <kind>.scp"; this one fills the new-submission editor when
    // Beta is chosen.
    m_root->writeBytes(QStringLiteral("sites/Beta HTTP_NEW.scp"), "name=%APPNAME%\r\nv=%APPVERSION%\r\n");
    m_root->writeBytes(QStringLiteral("sites/Gamma.ini"),
                       "[SETTINGS]\r\nUSE_EMAIL=1\r\nEMAIL_TONAME=g@x\r\n");

    createMainWindow();
    QVERIFY(m_global->StartUp());
    engines().setQuestions(&WindowQuestions::instance());
    m_global->applications().LoadApplication(QStringLiteral("Tool"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // DialogScript starts before the Site Builder page is entered, so the first visit, which loads
    // Alpha, already runs under it.
    DialogScript::begin();
    clickTab(m_window->siteBuilderPage());
}

void TestSiteBuilder::cleanup()
{
    const QString left = closeMainWindow();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

// QVERIFY inside this void helper only returns from the helper, so with an unknown name the
// selection stays unchanged and the calling test goes on.
void TestSiteBuilder::chooseSite(const QString &name)
{
    QComboBox *combo = tab()->EB_SiteNameCombo();
    const int index = combo->findText(name);
    QVERIFY(index >= 0);
    // As the user's choice arrives: the selector's activation.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Site names in the session's site list order, which the tests expect to be sorted whatever order
// Sites.dat uses.
QStringList TestSiteBuilder::siteListRows() const
{
    QStringList rows;
    for (const SiteListEntry &entry : m_global->session().siteList.entries())
        rows.append(entry.Site);
    return rows;
}

void TestSiteBuilder::firstVisitSelectsTheFirstSiteAndControlsHoldTheEngine()
{
    QComboBox *combo = tab()->EB_SiteNameCombo();
    // Three entries: the two listed sites plus the user's Gamma.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->currentText(), QStringLiteral("Alpha"));
    QCOMPARE(engines().engine().Name, QStringLiteral("Alpha"));
    QVERIFY(engines().EngineSaved());
    // The Contribute button stays hidden for a site that was already listed.
    QVERIFY(!tab()->ContributeBtn()->isVisible());

    chooseSite(QStringLiteral("Beta"));
    QCOMPARE(control<QLineEdit>("EB_SitesWebUrlEdit")->text(), QStringLiteral("http://beta.example/"));
    QVERIFY(control<QCheckBox>("EB_UseCatagory1")->isChecked());
    QCOMPARE(control<QPlainTextEdit>("EB_CatagoriesMemo1")->toPlainText(),
             QStringLiteral("10\">Games\n11\">Utilities"));
    QVERIFY(control<QRadioButton>("EB_PostType_GET")->isChecked());
    QVERIFY(control<QRadioButton>("EB_AddedTextBoth")->isChecked());
    QVERIFY(control<QRadioButton>("EB_MBytesRadio")->isChecked());
    QVERIFY(control<QRadioButton>("EB_16BitOnly")->isChecked());
    QCOMPARE(control<QPlainTextEdit>("EB_NewSubmissionMemo")->toPlainText(),
             QStringLiteral("name=%APPNAME%\nv=%APPVERSION%"));
    QVERIFY2(engines().EngineSaved(), "loading the controls is no change");

    // Each control writes its field at once; every change marks the engine unsaved.
    QTest::keyClicks(control<QLineEdit>("EB_FTPServerEdit"), QStringLiteral("ftp.beta"));
    QCOMPARE(engines().engine().FTP_SERVER, QStringLiteral("ftp.beta"));
    QVERIFY(!engines().EngineSaved());
    // The trailing newline adds no empty category: two lines give exactly two entries.
    control<QPlainTextEdit>("EB_CatagoriesMemo2")->setPlainText(QStringLiteral("a\nb\n"));
    QCOMPARE(engines().engine().Categories2, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The editor's newline is stored as CRLF in the engine field.
    control<QPlainTextEdit>("EB_FileScriptMemo")->setPlainText(QStringLiteral("one\ntwo"));
    QCOMPARE(engines().engine().FTP_NEW, QStringLiteral("one\r\ntwo"));
    control<QRadioButton>("EB_TypeFreeRadio")->click();
    QCOMPARE(engines().engine().SITE_TYPE, int(SiteEngine::FreewareOnly));
    control<QRadioButton>("EB_KBytesRadio")->click();
    QCOMPARE(engines().engine().BYTE_FORMAT, int(SiteEngine::Kilobytes));
    control<QCheckBox>("EB_Use8x3FileName")->click();
    QVERIFY(engines().engine().USE_8X3_FILENAME);
}

void TestSiteBuilder::enablingRulesFollowTheirCheckBoxes()
{
    chooseSite(QStringLiteral("Alpha"));
    struct Rule
    {
        const char *box;
        QStringList controls;
    };
    const Rule rules[] = {
        {"EB_UseCatagory1", {QStringLiteral("EB_CatagoriesMemo1")}},
        {"EB_UseCatagory2", {QStringLiteral("EB_CatagoriesMemo2")}},
        {"EB_UseHTTPPostChk",
         {QStringLiteral("EB_NewSubmissionMemo"), QStringLiteral("EB_UpdateSubmissionMemo")}},
        {"EB_UseFTPUploadChk",
         {QStringLiteral("EB_UseZipFileChk"), QStringLiteral("EB_Use8x3FileName"),
          QStringLiteral("EB_FTPServerEdit"), QStringLiteral("EB_LoginNameEdit"),
          QStringLiteral("EB_RemotePathEdit"), QStringLiteral("EB_LoginPasswordEdit"),
          QStringLiteral("EB_AddFileToUploadChk"), QStringLiteral("EB_IncludeInZipChk"),
          QStringLiteral("EB_AddedTextBoth"), QStringLiteral("EB_FileName"),
          QStringLiteral("EB_FileScriptMemo")}},
        {"EB_UseEmail",
         {QStringLiteral("EB_EmailToEdit"), QStringLiteral("EB_EmailToEdit_Update"),
          QStringLiteral("EB_EmailSubjectEdit"), QStringLiteral("EB_EmailSubjectEdit_Update"),
          QStringLiteral("EB_Email_NewSubmissionScriptMemo"),
          QStringLiteral("EB_Email_UpdateSubmissionScriptMemo"), QStringLiteral("EB_AttachAppToEmail"),
          QStringLiteral("EB_SendEmailCopy"), QStringLiteral("EB_AttachGif"), QStringLiteral("EB_AttachIco"),
          QStringLiteral("EB_AttachScreenShot"), QStringLiteral("EB_AttachOther"),
          QStringLiteral("EB_AttachScript")}},
    };
    // Never disabled: the method, the post URLs and the script buttons.
    const char *alwaysOn[] = {"EB_PostType_POST",
                              "EB_PostType_GET",
                              "EB_HTTP_NewScriptURLEdit",
                              "EB_HTTP_UpdateScriptURLEdit",
                              "EB_HTTPNew_ScriptCheck",
                              "EB_FTPScriptCheck",
                              "Eb_FTPScriptDefaultBtn",
                              "EB_EMailNew_ScriptCheck",
                              "Eb_MailUpdateScriptDefaultBtn"};
    for (const Rule &rule : rules) {
        auto *box = control<QCheckBox>(rule.box);
        // From whatever state the box starts in, the loop visits off, on and off, clicking only
        // when the state differs, so every rule is seen both ways and ends unchecked.
        for (bool checked : {false, true, false}) {
            if (box->isChecked() != checked) {
                // The flag is reset before each click so that the click alone must mark the engine
                // unsaved.
                engines().setEngineSaved(true);
                box->click();
                QVERIFY2(!engines().EngineSaved(), rule.box);
            }
            for (const QString &name : rule.controls) {
                QWidget *controlled = tab()->findChild<QWidget *>(name);
                QVERIFY2(controlled && controlled->isEnabled() == checked,
                         qPrintable(QLatin1String(rule.box) + QStringLiteral(" -> ") + name));
            }
            for (const char *name : alwaysOn)
                QVERIFY2(control<QWidget>(name)->isEnabled(), name);
        }
    }
    // Disabled controls keep their values and are saved with the engine.
    engines().engine().FTP_SERVER = QStringLiteral("kept");
    control<QPushButton>("EB_UpdateSiteBtn")->click();
    QVERIFY(m_root->readBytes(QStringLiteral("sites/Alpha.ini")).contains("FTP_SERVER=kept"));
}

void TestSiteBuilder::zipRulesKeepTheAddedTextBesideAnUnzippedUpload_data()
{
    QTest::addColumn<bool>("zipBefore");
    QTest::addColumn<QString>("choiceBefore");
    QTest::addColumn<QString>("click");
    QTest::addColumn<QString>("choiceAfter");
    // Both requires the zip: unchecking the zip moves the choice to Add to Upload.
    QTest::newRow("unchecking the zip while Both") << true << "EB_AddedTextBoth"
                                                   << "EB_UseZipFileChk"
                                                   << "EB_AddFileToUploadChk";
    // Include in Zip is refused without a zip and leaves Add to Upload chosen; the next row does
    // the same for Both.
    QTest::newRow("Include in Zip without the zip") << false << "EB_AddFileToUploadChk"
                                                    << "EB_IncludeInZipChk"
                                                    << "EB_AddFileToUploadChk";
    QTest::newRow("Both without the zip") << false << "EB_AddFileToUploadChk"
                                          << "EB_AddedTextBoth"
                                          << "EB_AddFileToUploadChk";
    QTest::newRow("Both with the zip") << true << "EB_AddFileToUploadChk"
                                       << "EB_AddedTextBoth"
                                       << "EB_AddedTextBoth";
    QTest::newRow("Get without the zip and no choice") << false << ""
                                                       << "EB_PostType_GET"
                                                       << "EB_AddFileToUploadChk";
    QTest::newRow("checking the zip keeps the choice") << false << "EB_AddFileToUploadChk"
                                                       << "EB_UseZipFileChk"
                                                       << "EB_AddFileToUploadChk";
}

void TestSiteBuilder::zipRulesKeepTheAddedTextBesideAnUnzippedUpload()
{
    QFETCH(bool, zipBefore);
    QFETCH(QString, choiceBefore);
    QFETCH(QString, click);
    QFETCH(QString, choiceAfter);

    // Maps the starting choice to ini keys. Both is ADD_FILE_TO_ZIP=0 with ADDED_TEXT_BOTH=1, Add
    // to Upload is ADD_FILE_TO_ZIP=1, and no choice writes only ADD_FILE_TO_ZIP=0.
    const QByteArray before =
        choiceBefore == QLatin1String("EB_AddedTextBoth") ? "ADD_FILE_TO_ZIP=0\r\nADDED_TEXT_BOTH=1\r\n"
        : choiceBefore == QLatin1String("EB_AddFileToUploadChk") ? "ADD_FILE_TO_ZIP=1\r\n"
                                                                 : "ADD_FILE_TO_ZIP=0\r\n";
    m_root->writeBytes(QStringLiteral("sites/Alpha.ini"),
                       "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nUSE_ZIP_FILE=" + QByteArray(zipBefore ? "1" : "0") +
                           "\r\n" + before);
    // Alpha is already current, so leaving and returning is what reloads the rewritten Alpha.ini;
    // loading must leave the engine saved.
    chooseSite(QStringLiteral("Beta"));
    chooseSite(QStringLiteral("Alpha"));
    QVERIFY(engines().EngineSaved());

    tab()->findChild<QAbstractButton *>(click)->click();
    QVERIFY(!engines().EngineSaved());
    QStringList checked;
    // Exactly one of the three radio buttons may end up checked, and it must be the expected one.
    for (const char *name : {"EB_AddFileToUploadChk", "EB_IncludeInZipChk", "EB_AddedTextBoth"}) {
        if (control<QRadioButton>(name)->isChecked())
            checked.append(QLatin1String(name));
    }
    QCOMPARE(checked, QStringList{choiceAfter});
    // The engine holds only two outcomes: Both when that radio is chosen, otherwise Add to Upload.
    const SiteEngine::AddedText expected = choiceAfter == QLatin1String("EB_AddedTextBoth")
                                               ? SiteEngine::AddedText::Both
                                               : SiteEngine::AddedText::AddToUpload;
    QCOMPARE(engines().engine().addedText(), expected);
}

void TestSiteBuilder::newSaveAndDeleteRebuildTheSiteListAtOnce()
{
    QCOMPARE(siteListRows(),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));

    // A listed name in other letter case is a duplicate: the name is asked again.
    DialogScript::answerNameEntry(true, QStringLiteral(" beta "));
    DialogScript::answerErrorDialog();
    DialogScript::answerNameEntry(true, QStringLiteral("Delta"));
    control<QPushButton>("EB_AddNewSiteBtn")->click();
    // Three questions: the first name, the duplicate error, and the second name. " beta " matches
    // Beta despite its spaces and letter case.
    QCOMPARE(DialogScript::asked().size(), 3);
    QCOMPARE(DialogScript::asked()[0].text, QStringLiteral("New Site Name:"));
    QCOMPARE(DialogScript::asked()[1].text,
             QStringLiteral("SITE NAME DUPLICATE\nThe site name you entered is already on the list!"));
    QCOMPARE(tab()->EB_SiteNameCombo()->currentText(), QStringLiteral("Delta"));
    // A new site shows the Contribute button, and its ini file is created at once.
    QVERIFY(tab()->ContributeBtn()->isVisible());
    QVERIFY(exists("sites/Delta.ini"));
    // Even with its file on disk, a new site counts as unsaved so that it is offered for saving.
    QVERIFY2(!engines().EngineSaved(), "a new site still offers its save");
    QCOMPARE(siteListRows(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                          QStringLiteral("Delta"), QStringLiteral("Gamma")}));
    // A new site starts with Add to Upload as the added-text choice.
    QVERIFY(control<QRadioButton>("EB_AddFileToUploadChk")->isChecked());

    // Cancel in the name entry changes nothing; the unsaved new site is offered first.
    DialogScript::answerMessage(Answer::No);
    // No answers the offer to save Delta, which comes before the name entry; the cancelled entry
    // then leaves Delta loaded.
    DialogScript::answerNameEntry(false);
    control<QPushButton>("EB_AddNewSiteBtn")->click();
    QCOMPARE(engines().engine().Name, QStringLiteral("Delta"));

    QTest::keyClicks(control<QLineEdit>("EB_SitesWebUrlEdit"), QStringLiteral("http://delta/"));
    control<QPushButton>("EB_UpdateSiteBtn")->click();
    // Saving writes the typed web URL into Delta.ini and clears the unsaved mark.
    QVERIFY(engines().EngineSaved());
    QVERIFY(m_root->readBytes(QStringLiteral("sites/Delta.ini")).contains("SITES_WEB_URL=http://delta/"));
    QVERIFY2(tab()->ContributeBtn()->isVisible(), "shown until the next selection");

    // Delete asks; No keeps the site.
    DialogScript::answerMessage(Answer::No);
    control<QPushButton>("EB_DeleteSiteBtn")->click();
    // No on this question keeps both the site and its file.
    QCOMPARE(DialogScript::asked().last().text, QStringLiteral("Delete This Site?"));
    QVERIFY(exists("sites/Delta.ini"));
    DialogScript::answerMessage(Answer::Yes);
    control<QPushButton>("EB_DeleteSiteBtn")->click();
    // Yes removes the ini file, the list row and the selector entry, and moves to the first
    // remaining site, Alpha, loaded as saved.
    QVERIFY(!exists("sites/Delta.ini"));
    QCOMPARE(siteListRows(),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    QCOMPARE(tab()->EB_SiteNameCombo()->count(), 3);
    QCOMPARE(tab()->EB_SiteNameCombo()->currentText(), QStringLiteral("Alpha"));
    QVERIFY(!tab()->ContributeBtn()->isVisible());
    QVERIFY(engines().EngineSaved());
}

void TestSiteBuilder::lastSiteDeletedLeavesAnEmptyDisabledEditor()
{
    // Each click deletes the current site after Yes; after each one the first remaining site is
    // shown, so three clicks empty the list.
    for (int i = 0; i < 3; ++i) {
        DialogScript::answerMessage(Answer::Yes);
        control<QPushButton>("EB_DeleteSiteBtn")->click();
    }
    // With no sites left, the engine has no name, the pages are disabled, and only Add New Site
    // stays usable.
    QCOMPARE(tab()->EB_SiteNameCombo()->count(), 0);
    QVERIFY(engines().engine().Name.isEmpty());
    QVERIFY(!tab()->pages()->isEnabled());
    QVERIFY(!control<QPushButton>("EB_UpdateSiteBtn")->isEnabled());
    QVERIFY(!control<QPushButton>("EB_DeleteSiteBtn")->isEnabled());
    QVERIFY(control<QPushButton>("EB_AddNewSiteBtn")->isEnabled());
    QVERIFY(control<QLineEdit>("EB_SitesWebUrlEdit")->text().isEmpty());
    QVERIFY(control<QPlainTextEdit>("EB_NewSubmissionMemo")->toPlainText().isEmpty());

    // Nothing is written for a name no longer listed.
    tab()->EB_UpdateSiteBtnClick();
    // Only the two list files remain in sites: every ini was deleted and the update click wrote
    // none.
    const QStringList left = QDir(m_root->file(QStringLiteral("sites"))).entryList(QDir::Files);
    QCOMPARE(left, (QStringList{QStringLiteral("Sites.dat"), QStringLiteral("User_Sites.dat")}));
    QVERIFY2(engines().EngineSaved(), "closing offers no save of an engine that is gone");
    // The three questions are the three delete confirmations; the update asked nothing.
    QCOMPARE(DialogScript::asked().size(), 3);
}

void TestSiteBuilder::switchingSitesAsksBeforeDroppingUnsavedEdits_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("fromSitesTab");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<bool>("savedOnDisk");
    // Yes saves Alpha and moves to Gamma; No drops the edit and moves; Cancel stays on Alpha with
    // the edit kept.
    QTest::newRow("selector, Yes") << int(Answer::Yes) << false << "Gamma" << true;
    QTest::newRow("selector, No") << int(Answer::No) << false << "Gamma" << false;
    QTest::newRow("selector, Cancel") << int(Answer::Cancel) << false << "Alpha" << false;
    // From the Sites tab, Cancel also keeps the Sites page current, as the page check below
    // requires.
    QTest::newRow("Sites tab, Yes") << int(Answer::Yes) << true << "Gamma" << true;
    QTest::newRow("Sites tab, Cancel") << int(Answer::Cancel) << true << "Alpha" << false;
}

void TestSiteBuilder::switchingSitesAsksBeforeDroppingUnsavedEdits()
{
    QFETCH(int, answer);
    QFETCH(bool, fromSitesTab);
    QFETCH(QString, shownAfter);
    QFETCH(bool, savedOnDisk);

    // Only the translations changed: that is an edit too.
    onNextModal<FieldTranslationsDialog>([](FieldTranslationsDialog *dialog) {
        // Field 1 is the one saved as MUF_Windows95, as the file check after switching shows.
        dialog->field(1)->setText(QStringLiteral("Win95"));
        dialog->OkBtn()->click();
    });
    control<QPushButton>("EB_MatchUpFields")->click();
    QVERIFY(!engines().EngineSaved());

    // The question comes during the switch, so its answer must be queued first.
    DialogScript::answerMessage(Answer(answer));
    if (fromSitesTab) {
        clickTab(m_window->sitesPage());
        // Row 2 of the sorted list Alpha, Beta, Gamma is Gamma.
        m_window->sitesTab()->selectRow(2);
        m_window->sitesTab()->SG_PopUp_GoToSiteBuilderClick();
    } else {
        chooseSite(QStringLiteral("Gamma"));
    }
    QCOMPARE(DialogScript::asked().last().text,
             QStringLiteral("Would you like to save Added/Changed Engine Info?"));
    QCOMPARE(DialogScript::asked().last().buttons, Dialogs::Buttons::YesNoCancel);
    QCOMPARE(engines().engine().Name, shownAfter);
    QCOMPARE(tab()->EB_SiteNameCombo()->currentText(), shownAfter);
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Alpha.ini")).contains("MUF_Windows95=Win95"),
             savedOnDisk);
    // Only Cancel from the Sites tab leaves the Sites page current; every other case ends on the
    // Site Builder page.
    QCOMPARE(m_window->PageControl1()->currentWidget(), fromSitesTab && answer == int(Answer::Cancel)
                                                            ? m_window->sitesPage()
                                                            : m_window->siteBuilderPage());
    // The engine is saved again only after leaving Alpha: Yes wrote it, No discarded it. Cancel
    // keeps Alpha unsaved.
    QCOMPARE(engines().EngineSaved(), shownAfter != QLatin1String("Alpha"));
}

void TestSiteBuilder::enterIsIgnoredOnlyInTheHttpScripts()
{
    chooseSite(QStringLiteral("Beta"));
    // The e-mail editors stay disabled until this box is checked; Beta's FTP upload already
    // enables the file script editor.
    control<QCheckBox>("EB_UseEmail")->click();
    for (const char *name : {"EB_NewSubmissionMemo", "EB_UpdateSubmissionMemo", "EB_FileScriptMemo",
                             "EB_Email_NewSubmissionScriptMemo", "EB_Email_UpdateSubmissionScriptMemo"}) {
        auto *editor = control<QPlainTextEdit>(name);
        // The HTTP editors are the two whose names contain Submission without Email.
        const bool http = QByteArray(name).contains("Submission") && !QByteArray(name).contains("Email");
        editor->setPlainText(QStringLiteral("x"));
        editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Enter);
        // Return and Enter each add a line in the other editors, giving 3 blocks, but none in the
        // HTTP ones.
        QCOMPARE(editor->blockCount(), http ? 1 : 3);
    }
}

void TestSiteBuilder::variableListSitsOnExactlyTheThirteenTemplateFields()
{
    QStringList names;
    // Names are sorted on both sides, so the comparison ignores the order in which the tab reports
    // its fields.
    for (QWidget *field : tab()->variableFields())
        names.append(field->objectName());
    names.sort();
    QStringList expected{QStringLiteral("EB_NewSubmissionMemo"),
                         QStringLiteral("EB_UpdateSubmissionMemo"),
                         QStringLiteral("EB_HTTP_NewScriptURLEdit"),
                         QStringLiteral("EB_HTTP_UpdateScriptURLEdit"),
                         QStringLiteral("EB_RemotePathEdit"),
                         QStringLiteral("EB_LoginNameEdit"),
                         QStringLiteral("EB_LoginPasswordEdit"),
                         QStringLiteral("EB_FileName"),
                         QStringLiteral("EB_FileScriptMemo"),
                         QStringLiteral("EB_EmailSubjectEdit"),
                         QStringLiteral("EB_EmailSubjectEdit_Update"),
                         QStringLiteral("EB_Email_NewSubmissionScriptMemo"),
                         QStringLiteral("EB_Email_UpdateSubmissionScriptMemo")};
    expected.sort();
    QCOMPARE(names, expected);
    // Apart from the byte format group, no widget of the tab may use a custom context menu unless
    // it is one of the thirteen fields.
    for (QWidget *field : tab()->findChildren<QWidget *>()) {
        if (field->contextMenuPolicy() == Qt::CustomContextMenu && field != tab()->byteFormatGroup())
            QVERIFY2(expected.contains(field->objectName()), qPrintable(field->objectName()));
    }

    // The menu's first entry opens the one Variable List; the field's usual
    // editing entries follow, acting on that field.
    chooseSite(QStringLiteral("Beta"));
    // Beta's non-empty script is the text that the select, cut and paste round trip must restore.
    auto *memo = control<QPlainTextEdit>("EB_NewSubmissionMemo");
    const QString script = memo->toPlainText();
    QVERIFY(!script.isEmpty());
    QMenu *menu = tab()->findChild<QMenu *>(QStringLiteral("VariablePopup"));
    // Reduces each non-separator entry to its label, dropping the shortcut after a tab and the
    // mnemonic ampersands.
    const auto entries = [menu] {
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts.append(action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')));
        }
        return texts;
    };
    // Finds an entry by the same reduced label, or returns null so the caller's check names the
    // missing entry.
    const auto entry = [menu](const QString &text) -> QAction * {
        for (QAction *action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&')) == text)
                return action;
        }
        return nullptr;
    };
    for (const char *name : {"EB_NewSubmissionMemo", "EB_RemotePathEdit"}) {
        QWidget *field = tab()->findChild<QWidget *>(QLatin1String(name));
        // The request signal alone must pop up the shared menu, with Variable List first and the
        // usual editing entries present.
        emit field->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(menu->isVisible());
        QCOMPARE(entries().first(), QStringLiteral("Variable List"));
        for (const char *usual : {"Undo", "Cut", "Copy", "Paste", "Select All"})
            QVERIFY2(entries().contains(QLatin1String(usual)), usual);
        menu->hide();
    }
    // Each use asks for the menu afresh, as the user does: its entries
    // follow the field's state (Cut needs a selection, Paste a clipboard).
    const auto use = [&](const QString &text) {
        // The menu is requested again before every use because its entries' enabled states follow
        // the field.
        emit memo->customContextMenuRequested(QPoint(5, 5));
        QAction *action = entry(text);
        QVERIFY2(action && action->isEnabled(), qPrintable(text));
        action->trigger();
        menu->hide();
    };
    // Select All must cover the whole script, so that Cut empties it and Paste restores it
    // unchanged.
    use(QStringLiteral("Select All"));
    QCOMPARE(memo->textCursor().selectedText().size(), script.size());
    use(QStringLiteral("Cut"));
    QVERIFY(memo->toPlainText().isEmpty());
    use(QStringLiteral("Paste"));
    QCOMPARE(memo->toPlainText(), script);
    // The Variable List window is neither modal nor in the window stack, and stays on top.
    use(QStringLiteral("Variable List"));
    VariableListWindow *vars = tab()->varsFrm();
    QVERIFY(vars && vars->isVisible());
    QCOMPARE(vars->windowTitle(), QStringLiteral("SiteBuilder Variables"));
    QVERIFY(!vars->isModal());
    QVERIFY(vars->windowFlags() & Qt::WindowStaysOnTopHint);
    // Opening it again from the Script menu returns the same window instead of a second one.
    tab()->Mnu_ScriptClick();
    QCOMPARE(tab()->varsFrm(), vars);
    QTreeWidget *list = vars->VarList();
    // Sixty-one variables; the Mass Change target combo later holds the same count.
    QCOMPARE(list->topLevelItemCount(), 61);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("%COMPNAME%"));
    QCOMPARE(list->topLevelItem(35)->text(0), QStringLiteral("%APP32DL1%"));
    QCOMPARE(list->topLevelItem(35)->text(1), QStringLiteral("32 Bit Application Download URL #1"));
    // The description keeps its trailing space.
    QCOMPARE(list->topLevelItem(28)->text(1), QStringLiteral("Application Distribution Status "));
    QCOMPARE(list->topLevelItem(60)->text(0), QStringLiteral("%FBBSDESC%"));
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    // Fixed widths of 125 and 200 for the two columns.
    QCOMPARE(list->columnWidth(0), 125);
    QCOMPARE(list->columnWidth(1), 200);
    vars->CloseBtn()->click();
    QVERIFY(!vars->isVisible());
}

void TestSiteBuilder::variableListInsertsIntoTheLastFocusedEditAnywhere()
{
    tab()->Mnu_ScriptClick();
    VariableListWindow *vars = tab()->varsFrm();
    QTreeWidget *list = vars->VarList();
    list->setCurrentItem(list->topLevelItem(13)); // %APPNAME%

    // An edit of the App Info tab, its selection replaced.
    clickTab(m_window->appInfoPage());
    // The window inserts into the last focused editing control of any tab, here the App Info
    // version edit.
    auto *version = m_window->appInfoTab()->findChild<QLineEdit *>(QStringLiteral("version"));
    QVERIFY(version);
    version->setText(QStringLiteral("v 2.1 final"));
    version->setFocus();
    // Selects "2.1", three characters from position 2, so the insertion gives "v %APPNAME% final".
    version->setSelection(2, 3);
    // Returns true when something was inserted.
    QVERIFY(vars->UseSelectedClick());
    QCOMPARE(version->text(), QStringLiteral("v %APPNAME% final"));

    // A script editor at its caret, by Enter in the list.
    clickTab(m_window->siteBuilderPage());
    chooseSite(QStringLiteral("Beta"));
    auto *memo = control<QPlainTextEdit>("EB_NewSubmissionMemo");
    memo->setFocus();
    QTextCursor cursor = memo->textCursor();
    // Position 5 is just after "name=", so %APPVERSION% lands before the existing %APPNAME%.
    cursor.setPosition(5);
    memo->setTextCursor(cursor);
    list->setCurrentItem(list->topLevelItem(16)); // %APPVERSION%
    // Return in the list inserts as Use Selected does, and the engine field and its unsaved mark
    // follow the editor.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(engines().engine().HTTP_NEW, QStringLiteral("name=%APPVERSION%%APPNAME%\r\nv=%APPVERSION%"));
    QVERIFY(!engines().EngineSaved());

    // A button had the focus last: nothing is inserted.
    control<QPushButton>("EB_UpdateSiteBtn")->setFocus();
    // With a button focused last there is no edit to insert into, and the call returns false.
    QVERIFY(!vars->UseSelectedClick());
}

void TestSiteBuilder::testScriptShowsTheExpansionOrTheError()
{
    chooseSite(QStringLiteral("Beta"));
    struct Case
    {
        QString script;
        QString shown;
    };
    // A misspelled variable is shown without its percent signs, a lone percent sign gives empty
    // brackets, and %SITECAT2% reports [%UNKNOWN%].
    const Case cases[] = {
        {QStringLiteral("Version %APPVERSION%\ncat %SITECAT1%"), QStringLiteral("Version 2.1\ncat 10")},
        {QStringLiteral("%APPVERSON%"), QStringLiteral("Script Error! -> [APPVERSON]")},
        {QStringLiteral("50% off"), QStringLiteral("Script Error! -> []")},
        {QStringLiteral("%SITECAT2%"), QStringLiteral("Script Error! -> [%UNKNOWN%]")},
    };
    for (const Case &c : cases) {
        // Unsaved text counts: the editor is what is checked.
        control<QPlainTextEdit>("EB_UpdateSubmissionMemo")->setPlainText(c.script);
        // Filled by the dialog callback; timedOut must stay false, showing that the dialog opened
        // during the click.
        QString shown, title;
        bool timedOut = false;
        onNextModal<ScriptCheckDialog>(
            [&](ScriptCheckDialog *dialog) {
                title = dialog->windowTitle();
                shown = dialog->ResultMemo()->toPlainText();
                dialog->OkBtn()->click();
            },
            &timedOut);
        control<QPushButton>("EB_HTTPUpdate_ScriptCheck")->click();
        QVERIFY(!timedOut);
        QCOMPARE(title, QStringLiteral("Script Check"));
        QCOMPARE(shown, c.shown);
    }
}

void TestSiteBuilder::fieldTranslationsStartFromDefaultsWithoutWindowsWordings()
{
    // With no Windows 95 wording the dialog starts from the defaults, so field 12 shows the
    // default "Shareware" instead of the "SW" set here.
    m_global->fieldTranslations().MUF_Windows95.clear();
    m_global->fieldTranslations().MUF_Shareware = QStringLiteral("SW");
    engines().setEngineSaved(true);
    QString shownShareware;
    onNextModal<FieldTranslationsDialog>([&](FieldTranslationsDialog *dialog) {
        shownShareware = dialog->field(12)->text();
        dialog->close(); // the title bar's close copies the fields as well
    });
    control<QPushButton>("EB_MatchUpFields")->click();
    QCOMPARE(shownShareware, QStringLiteral("Shareware"));
    // Closing copied the shown defaults back, leaving translations equal to a default-constructed
    // FieldTranslations, and the engine unsaved.
    QCOMPARE(m_global->fieldTranslations(), FieldTranslations{});
    QVERIFY(!engines().EngineSaved());

    // With the three Windows wordings given, the dialog shows the engine's own.
    m_global->fieldTranslations().MUF_Beta = QStringLiteral("B");
    // After the first part the Windows wordings are present again, so field 13 shows the engine's
    // own MUF_Beta.
    engines().setEngineSaved(true);
    onNextModal<FieldTranslationsDialog>([&](FieldTranslationsDialog *dialog) {
        shownShareware = dialog->field(13)->text();
        dialog->OkBtn()->click();
    });
    control<QPushButton>("EB_MatchUpFields")->click();
    // OK with no field edited leaves the engine saved.
    QCOMPARE(shownShareware, QStringLiteral("B"));
    QVERIFY2(engines().EngineSaved(), "nothing changed");
}

void TestSiteBuilder::defaultScriptsFillTheEditorAndAreEditedFromTheMenu()
{
    chooseSite(QStringLiteral("Gamma"));
    // The default e-mail script is written after Gamma is loaded, so only the default button reads
    // it.
    m_root->writeBytes(QStringLiteral("data/EMAIL_DEF_SCRIPT_NEW.SCP"), "Dear %SITENAME%\r\nbye\r\n");
    auto *memo = control<QPlainTextEdit>("EB_Email_NewSubmissionScriptMemo");
    memo->setPlainText(QStringLiteral("old"));

    // No to the confirmation leaves the editor's text as it is.
    DialogScript::answerMessage(Answer::No);
    control<QPushButton>("Eb_MailNewScriptDefaultBtn")->click();
    QCOMPARE(DialogScript::asked().last().text, QStringLiteral("Sure you want to do this?"));
    QCOMPARE(memo->toPlainText(), QStringLiteral("old"));
    engines().setEngineSaved(true);
    DialogScript::answerMessage(Answer::Yes);
    control<QPushButton>("Eb_MailNewScriptDefaultBtn")->click();
    // The file's trailing CRLF is dropped from the loaded script.
    QCOMPARE(engines().engine().EMAIL_NEW, QStringLiteral("Dear %SITENAME%\r\nbye"));
    QVERIFY(!engines().EngineSaved());

    // A missing default file empties the editor and reports the file.
    auto *ftp = control<QPlainTextEdit>("EB_FileScriptMemo");
    ftp->setPlainText(QStringLiteral("old"));
    DialogScript::answerMessage(Answer::Yes);
    // Two answers: Yes to the confirmation, then Ok to the report that the default FTP file cannot
    // be opened.
    DialogScript::answerMessage(Answer::Ok);
    control<QPushButton>("Eb_FTPScriptDefaultBtn")->click();
    QVERIFY(ftp->toPlainText().isEmpty());
    QCOMPARE(DialogScript::asked().last().text,
             QStringLiteral("Cannot open file ") + m_root->file(QStringLiteral("data/FTP_DEF_SCRIPT.SCP")));

    // The File menu's editor: a missing file is told and then written by Save Script.
    DialogScript::answerMessage(Answer::Ok);
    // The queued Ok answers the not-found notice shown before the editor opens.
    QString heading;
    onNextModal<DefaultScriptDialog>([&](DefaultScriptDialog *dialog) {
        heading = dialog->Heading()->text();
        dialog->ScriptMemo()->setPlainText(QStringLiteral("%APPNAME%\n%APPVERSION%"));
        dialog->SaveScriptBtn()->click();
    });
    m_window->defaultFtpScriptAction()->trigger();
    QCOMPARE(heading, QStringLiteral("Default FTP Script"));
    QCOMPARE(DialogScript::asked().last().text, QStringLiteral("Default Script File Not Found!"));
    // Save Script writes CRLF line ends and a final CRLF.
    QCOMPARE(m_root->readBytes(QStringLiteral("data/FTP_DEF_SCRIPT.SCP")),
             QByteArray("%APPNAME%\r\n%APPVERSION%\r\n"));

    // Closed without Save Script, nothing is written.
    onNextModal<DefaultScriptDialog>([&](DefaultScriptDialog *dialog) {
        heading = dialog->Heading()->text();
        QCOMPARE(dialog->ScriptMemo()->toPlainText(), QStringLiteral("Dear %SITENAME%\nbye"));
        dialog->ScriptMemo()->setPlainText(QStringLiteral("changed"));
        // Rejecting after an edit leaves the default e-mail file byte for byte as written.
        dialog->reject();
    });
    m_window->newEmailScriptAction()->trigger();
    QCOMPARE(heading, QStringLiteral("Default NEW EMAIL Script"));
    QCOMPARE(m_root->readBytes(QStringLiteral("data/EMAIL_DEF_SCRIPT_NEW.SCP")),
             QByteArray("Dear %SITENAME%\r\nbye\r\n"));
}

void TestSiteBuilder::engineCheckerListsMendsAndMassChanges()
{
    // Two misspelled variables, though only the first is expected in the checker's list.
    m_root->writeBytes(QStringLiteral("sites/Alpha EMAIL_UPDATE.scp"), "%COMPNAM% and %APPVERSON%\r\n");
    // A repeated valid variable is no error; the mass change below rewrites both copies.
    m_root->writeBytes(QStringLiteral("sites/Gamma FTP_NEW.scp"), "%COMPNAME%%COMPNAME%\r\n");
    chooseSite(QStringLiteral("Alpha")); // open and saved in the Site Builder
    const QString alphaScript = m_root->file(QStringLiteral("sites/Alpha EMAIL_UPDATE.scp"));

    bool timedOut = false;
    QStringList rowsFound, rowsAfterMassChange;
    QString loadedPath, loadedText;
    bool idleAfterCheck = false;
    onNextModal<EngineCheckDialog>(
        [&](EngineCheckDialog *checker) {
            QCOMPARE(checker->windowTitle(), QStringLiteral("Engine Checker"));
            QVERIFY(!checker->ErrorList()->isEnabled());
            // The check runs synchronously inside the click, so its rows and the loaded first
            // error are ready on return.
            checker->BeginCheckingBtn()->click();
            // Each row joins the site, the error and the script path in that order.
            rowsFound = checker->errorRows();
            loadedPath = checker->FileNameEdit()->text();
            loadedText = checker->ScriptMemo()->toPlainText();
            idleAfterCheck = checker->ExitBtn()->isEnabled() && checker->ErrorList()->isEnabled() &&
                             !checker->WaitPanel()->isVisible() && checker->WaitProgress()->value() == 15;

            // Mended and saved: the open site's editor follows.
            checker->ScriptMemo()->setPlainText(QStringLiteral("%COMPNAME% and %APPVERSION%"));
            // Saving the mended text updates Alpha's open editor, because Alpha was saved and
            // holds that script.
            checker->SaveScriptBtn()->click();

            // Escape and the title bar do not close the checker.
            checker->reject();
            // Neither Escape nor the title bar may close the checker; only Exit does.
            checker->close();
            QVERIFY(checker->isVisible());

            // Replaces %COMPNAME% with %CONTNAME% in every script file, including Gamma's and
            // Alpha's mended one.
            onNextModal<MassChangeDialog>([](MassChangeDialog *form) {
                QCOMPARE(form->windowTitle(), QStringLiteral("Mass Change In All Scripts"));
                QCOMPARE(form->FromCombo()->currentText(), QStringLiteral("%COMPNAME%"));
                QVERIFY(form->FromCombo()->isEditable());
                QVERIFY(!form->ToCombo()->isEditable());
                QCOMPARE(form->ToCombo()->count(), 61);
                form->ToCombo()->setCurrentIndex(form->ToCombo()->findText(QStringLiteral("%CONTNAME%")));
                form->ReplaceBtn()->click();
            });
            // The mass change is followed by a fresh check, which finds nothing.
            checker->MassChangeBtn()->click();
            rowsAfterMassChange = checker->errorRows();
            checker->ExitBtn()->click();
        },
        &timedOut);
    // Queued in the order asked: the mass change notice first, then the clean check's notice.
    DialogScript::answerMessage(Answer::Ok); // "Mass Change Done!"
    DialogScript::answerMessage(Answer::Ok); // "No Errors found! :)"
    // The signal opens the checker modally, and the callback above runs while it is shown.
    emit m_window->engineCheckerRequested();
    QVERIFY(!timedOut);

    // Only Alpha is listed, with its first bad variable.
    QCOMPARE(rowsFound, QStringList{QStringLiteral("Alpha\u00B1Error! -> [COMPNAM]\u00B1") + alphaScript});
    QCOMPARE(loadedPath, alphaScript);
    QCOMPARE(loadedText, QStringLiteral("%COMPNAM% and %APPVERSON%"));
    QVERIFY(idleAfterCheck);
    QVERIFY(rowsAfterMassChange.isEmpty());
    QCOMPARE(DialogScript::asked().size(), 2);
    QCOMPARE(DialogScript::asked()[0].text, QStringLiteral("Mass Change Done!"));
    QCOMPARE(DialogScript::asked()[1].text, QStringLiteral("No Errors found! :)"));
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Gamma FTP_NEW.scp")),
             QByteArray("%CONTNAME%%CONTNAME%\r\n"));
    // The open, saved site shows the mended and changed text.
    QCOMPARE(control<QPlainTextEdit>("EB_Email_UpdateSubmissionScriptMemo")->toPlainText(),
             QStringLiteral("%CONTNAME% and %APPVERSION%"));
    // The tab's editor took the file's text without marking the engine unsaved.
    QVERIFY(engines().EngineSaved());
}

void TestSiteBuilder::mendedScriptOfAnUnsavedSiteIsNotOverwrittenUnasked()
{
    chooseSite(QStringLiteral("Beta"));
    // Makes Beta unsaved before the checker runs.
    QTest::keyClicks(control<QLineEdit>("EB_FTPServerEdit"), QStringLiteral("ftp.beta"));
    const QString path = m_root->file(QStringLiteral("sites/Beta HTTP_NEW.scp"));
    onNextModal<EngineCheckDialog>([&](EngineCheckDialog *checker) {
        // Ok answers the clean check's notice.
        DialogScript::answerMessage(Answer::Ok);
        checker->BeginCheckingBtn()->click(); // nothing fails
        // Typed over a file the editor was not loaded from: asked, and Yes.
        DialogScript::answerMessage(Answer::Yes);
        // The editor was not loaded from this path, so saving asks first; Yes writes the file.
        checker->FileNameEdit()->setText(path);
        checker->ScriptMemo()->setPlainText(QStringLiteral("name=%APPNAME%"));
        checker->SaveScriptBtn()->click();
        checker->ExitBtn()->click();
    });
    emit m_window->engineCheckerRequested();
    QCOMPARE(DialogScript::asked().size(), 2);
    QVERIFY(
        DialogScript::asked()[1].text.startsWith(QStringLiteral("The editor does not hold the script of ")));
    // Beta is unsaved, so its open editor keeps its old script instead of taking the file's new
    // text.
    QCOMPARE(control<QPlainTextEdit>("EB_NewSubmissionMemo")->toPlainText(),
             QStringLiteral("name=%APPNAME%\nv=%APPVERSION%"));

    // Saving the site asks about the script file changed on disk; No keeps the file as the checker
    // saved it.
    DialogScript::answerMessage(Answer::No);
    control<QPushButton>("EB_UpdateSiteBtn")->click();
    QCOMPARE(DialogScript::asked().last().kind, Question::MessageBox);
    QVERIFY(DialogScript::asked().last().text.contains(path));
    // The script file keeps the checker's text while the ini still gets the FTP edit.
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Beta HTTP_NEW.scp")), QByteArray("name=%APPNAME%\r\n"));
    QVERIFY(m_root->readBytes(QStringLiteral("sites/Beta.ini")).contains("FTP_SERVER=ftp.beta"));
    // After that answer the editor shows the file's text.
    QCOMPARE(control<QPlainTextEdit>("EB_NewSubmissionMemo")->toPlainText(),
             QStringLiteral("name=%APPNAME%"));
}

void TestSiteBuilder::checkerReportsFileErrorsAndStaysUsable()
{
    // Reading process memory from address 0 fails although the file opens.
    const QString unreadable = m_root->file(QStringLiteral("sites/Alpha HTTP_NEW.scp"));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), unreadable));
    // Gamma has a real, readable error so that the list holds a second row to select later.
    m_root->writeBytes(QStringLiteral("sites/Gamma FTP_NEW.scp"), "%NOPE%\r\n");
    const QString gamma = m_root->file(QStringLiteral("sites/Gamma FTP_NEW.scp"));

    QStringList rows;
    bool idle = false, timedOut = false;
    QString fileBox, editor;
    onNextModal<EngineCheckDialog>(
        [&](EngineCheckDialog *checker) {
            // The same open error is reported twice, once during the scan and once when its row
            // loads.
            DialogScript::answerMessage(Answer::Ok); // the file layer's message after the scan
            DialogScript::answerMessage(Answer::Ok); // and again as the first row is loaded
            checker->BeginCheckingBtn()->click();
            rows = checker->errorRows();
            idle = checker->BeginCheckingBtn()->isEnabled() && checker->ExitBtn()->isEnabled() &&
                   checker->ErrorList()->isEnabled() && !checker->WaitPanel()->isVisible();

            // A listed file deleted meanwhile: its path stays, the editor is empty.
            QFile::remove(gamma);
            // Row 1 is Gamma, whose file was just removed.
            checker->ErrorList()->setCurrentItem(checker->ErrorList()->topLevelItem(1));
            DialogScript::answerMessage(Answer::Ok);
            checker->LoadSelectedBtn()->click();
            fileBox = checker->FileNameEdit()->text();
            editor = checker->ScriptMemo()->toPlainText();
            checker->ExitBtn()->click();
        },
        &timedOut);
    emit m_window->engineCheckerRequested();
    QVERIFY(!timedOut);

    const QString message = QStringLiteral("Cannot open file ") + unreadable;
    // The read failure becomes Alpha's listed error, with the whole message between the brackets.
    QCOMPARE(rows, (QStringList{QStringLiteral("Alpha\u00B1Error! -> [") + message +
                                    QStringLiteral("]\u00B1") + unreadable,
                                QStringLiteral("Gamma\u00B1Error! -> [NOPE]\u00B1") + gamma}));
    QVERIFY(idle);
    // Three notices: the two for Alpha and one for Gamma's removed file.
    QCOMPARE(DialogScript::asked().size(), 3);
    QCOMPARE(DialogScript::asked()[0].text, message);
    QCOMPARE(DialogScript::asked()[1].text, message);
    QCOMPARE(DialogScript::asked()[2].text, QStringLiteral("Cannot open file ") + gamma);
    QCOMPARE(fileBox, gamma);
    // A failed load keeps the path in the file box but leaves the editor empty.
    QVERIFY(editor.isEmpty());
}

void TestSiteBuilder::checkerAsksBeforeSavingOverAScriptItDoesNotHold()
{
    m_root->writeBytes(QStringLiteral("sites/Alpha EMAIL_UPDATE.scp"), "%COMPNAM%\r\n");
    m_root->writeBytes(QStringLiteral("sites/Gamma FTP_NEW.scp"), "%NOPE%\r\n");
    const QString alpha = m_root->file(QStringLiteral("sites/Alpha EMAIL_UPDATE.scp"));
    const QString gamma = m_root->file(QStringLiteral("sites/Gamma FTP_NEW.scp"));

    bool timedOut = false;
    QByteArray alphaAfterNo;
    // A sentinel, so an empty result proves the box was cleared rather than never read.
    QString boxAfterCleanCheck = QStringLiteral("<not checked>");
    onNextModal<EngineCheckDialog>(
        [&](EngineCheckDialog *checker) {
            // The first error row, Alpha's, is loaded as the check ends.
            checker->BeginCheckingBtn()->click(); // Alpha's script is loaded
            QCOMPARE(checker->FileNameEdit()->text(), alpha);

            // Emptied and saved: asked first; No keeps the file, Yes empties it.
            checker->ScriptMemo()->selectAll();
            // Deleting the selection empties the editor, which is what triggers the confirmation
            // on save.
            QTest::keyClick(checker->ScriptMemo(), Qt::Key_Delete);
            DialogScript::answerMessage(Answer::No);
            // No leaves the file's bytes unchanged.
            checker->SaveScriptBtn()->click();
            alphaAfterNo = m_root->readBytes(QStringLiteral("sites/Alpha EMAIL_UPDATE.scp"));
            DialogScript::answerMessage(Answer::Yes);
            // Yes writes the empty script, leaving at most whitespace in the file.
            checker->SaveScriptBtn()->click();

            // Gamma mended in its own editor: saved without a question.
            checker->ErrorList()->setCurrentItem(checker->ErrorList()->topLevelItem(1));
            // Loading Gamma's own row means the editor holds that file, so saving it asks nothing.
            checker->LoadSelectedBtn()->click();
            checker->ScriptMemo()->setPlainText(QStringLiteral("%APPNAME%"));
            checker->SaveScriptBtn()->click();

            // A clean check empties the editor and the file name with it:
            // Save Script then has nothing to write over.
            DialogScript::answerMessage(Answer::Ok); // "No Errors found! :)"
            // Alpha was emptied and Gamma mended, so this check finds no errors.
            checker->BeginCheckingBtn()->click();
            boxAfterCleanCheck = checker->FileNameEdit()->text();
            // With the file name cleared there is nothing to write over, and no question is asked.
            checker->SaveScriptBtn()->click();
            checker->ExitBtn()->click();
        },
        &timedOut);
    emit m_window->engineCheckerRequested();
    QVERIFY(!timedOut);

    QCOMPARE(alphaAfterNo, QByteArray("%COMPNAM%\r\n"));
    QVERIFY(m_root->readBytes(QStringLiteral("sites/Alpha EMAIL_UPDATE.scp")).trimmed().isEmpty());
    QCOMPARE(m_root->readBytes(QStringLiteral("sites/Gamma FTP_NEW.scp")), QByteArray("%APPNAME%\r\n"));
    QCOMPARE(boxAfterCleanCheck, QString());
    // Two identical confirmations for the empty Alpha script, then the clean check's notice.
    QCOMPARE(DialogScript::asked().size(), 3);
    for (const int i : {0, 1}) {
        QCOMPARE(DialogScript::asked()[i].messageKind, Dialogs::MessageKind::Confirmation);
        QCOMPARE(DialogScript::asked()[i].text,
                 QStringLiteral("The editor is empty. Save the empty script over %1? Its text will be lost.")
                     .arg(alpha));
    }
    QCOMPARE(DialogScript::asked()[2].text, QStringLiteral("No Errors found! :)"));
}

void TestSiteBuilder::saveSiteOffersTheSlashARemotePathLacks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ftp");
    QTest::addColumn<int>("answer"); // -1: no question expected
    QTest::addColumn<QString>("saved");
    // Yes appends the slash before saving.
    QTest::newRow("Yes adds it") << QStringLiteral("/incoming") << true << int(Answer::Yes)
                                 << QStringLiteral("/incoming/");
    QTest::newRow("No keeps the path")
        << QStringLiteral("/incoming") << true << int(Answer::No) << QStringLiteral("/incoming");
    QTest::newRow("Cancel saves nothing")
        << QStringLiteral("/incoming") << true << int(Answer::Cancel) << QString();
    QTest::newRow("a directory path")
        << QStringLiteral("/incoming/") << true << -1 << QStringLiteral("/incoming/");
    // An empty path asks nothing and saves REMOTE_PATH with an empty value.
    QTest::newRow("an empty path") << QString() << true << -1 << QString();
    // Without FTP upload the path is saved as typed, without a question.
    QTest::newRow("no FTP upload") << QStringLiteral("/incoming") << false << -1
                                   << QStringLiteral("/incoming");
}

void TestSiteBuilder::saveSiteOffersTheSlashARemotePathLacks()
{
    QFETCH(QString, typed);
    QFETCH(bool, ftp);
    QFETCH(int, answer);
    QFETCH(QString, saved);
    chooseSite(QStringLiteral("Alpha"));
    // Alpha starts without FTP upload, so one click turns it on.
    if (ftp)
        control<QCheckBox>("EB_UseFTPUploadChk")->click();
    control<QLineEdit>("EB_RemotePathEdit")->setText(typed);
    // An answer is queued only for rows that expect a question.
    if (answer >= 0)
        DialogScript::answerMessage(Answer(answer));
    control<QPushButton>("EB_UpdateSiteBtn")->click();

    // Exactly one question when the path lacks the slash and FTP upload is on; otherwise none.
    QCOMPARE(DialogScript::asked().size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        QCOMPARE(DialogScript::asked().first().buttons, Dialogs::Buttons::YesNoCancel);
        QVERIFY(DialogScript::asked().first().text.startsWith(
            QStringLiteral("The remote path \"/incoming\" does not end in \"/\"")));
    }
    const QString ini = QString::fromLatin1(m_root->readBytes(QStringLiteral("sites/Alpha.ini")));
    // Cancel writes nothing and keeps the engine unsaved.
    if (answer == int(Answer::Cancel)) {
        QVERIFY(!ini.contains(QStringLiteral("REMOTE_PATH=/incoming")));
        QVERIFY(!engines().EngineSaved());
        return;
    }
    // The saved value ends the line, so "/incoming" does not match inside "/incoming/".
    QVERIFY2(ini.contains(QStringLiteral("REMOTE_PATH=") + saved + QStringLiteral("\r\n")), qPrintable(ini));
    // The edit shows the saved path; for the empty path both are empty.
    QCOMPARE(control<QLineEdit>("EB_RemotePathEdit")->text(), saved.isEmpty() ? typed : saved);
    QVERIFY(engines().EngineSaved());
}

void TestSiteBuilder::contributionIsRequestedFromButtonAndMenu()
{
    QSignalSpy requested(tab(), &SiteBuilderTab::contributeRequested);
    // A new site shows the Contribute button.
    DialogScript::answerNameEntry(true, QStringLiteral("Delta"));
    control<QPushButton>("EB_AddNewSiteBtn")->click();
    QCOMPARE(tab()->ContributeBtn()->text(), QStringLiteral("Contribute!"));
    // Both open the contribution dialog; closed unsent, the button stays.
    DialogScript::answerDialog(false);
    // Two answers for the two openings below, both closed without sending.
    DialogScript::answerDialog(false);
    tab()->ContributeBtn()->click();
    // The byte format group's menu holds one entry, and it opens the same contribution request as
    // the button.
    QCOMPARE(tab()->byteFormatMenu()->actions().size(), 1);
    QCOMPARE(tab()->byteFormatMenu()->actions().first()->text(),
             QStringLiteral("Contribute Site To Delmora HQ"));
    tab()->byteFormatMenu()->actions().first()->trigger();
    // One request from the button and one from the menu.
    QCOMPARE(requested.count(), 2);
    // The name entry, the contribution question, then the contribution dialog itself.
    QCOMPARE(DialogScript::asked().size(), 3);
    QCOMPARE(DialogScript::asked()[1].text, QStringLiteral("Contribute Engine to Delmora HQ:"));
    QCOMPARE(DialogScript::asked()[2].kind, Question::Dialog);
    QVERIFY(tab()->ContributeBtn()->isVisible());
    // The contribution saved the new site first, so the next selection asks
    // nothing, and hides the button again.
    chooseSite(QStringLiteral("Alpha"));
    QVERIFY(!tab()->ContributeBtn()->isVisible());
}

void TestSiteBuilder::contributionSavesTheEngineFirstAndMailsItWithoutThePassword()
{
    TestMailServer server;
    QVERIFY2(server.started(), qPrintable(server.problem()));
    // Points the maker SMTP setting at the local mail server's port and saves the settings file
    // before the contribution reads it.
    IniFile settings(m_global->tree().settingsFile());
    const QString section = QString::fromLatin1(SettingsStore::Section);
    settings.writeString(section, QStringLiteral("MAKERSMTP"),
                         QStringLiteral("127.0.0.1:%1").arg(server.port()));
    settings.writeString(section, QStringLiteral("MAKERMAILBOX"), QStringLiteral("engines@maker.test"));
    settings.save();
    // Contact details of the company go into the mail.
    m_workspace->company.CONTACT = QStringLiteral("Ann Author");
    m_workspace->company.CEMAIL = QStringLiteral("ann@example.org");

    DialogScript::answerNameEntry(true, QStringLiteral("Delta"));
    control<QPushButton>("EB_AddNewSiteBtn")->click();
    QTest::keyClicks(control<QLineEdit>("EB_SitesWebUrlEdit"), QStringLiteral("http://delta/"));
    // FTP upload enables the password edit, so its text reaches LOGIN_PASSWORD.
    control<QCheckBox>("EB_UseFTPUploadChk")->click();
    QTest::keyClicks(control<QLineEdit>("EB_LoginPasswordEdit"), QStringLiteral("upload-pw"));
    QCOMPARE(engines().engine().LOGIN_PASSWORD, QStringLiteral("upload-pw"));
    QVERIFY(!engines().EngineSaved());

    // The mail goes out on the event loop; the dialog closes at its end.
    DialogScript::answerDialog(true, [](QDialog &dialog) {
        // Submit sends on the event loop; waitForSignal clicks and then waits until the dialog
        // finishes.
        QVERIFY(waitForSignal(dialog, &QDialog::finished,
                              [&] { static_cast<ContributeDialog &>(dialog).SubmitBtn()->click(); }));
    });
    DialogScript::answerMessage(Answer::Ok); // Submission Sent. Thank You!
    // One click saves the engine, sends the mail and reports success.
    tab()->ContributeBtn()->click();

    // The unsaved edits were saved before the mail was made of the files.
    QVERIFY(engines().EngineSaved());
    QFile saved(m_root->file(QStringLiteral("sites/Delta.ini")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray engineFile = saved.readAll();
    QVERIFY(engineFile.contains("http://delta/"));
    // The saved ini keeps the password.
    QVERIFY(engineFile.contains("upload-pw"));
    QCOMPARE(DialogScript::asked().last().text, QStringLiteral("Submission Sent. Thank You!"));
    QVERIFY(!tab()->ContributeBtn()->isVisible());

    // The raw message and its parsed form, with the ini attached as Delta.ini.
    const QByteArray mail = server.message();
    QVERIFY(mail.contains("Subject: New Site Submission for: Delta"));
    const QJsonObject parsed = server.parsed();
    QCOMPARE(parsed.value(QStringLiteral("attachments"))
                 .toArray()
                 .first()
                 .toObject()
                 .value(QStringLiteral("filename"))
                 .toString(),
             QStringLiteral("Delta.ini"));
    // The password appears nowhere in the mail.
    QVERIFY(!mail.contains("upload-pw"));
    // Also not as base64, the encoding MIME attachments commonly use.
    QVERIFY(!mail.contains(QByteArray("upload-pw").toBase64()));
}

QTEST_MAIN(TestSiteBuilder)
#include "store/DataTree.h"
#include "tst_sitebuilder.moc"
