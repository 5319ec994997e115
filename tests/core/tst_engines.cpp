/*
 * Covers EngineLibrary's handling of site files on a temporary data root: the maker and user site
 * lists, adding and deleting sites, selecting a site, reading its settings, categories and
 * scripts, and saving them back. Every test starts the application context and routes the
 * library's error dialogs into a TestQuestions recorder, whose errors list later checks read.
 * Files are written through a helper that drops the DataFiles cache, and reloadLists rereads both
 * lists as a fresh start would. The tests pin down the file formats byte for byte: CRLF line ends,
 * the key order of a new site's settings, value fallbacks, and the order in which a save writes
 * its files.
 */
#include "TempDataRoot.h"
#include "engines/EngineLibrary.h"
#include "engines/FieldTranslations.h"
#include "engines/SiteEngine.h"
#include "platform/DataFiles.h"
#include "platform/FileError.h"
#include "platform/FlagStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "TestQuestions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Turns C string literals into a QStringList, so expected lists can be written inline.
QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

/// A started program on a fresh data root, with its engine builder; error
/// dialogs are recorded instead of shown.
class EnginesTest : public ::testing::Test
{
protected:
    EnginesTest() : m_global(m_workspace, m_flags, m_root.path())
    {
        m_global.StartUp();
        m_engines = m_global.engineLibrary();
        // Errors go to m_questions instead of a dialog; tests that expect no error check its
        // errors list.
        m_engines->setQuestions(&m_questions);
    }

    void write(const QString &relative, const QByteArray &bytes)
    {
        m_root.writeBytes(relative, bytes);
        DataFiles::invalidateCache();
    }
    QByteArray read(const QString &relative) const { return m_root.readBytes(relative); }
    bool exists(const QString &relative) const { return QFileInfo::exists(m_root.file(relative)); }
    /// Reloads the lists as a new start would.
    void reloadLists()
    {
        // Drops cached directory contents before reading, so files written since start-up are
        // seen.
        DataFiles::invalidateCache();
        m_engines->LoadSiteLists();
    }

    TempDataRoot m_root;
    Workspace m_workspace;
    MemoryFlagStore m_flags;
    AppContext m_global;
    EngineLibrary *m_engines = nullptr;
    TestQuestions m_questions;
};

// The settings file of a new site, as saving writes it.
const QByteArray NewSiteSettings = "[SETTINGS]\r\n"
                                   "BYTE_FORMAT=1\r\n"
                                   "SITES_WEB_URL=\r\n"
                                   "USE_CAT1=0\r\n"
                                   "USE_CAT2=0\r\n"
                                   "SITE_TYPE=2\r\n"
                                   "SITE_SYSTEM=3\r\n"
                                   "USE_HTTP_POST=0\r\n"
                                   "HTTP_POST_TYPE=1\r\n"
                                   "HTTP_NEW_SCRIPT_URL=\r\n"
                                   "HTTP_UPDATE_SCRIPT_URL=\r\n"
                                   "MUF_Windows31=Windows 3.1\r\n"
                                   "MUF_Windows95=Windows 95\r\n"
                                   "MUF_WindowsNT=Windows NT\r\n"
                                   "MUF_Windows95NT=Windows 95 and NT\r\n"
                                   "MUF_Author=Author\r\n"
                                   "MUF_Distributor=Distributor\r\n"
                                   "MUF_Dealer=Dealer\r\n"
                                   "MUF_User=User\r\n"
                                   "MUF_FeatureLimitDemo=Feature Limit Demo\r\n"
                                   "MUF_TimeLimitDemo=Time Limit Demo\r\n"
                                   "MUF_PublicDomain=Public Domain\r\n"
                                   "MUF_Freeware=Freeware\r\n"
                                   "MUF_Shareware=Shareware\r\n"
                                   "MUF_Beta=Beta\r\n"
                                   "MUF_NoInstallFeature=No Install Feature\r\n"
                                   "MUF_InstallFeatureOnly=Install Feature Only\r\n"
                                   "MUF_UnInstallFeatureOnly=Uninstall Feature Only\r\n"
                                   "MUF_InstallUninstall=Install/Uninstall\r\n"
                                   "USE_FTP_UPLOAD=0\r\n"
                                   "USE_ZIP_FILE=0\r\n"
                                   "USE_8X3_FILENAME=0\r\n"
                                   "FTP_SERVER=\r\n"
                                   "LOGIN_NAME=\r\n"
                                   "REMOTE_PATH=\r\n"
                                   "LOGIN_PASSWORD=\r\n"
                                   "ADD_FILE_TO_ZIP=1\r\n"
                                   "INCLUDE_IN_ZIP=0\r\n"
                                   "ADDED_TEXT_BOTH=0\r\n"
                                   "FTP_FILENAME=\r\n"
                                   "USE_EMAIL=0\r\n"
                                   "EMAIL_SEND_COPY=0\r\n"
                                   "EMAIL_ATTACH_GIF=0\r\n"
                                   "EMAIL_ATTACH_ICO=0\r\n"
                                   "EMAIL_ATTACH_SCREEN=0\r\n"
                                   "EMAIL_ATTACH_OTHER=0\r\n"
                                   "EMAIL_ATTACH_SCRIPT=0\r\n"
                                   "EMAIL_ATTACH_APPLICATION=0\r\n"
                                   "EMAIL_TONAME=\r\n"
                                   "EMAIL_SUBJECT=\r\n"
                                   "EMAIL_TONAME_UPDATE=\r\n"
                                   "EMAIL_SUBJECT_UPDATE=\r\n";

} // namespace

// --- Lists

TEST_F(EnginesTest, ListsLeaveOutNamesThatCannotNameFilesAndStaySorted)
{
    // Names that are empty, are . or .., or hold a path separator, colon, control character or ±
    // are dropped. The file splits at LF as well as CRLF, so "Alpha\n" before "bad\x01name" still
    // yields Alpha.
    write(QStringLiteral("sites/Sites.dat"),
          "Zeta\r\nTucows\r\n..\\x\r\na/b\r\nc:d\r\n.\r\n..\r\n\r\nAlpha\nbad\x01name\r\nPlus\xB1Minus\r\n");
    write(QStringLiteral("sites/User_Sites.dat"), "Mid\r\nzeta\r\n");
    reloadLists();

    // The maker's list comes out sorted, whatever order the file holds.
    EXPECT_EQ(m_engines->makerSites(), list({"Alpha", "Tucows", "Zeta"}));
    EXPECT_EQ(m_engines->userSites(), list({"Mid", "zeta"}));
    // A name in both files stands twice; the maker's entry comes first.
    EXPECT_EQ(m_engines->allSites(), list({"Alpha", "Mid", "Tucows", "Zeta", "zeta"}));
    EXPECT_TRUE(m_engines->engine().Name.isEmpty()) << "reading the lists selects nothing";
}

TEST_F(EnginesTest, MissingListFilesGiveEmptyListsAndSaveWritesBothFiles)
{
    reloadLists();
    EXPECT_TRUE(m_engines->allSites().isEmpty());
    // With no site listed, saving still creates both list files, each empty.
    m_engines->SaveSiteLists();
    EXPECT_EQ(read(QStringLiteral("sites/Sites.dat")), QByteArray());
    EXPECT_EQ(read(QStringLiteral("sites/User_Sites.dat")), QByteArray());
}

TEST_F(EnginesTest, ListFilesAreFoundInAnyLetterCase)
{
    // Only a lower-case sites.dat exists, and the library still finds it.
    write(QStringLiteral("sites/sites.dat"), "Tucows\r\n");
    reloadLists();
    EXPECT_EQ(m_engines->allSites(), list({"Tucows"}));
}

TEST_F(EnginesTest, AddSiteRefusesUnusableNamesWithoutAMessage)
{
    write(QStringLiteral("sites/Sites.dat"), "Tucows\r\n");
    reloadLists();
    const QString refused[] = {
        QStringLiteral("a:b"), QStringLiteral("   "),          QString(),
        QStringLiteral("a/b"), QStringLiteral("a\\b"),         QStringLiteral(" . "),
        QStringLiteral(".."),  QStringLiteral("tab\there"),    QStringView(u"nul\0x", 5).toString(),
        QString(300, u'x'),    QStringLiteral("\u4e2d\u6587"), QStringLiteral("Plus\u00B1Minus"),
    };
    // Each name is refused with false before any dialog or write. Names are trimmed first, so " .
    // " counts as ".". The list also covers separators, a tab, an embedded NUL, a 300-character
    // name, Chinese characters and ±.
    for (const QString &name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(m_engines->AddSite(name));
    }
    EXPECT_TRUE(m_questions.errors.isEmpty());
    EXPECT_EQ(m_engines->allSites(), list({"Tucows"}));
    EXPECT_EQ(read(QStringLiteral("sites/Sites.dat")), QByteArray("Tucows\r\n")) << "nothing was saved";
}

TEST_F(EnginesTest, AddSiteShowsTheDuplicateErrorForAListedNameInAnyLetterCase)
{
    write(QStringLiteral("sites/Sites.dat"), "Tucows\r\n");
    reloadLists();
    // The duplicate check trims the name and ignores letter case, so " Tucows " and "TUCOWS" both
    // match the listed Tucows. Each attempt records the error once.
    for (const QString &name : {QStringLiteral(" Tucows "), QStringLiteral("TUCOWS")}) {
        SCOPED_TRACE(name.toStdString());
        m_questions.errors.clear();
        EXPECT_FALSE(m_engines->AddSite(name));
        EXPECT_EQ(m_questions.errors, QStringList{QStringLiteral(
                                 "SITE NAME DUPLICATE|The site name you entered is already on the list!")});
    }
    EXPECT_EQ(m_engines->allSites(), list({"Tucows"}));
}

TEST_F(EnginesTest, NewSiteIsListedSavedAndHasANewSitesSettingsFileOnly)
{
    write(QStringLiteral("sites/Sites.dat"), "Zeta\r\nAlpha\r\n");
    reloadLists();
    // The previous site's wordings must not reach the new one.
    m_global.fieldTranslations().MUF_Windows95 = QStringLiteral("Win95");
    m_engines->engine().FTP_SERVER = QStringLiteral("ftp.old.example");

    // The name is trimmed and selected, added to the user list only, and both lists are saved at
    // once.
    ASSERT_TRUE(m_engines->AddSite(QStringLiteral("  My Site  ")));
    EXPECT_EQ(m_engines->engine().Name, QStringLiteral("My Site"));
    EXPECT_EQ(m_global.fieldTranslations(), FieldTranslations{});
    EXPECT_EQ(m_engines->allSites(), list({"Alpha", "My Site", "Zeta"}));
    EXPECT_EQ(m_engines->userSites(), list({"My Site"}));
    // The maker's list is rewritten sorted as well.
    EXPECT_EQ(read(QStringLiteral("sites/Sites.dat")), QByteArray("Alpha\r\nZeta\r\n"));
    EXPECT_EQ(read(QStringLiteral("sites/User_Sites.dat")), QByteArray("My Site\r\n"));

    // ClearEngine keeps the name, so the save below writes My Site.ini with a new site's values,
    // byte for byte.
    m_engines->ClearEngine();
    EXPECT_EQ(m_engines->engine().Name, QStringLiteral("My Site"));
    m_engines->SaveSite();
    EXPECT_EQ(read(QStringLiteral("sites/My Site.ini")), NewSiteSettings);
    // Afterwards only the settings file and the two lists exist: empty categories and scripts
    // write no files.
    const QStringList others = QDir(m_root.file(QStringLiteral("sites"))).entryList(QDir::Files) +
                               QDir(m_root.file(QStringLiteral("cat"))).entryList(QDir::Files);
    EXPECT_EQ(others, list({"My Site.ini", "Sites.dat", "User_Sites.dat"}));
}

TEST_F(EnginesTest, DeleteSiteRemovesItsFilesAndEveryEntryThenSelectsTheFirstSite)
{
    write(QStringLiteral("sites/Sites.dat"), "Beta\r\nTucows\r\n");
    write(QStringLiteral("sites/User_Sites.dat"), "Tucows\r\n");
    write(QStringLiteral("sites/Beta.ini"), "[SETTINGS]\r\nFTP_SERVER=ftp.beta.example\r\n");
    const QString files[] = {QStringLiteral("sites/Tucows.ini"),
                             QStringLiteral("cat/Tucows Cat1.cat"),
                             QStringLiteral("cat/Tucows Cat2.cat"),
                             QStringLiteral("sites/Tucows HTTP_NEW.scp"),
                             QStringLiteral("sites/Tucows HTTP_UPDATE.scp"),
                             QStringLiteral("sites/Tucows FTP_NEW.scp"),
                             QStringLiteral("sites/Tucows EMAIL_NEW.scp"),
                             QStringLiteral("sites/tucows email_update.SCP")};
    // The site's files include one script in another letter case, which deletion also has to find.
    for (const QString &f : files)
        write(f, "x\r\n");
    reloadLists();
    m_engines->SelectSite(QStringLiteral("Tucows"));

    // Deleting removes every file of the site and both list entries, saves both lists, and selects
    // the first remaining site, reading its settings.
    m_engines->DeleteSite();
    for (const QString &f : files)
        EXPECT_FALSE(exists(f)) << f.toStdString();
    EXPECT_EQ(m_engines->allSites(), list({"Beta"}));
    EXPECT_TRUE(m_engines->userSites().isEmpty());
    EXPECT_EQ(read(QStringLiteral("sites/Sites.dat")), QByteArray("Beta\r\n"));
    EXPECT_EQ(read(QStringLiteral("sites/User_Sites.dat")), QByteArray());
    EXPECT_EQ(m_engines->engine().Name, QStringLiteral("Beta"));
    EXPECT_EQ(m_engines->engine().FTP_SERVER, QStringLiteral("ftp.beta.example"));

    // Deleting the last site leaves no name that a save would bring back.
    m_engines->DeleteSite();
    EXPECT_TRUE(m_engines->allSites().isEmpty());
    EXPECT_TRUE(m_engines->engine().Name.isEmpty());
    // With no name selected, saving writes nothing: neither Beta.ini again nor a nameless .ini.
    m_engines->SaveSite();
    EXPECT_FALSE(exists(QStringLiteral("sites/Beta.ini")));
    EXPECT_FALSE(exists(QStringLiteral("sites/.ini")));
}

// --- Selecting and reading

TEST_F(EnginesTest, SelectSiteReadsEveryFileWhateverTheLetterCase)
{
    // Section names, key names and file names here use other letter cases than the code asks for.
    // Hex values such as 0x1 parse, and values are trimmed of spaces.
    write(QStringLiteral("sites/simtel.ini"), "[settings]\r\n"
                                              "byte_format=2\r\n"
                                              "USE_CAT1=1\r\n"
                                              "SITE_SYSTEM=0x1\r\n"
                                              "FTP_SERVER = ftp.simtel.example \r\n"
                                              "LOGIN_PASSWORD=%CONTEMAIL%\r\n"
                                              "MUF_Windows95=Win95\r\n"
                                              "MUF_Beta=\r\n");
    write(QStringLiteral("cat/SIMTEL cat1.CAT"), "12\">Utilities\r\nGames\n");
    write(QStringLiteral("sites/Simtel HTTP_NEW.scp"), "a=%APPNAME%\nb=2\n");
    write(QStringLiteral("sites/Simtel EMAIL_UPDATE.scp"), "Line 1\r\n\r\nLine 3");
    // Marking the engine unsaved first shows that selecting a site sets it saved again.
    m_engines->setEngineSaved(false);

    m_engines->SelectSite(QStringLiteral("Simtel"));
    const SiteEngine &e = m_engines->engine();
    EXPECT_TRUE(m_engines->EngineSaved());
    EXPECT_EQ(e.Name, QStringLiteral("Simtel"));
    EXPECT_EQ(e.BYTE_FORMAT, SiteEngine::Kilobytes);
    EXPECT_TRUE(e.USE_CAT1);
    EXPECT_EQ(e.SITE_SYSTEM, SiteEngine::Only32Bit);
    EXPECT_EQ(e.FTP_SERVER, QStringLiteral("ftp.simtel.example"));
    EXPECT_EQ(e.LOGIN_PASSWORD, QStringLiteral("%CONTEMAIL%"));
    // The added text keys are absent: no choice.
    EXPECT_EQ(e.addedText(), SiteEngine::AddedText::None);
    EXPECT_EQ(e.Categories1, list({"12\">Utilities", "Games"}));
    EXPECT_TRUE(e.Categories2.isEmpty());
    // Scripts come back with LF turned into CRLF and the final line end dropped; blank lines
    // inside the text stay.
    EXPECT_EQ(e.HTTP_NEW, QStringLiteral("a=%APPNAME%\r\nb=2"));
    EXPECT_EQ(e.EMAIL_UPDATE, QStringLiteral("Line 1\r\n\r\nLine 3"));
    EXPECT_TRUE(e.HTTP_UPDATE.isEmpty());
    const FieldTranslations &t = m_global.fieldTranslations();
    EXPECT_EQ(t.MUF_Windows95, QStringLiteral("Win95"));
    EXPECT_EQ(t.MUF_Beta, QString()) << "a key present but empty is an empty wording";
    EXPECT_EQ(t.MUF_Author, QStringLiteral("Author")) << "an absent key takes its default";
}

TEST_F(EnginesTest, SelectingASiteWithoutFilesShowsANewSiteAndKeepsTheTranslations)
{
    // Full supplies engine settings and translations, while Bare has no files at all.
    write(QStringLiteral("sites/Full.ini"), "[SETTINGS]\r\nUSE_EMAIL=1\r\nMUF_User=End user\r\n");
    write(QStringLiteral("cat/Full Cat2.cat"), "Misc\r\n");
    write(QStringLiteral("sites/Full FTP_NEW.scp"), "text\r\n");
    m_engines->SelectSite(QStringLiteral("Full"));
    ASSERT_TRUE(m_engines->engine().USE_EMAIL);

    m_engines->SelectSite(QStringLiteral("Bare"));
    SiteEngine expected;
    expected.Name = QStringLiteral("Bare");
    // A site without files gets a default engine with only its name set, and its added text is
    // AddToUpload. A settings file without the added-text keys gives None instead, as the
    // SelectSite test shows. The translations are not reset.
    EXPECT_EQ(m_engines->engine(), expected);
    EXPECT_EQ(m_engines->engine().addedText(), SiteEngine::AddedText::AddToUpload);
    EXPECT_EQ(m_global.fieldTranslations().MUF_User, QStringLiteral("End user"));
}

TEST_F(EnginesTest, IntegerKeysFallBackForValuesOutsideTheirChoices)
{
    struct Case
    {
        const char *line;
        int SiteEngine::*field;
        int expected;
    };
    const Case cases[] = {
        {"SITE_TYPE=7", &SiteEngine::SITE_TYPE, SiteEngine::FreewareAndShareware},
        {"SITE_TYPE=1", &SiteEngine::SITE_TYPE, SiteEngine::FreewareOnly},
        {"SITE_SYSTEM=0", &SiteEngine::SITE_SYSTEM, SiteEngine::Both16And32Bit},
        {"SITE_SYSTEM=2", &SiteEngine::SITE_SYSTEM, SiteEngine::Only16Bit},
        {"BYTE_FORMAT=9", &SiteEngine::BYTE_FORMAT, SiteEngine::Bytes},
        {"BYTE_FORMAT=0x3", &SiteEngine::BYTE_FORMAT, SiteEngine::Megabytes},
        {"BYTE_FORMAT=-2", &SiteEngine::BYTE_FORMAT, SiteEngine::Bytes},
        {"BYTE_FORMAT=abc", &SiteEngine::BYTE_FORMAT, SiteEngine::Bytes},
        {"HTTP_POST_TYPE=3", &SiteEngine::HTTP_POST_TYPE, SiteEngine::Post},
        {"HTTP_POST_TYPE=2", &SiteEngine::HTTP_POST_TYPE, SiteEngine::Get},
        {"SITES_WEB_URL=x", &SiteEngine::SITE_TYPE, SiteEngine::FreewareAndShareware},
    };
    // Each case writes a one-key file and reselects the site. Values outside the field's choices,
    // negative values and unparsable values give the default, while hex such as 0x3 parses. A key
    // absent from the file also takes its default.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        write(QStringLiteral("sites/S.ini"), QByteArray("[SETTINGS]\r\n") + c.line + "\r\n");
        m_engines->SelectSite(QStringLiteral("S"));
        EXPECT_EQ(m_engines->engine().*c.field, c.expected);
    }
}

TEST_F(EnginesTest, BooleansReadAsIntegersAnyNonZeroBeingTrue)
{
    // Any non-zero integer, hex included, reads as true. "yes" does not parse as an integer and
    // reads as false.
    write(QStringLiteral("sites/S.ini"),
          "[SETTINGS]\r\nUSE_EMAIL=5\r\nUSE_FTP_UPLOAD=0x10\r\nUSE_ZIP_FILE=yes\r\nUSE_CAT2=0\r\n");
    m_engines->SelectSite(QStringLiteral("S"));
    EXPECT_TRUE(m_engines->engine().USE_EMAIL);
    EXPECT_TRUE(m_engines->engine().USE_FTP_UPLOAD);
    EXPECT_FALSE(m_engines->engine().USE_ZIP_FILE) << "a value that does not parse takes the default 0";
    EXPECT_FALSE(m_engines->engine().USE_CAT2);
}

TEST_F(EnginesTest, AddedTextChoiceIsTheLastKeySetInFileOrder)
{
    using A = SiteEngine::AddedText;
    struct Case
    {
        const char *keys;
        A expected;
    };
    // The three keys are weighed in the order a save writes them: ADD_FILE_TO_ZIP, INCLUDE_IN_ZIP,
    // ADDED_TEXT_BOTH. The last one set to 1 in that order wins, wherever its line stands in the
    // file. If no key is set, the result is None.
    const Case cases[] = {
        {"INCLUDE_IN_ZIP=1\r\nADDED_TEXT_BOTH=1\r\n", A::Both},
        {"ADD_FILE_TO_ZIP=1\r\nINCLUDE_IN_ZIP=1\r\n", A::IncludeInZip},
        {"ADDED_TEXT_BOTH=1\r\nADD_FILE_TO_ZIP=1\r\n", A::Both}, // file line order does not matter
        {"ADD_FILE_TO_ZIP=1\r\nINCLUDE_IN_ZIP=0\r\nADDED_TEXT_BOTH=0\r\n", A::AddToUpload},
        {"ADD_FILE_TO_ZIP=0\r\n", A::None},
        {"", A::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        write(QStringLiteral("sites/S.ini"), QByteArray("[SETTINGS]\r\n") + c.keys);
        m_engines->SelectSite(QStringLiteral("S"));
        EXPECT_EQ(m_engines->engine().addedText(), c.expected);

        // Written back, at most one of the three is 1, and the choice survives.
        m_engines->SaveEngineSettings();
        const QByteArray saved = read(QStringLiteral("sites/S.ini"));
        // "ZIP=1" matches the first two keys and "BOTH=1" the third, so the sum counts how many
        // choices were written as set.
        EXPECT_LE(saved.count("ZIP=1") + saved.count("BOTH=1"), 1);
        m_engines->SelectSite(QStringLiteral("S"));
        EXPECT_EQ(m_engines->engine().addedText(), c.expected);
    }
}

TEST_F(EnginesTest, SavingReplacesValuesInPlaceKeepsOtherLinesAndMapsChoices)
{
    // The file holds a comment line before the section, an unknown key and a second section, and
    // all of them have to survive the save.
    write(QStringLiteral("sites/S.ini"), "; maker's note\r\n[SETTINGS]\r\nFTP_SERVER=old\r\nEXTRA=kept\r\n"
                                         "[OTHER]\r\nA=1\r\n");
    m_engines->SelectSite(QStringLiteral("S"));
    SiteEngine &e = m_engines->engine();
    e.FTP_SERVER = QStringLiteral("ftp.new.example");
    e.SITE_SYSTEM = 0;    // no choice made: written as 1
    e.SITE_TYPE = 0;      // written as 2
    e.BYTE_FORMAT = 7;    // written as 1
    e.HTTP_POST_TYPE = 2; // Get
    e.LOGIN_NAME = QStringLiteral("two\r\nlines");
    m_engines->SaveEngineSettings();

    const QByteArray saved = read(QStringLiteral("sites/S.ini"));
    // Existing keys are replaced where they stand and unknown lines are kept. Keys not yet in the
    // file are appended at the end of the SETTINGS section, before the next section.
    EXPECT_TRUE(
        saved.startsWith("; maker's note\r\n[SETTINGS]\r\nFTP_SERVER=ftp.new.example\r\nEXTRA=kept\r\n"
                         "BYTE_FORMAT=1\r\nSITES_WEB_URL=\r\n"))
        << saved.left(120).toStdString();
    EXPECT_TRUE(saved.endsWith("EMAIL_SUBJECT_UPDATE=\r\n[OTHER]\r\nA=1\r\n"));
    // A site type and system of 0 and a byte format of 7 are written as 2, 1 and 1. A line break
    // inside a value becomes a single space.
    EXPECT_TRUE(saved.contains("\r\nSITE_TYPE=2\r\nSITE_SYSTEM=1\r\n"));
    EXPECT_TRUE(saved.contains("\r\nHTTP_POST_TYPE=2\r\n"));
    EXPECT_TRUE(saved.contains("\r\nLOGIN_NAME=two lines\r\n")) << "values stay one line";
}

TEST_F(EnginesTest, LongValuesReadBackAsTheirFirst1023Characters)
{
    write(QStringLiteral("sites/S.ini"), "[SETTINGS]\r\nEMAIL_SUBJECT=" + QByteArray(1500, 'q') + "\r\n");
    m_engines->SelectSite(QStringLiteral("S"));
    // 1500 characters are written, and 1023 come back.
    EXPECT_EQ(m_engines->engine().EMAIL_SUBJECT, QString(1023, u'q'));
}

TEST_F(EnginesTest, ClearedCategoriesDeleteTheirFileWhileClearedScriptsKeepTheirs)
{
    write(QStringLiteral("cat/S Cat1.cat"), "A\r\nB\r\n");
    write(QStringLiteral("cat/S Cat2.cat"), "C\r\n");
    write(QStringLiteral("sites/S HTTP_NEW.scp"), "old=1\r\n");
    m_engines->SelectSite(QStringLiteral("S"));

    // An empty category list deletes its file on save. An empty script keeps its old file, which
    // the next selection reads back.
    m_engines->engine().Categories1.clear();
    m_engines->engine().Categories2 = list({"C", "D"});
    m_engines->engine().HTTP_NEW.clear();
    m_engines->engine().FTP_NEW = QStringLiteral("one\ntwo\r\n");
    m_engines->SaveSite();

    EXPECT_FALSE(exists(QStringLiteral("cat/S Cat1.cat")));
    EXPECT_EQ(read(QStringLiteral("cat/S Cat2.cat")), QByteArray("C\r\nD\r\n"));
    EXPECT_EQ(read(QStringLiteral("sites/S HTTP_NEW.scp")), QByteArray("old=1\r\n"));
    // LF becomes CRLF and a line end is appended, so "one\ntwo\r\n" is stored as
    // "one\r\ntwo\r\n\r\n". It reads back as "one\r\ntwo\r\n" once the final line end is dropped.
    EXPECT_EQ(read(QStringLiteral("sites/S FTP_NEW.scp")), QByteArray("one\r\ntwo\r\n\r\n"));
    // EMAIL_NEW was never set, so no file is created for it.
    EXPECT_FALSE(exists(QStringLiteral("sites/S EMAIL_NEW.scp")));

    m_engines->SelectSite(QStringLiteral("S"));
    EXPECT_EQ(m_engines->engine().HTTP_NEW, QStringLiteral("old=1")) << "the old script comes back";
    EXPECT_TRUE(m_engines->engine().Categories1.isEmpty());
    EXPECT_EQ(m_engines->engine().FTP_NEW, QStringLiteral("one\r\ntwo\r\n"));
}

TEST_F(EnginesTest, AFailedSaveStopsWithTheFileLayersMessageKeepingWhatWasWritten)
{
    m_engines->SelectSite(QStringLiteral("S"));
    m_engines->engine().Categories1 = list({"A"});
    m_engines->engine().FTP_NEW = QStringLiteral("script");

    // A plain file where a directory should be: nothing can be created in it.
    const auto blockDirectory = [this](const QString &dir) {
        // Replacing a directory with a plain file makes every write under it fail.
        QDir(m_root.file(dir)).removeRecursively();
        write(dir, "not a directory");
    };
    const auto unblockDirectory = [this](const QString &dir) {
        QFile::remove(m_root.file(dir));
        QDir().mkpath(m_root.file(dir));
        DataFiles::invalidateCache();
    };

    // The settings file is written first. Its failure is thrown as a FileError, and no category
    // file follows.
    blockDirectory(QStringLiteral("sites"));
    try {
        m_engines->SaveSite();
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Unable to write to ") + m_root.file(QStringLiteral("sites/S.ini")));
    }
    EXPECT_FALSE(exists(QStringLiteral("cat/S Cat1.cat"))) << "the rest of the save is not done";

    unblockDirectory(QStringLiteral("sites"));
    // Categories are written after settings and before scripts, so the settings file remains and
    // the FTP script is not written.
    blockDirectory(QStringLiteral("cat"));
    try {
        m_engines->SaveSite();
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Cannot create file ") + m_root.file(QStringLiteral("cat/S Cat1.cat")));
    }
    EXPECT_TRUE(exists(QStringLiteral("sites/S.ini"))) << "what was written before stays written";
    EXPECT_FALSE(exists(QStringLiteral("sites/S FTP_NEW.scp")));
}

TEST_F(EnginesTest, NoFileIsTouchedWhileNoSiteIsSelected)
{
    // Stray files named for an empty site name exist. With no site selected, loading reads none of
    // them, and saving or deleting neither touches them nor creates the list file.
    write(QStringLiteral("cat/ Cat1.cat"), "stray\r\n");
    write(QStringLiteral("sites/.ini"), "[SETTINGS]\r\nUSE_EMAIL=1\r\n");
    m_engines->LoadCategories();
    m_engines->LoadEngineSettings();
    m_engines->LoadHttpScripts();
    EXPECT_EQ(m_engines->engine(), SiteEngine{});
    m_engines->SaveSite();
    m_engines->DeleteSite();
    EXPECT_TRUE(exists(QStringLiteral("cat/ Cat1.cat")));
    EXPECT_FALSE(exists(QStringLiteral("sites/Sites.dat")));
}

TEST_F(EnginesTest, ReadSiteSettingsReadsAnotherSiteWithoutSelectingIt)
{
    write(QStringLiteral("sites/Other.ini"),
          "[SETTINGS]\r\nSITE_TYPE=1\r\nUSE_HTTP_POST=1\r\nMUF_User=U\r\n");
    m_engines->SelectSite(QStringLiteral("Current"));
    const FieldTranslations before = m_global.fieldTranslations();
    // The name matches in any letter case. The result is an optional, empty for a site without a
    // settings file, and reading it changes neither the selection nor the translations.
    const auto other = m_engines->ReadSiteSettings(QStringLiteral("other"));
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->SITE_TYPE, SiteEngine::FreewareOnly);
    EXPECT_TRUE(other->USE_HTTP_POST);
    EXPECT_EQ(other->addedText(), SiteEngine::AddedText::None);
    EXPECT_EQ(m_engines->engine().Name, QStringLiteral("Current"));
    EXPECT_EQ(m_global.fieldTranslations(), before);
    EXPECT_FALSE(m_engines->ReadSiteSettings(QStringLiteral("Missing")).has_value());
    EXPECT_TRUE(m_engines->HasSettingsFile(QStringLiteral("OTHER")));
}

TEST_F(EnginesTest, DefaultScriptsLiveInTheDataDirectory)
{
    // No default FTP script exists yet, so the read gives no value.
    EXPECT_FALSE(m_engines->ReadDefaultScript(EngineLibrary::DefaultScript::Ftp).has_value());
    m_engines->WriteDefaultScript(EngineLibrary::DefaultScript::EmailNew,
                                  QStringLiteral("Hello %CONTNAME%\nBye"));
    // The default script is written under an upper-case file name in data, with CRLF line ends and
    // a final line end.
    EXPECT_EQ(read(QStringLiteral("data/EMAIL_DEF_SCRIPT_NEW.SCP")),
              QByteArray("Hello %CONTNAME%\r\nBye\r\n"));
    write(QStringLiteral("data/ftp_def_script.scp"), "x\r\n");
    // A lower-case file is found, and its final line end is dropped on reading.
    EXPECT_EQ(m_engines->ReadDefaultScript(EngineLibrary::DefaultScript::Ftp), QStringLiteral("x"));
}

TEST(CategoryLine, DividesAtTheFirstPair)
{
    struct Case
    {
        const char *line;
        const char *shown;
        const char *value;
    };
    // A line divides at its first "> pair: the value is what stands before it and the shown text
    // is what follows. When either side would be empty, that side takes the whole line. For
    // example, "\">x" shows x with value "\">x", and "12\">" shows itself with value 12. A line
    // without the pair gives the whole line for both.
    const Case cases[] = {
        {"12\">Utilities", "Utilities", "12"}, {"\">x", "x", "\">x"},       {"12\">", "12\">", "12"},
        {"Games", "Games", "Games"},           {"a\">b\">c", "b\">c", "a"}, {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CategoryLine::shownText(QString::fromUtf8(c.line)), QString::fromUtf8(c.shown));
        EXPECT_EQ(CategoryLine::value(QString::fromUtf8(c.line)), QString::fromUtf8(c.value));
    }
}

TEST_F(EnginesTest, TheLongestAcceptedNameCanHaveAllItsFiles)
{
    QString longest;
    // Grows a name of n letters until isUsableSiteName refuses it, keeping the last name that was
    // accepted.
    for (int n = 1; EngineLibrary::isUsableSiteName(QString(n, u'n')); ++n)
        longest = QString(n, u'n');
    ASSERT_GT(longest.size(), 200);
    ASSERT_TRUE(m_engines->AddSite(longest));
    m_engines->ClearEngine();
    SiteEngine &e = m_engines->engine();
    e.Categories1 = e.Categories2 = list({"c"});
    e.HTTP_NEW = e.HTTP_UPDATE = e.FTP_NEW = e.EMAIL_NEW = e.EMAIL_UPDATE = QStringLiteral("s");
    m_engines->SaveSite();
    // The longest of the site's file names, the one with the EMAIL_UPDATE suffix, is still
    // created.
    EXPECT_TRUE(exists(QStringLiteral("sites/") + longest + QStringLiteral(" EMAIL_UPDATE.scp")));
}
