/*
 * Exercises EngineChecker against real site files on a temporary data root. It scans every listed
 * site's five scripts for variable errors, replaces text across all scripts, and saves a mended
 * script while that site is open in the engine library. Each test starts the application context,
 * takes its engine library, and writes files through a helper that drops the DataFiles cache so
 * the next read sees them. Site lists are written to Sites.dat and reloaded before a scan, because
 * the checker walks the listed sites. Later tests cover the question asked before saving a script,
 * the offer to save an unsaved engine when leaving, and the rule that ties added text to the zip
 * flag.
 */
#include "TempDataRoot.h"
#include "engines/EngineLibrary.h"
#include "engines/EngineChecker.h"
#include "platform/DataFiles.h"
#include "platform/FlagStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "submission/EngineEdits.h"
#include "shell/CloseQuery.h"
#include "TestQuestions.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

/// A started program whose engines are written file by file by each test.
class EngineCheckerTest : public ::testing::Test
{
protected:
    // The context is built from the workspace, the flag store and the path of the temporary root.
    // Members are constructed in declaration order, so m_root, m_workspace and m_flags must stay
    // declared above m_global.
    EngineCheckerTest() : m_global(m_workspace, m_flags, m_root.path())
    {
        // The library pointer is taken after StartUp and is used by every test.
        m_global.StartUp();
        m_engines = m_global.engineLibrary();
    }

    /// Lists the sites in the maker's list and reads the lists again.
    void listSites(const QByteArray &names)
    {
        write(QStringLiteral("sites/Sites.dat"), names);
        // Rereading the lists after the write is what lets the checker see the new sites; without
        // it the scan walks the lists that were already loaded.
        m_engines->LoadSiteLists();
    }
    void write(const QString &relative, const QByteArray &bytes)
    {
        m_root.writeBytes(relative, bytes);
        // Cached directory contents would otherwise hide a file just written, such as a script
        // created after an earlier scan.
        DataFiles::invalidateCache();
    }
    QString script(const QString &site, const char *suffix) const
    {
        // Builds the path the checker reports. For example, site "Alpha" with suffix "HTTP_UPDATE"
        // gives <root>/sites/Alpha HTTP_UPDATE.scp. A file stored under another letter case has to
        // be named with m_root.file instead.
        return m_root.file(QStringLiteral("sites/") + site + QLatin1Char(' ') + QLatin1String(suffix) +
                           QStringLiteral(".scp"));
    }
    QByteArray read(const QString &path) const
    {
        QFile file(path);
        // A file that cannot be opened reads as "<missing>", so an expectation of empty bytes
        // cannot pass for a deleted file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    TempDataRoot m_root;
    Workspace m_workspace;
    MemoryFlagStore m_flags;
    AppContext m_global;
    EngineLibrary *m_engines = nullptr;
};

} // namespace

TEST_F(EngineCheckerTest, ListsOneRowPerFailingFileInSiteAndScriptOrder)
{
    // The sites are listed out of order, and Empty has no scripts. Faults come out sorted by site,
    // Alpha before Zeta. Within a site they follow the script order HTTP_NEW, HTTP_UPDATE,
    // FTP_NEW, EMAIL_NEW, EMAIL_UPDATE.
    listSites("Zeta\r\nAlpha\r\nEmpty\r\n");
    write(QStringLiteral("sites/Zeta HTTP_NEW.scp"), "name=%APPNAME%\r\n");
    write(QStringLiteral("sites/Zeta EMAIL_UPDATE.scp"), "%APPVERSON% and %COMPNAM%\r\n");
    write(QStringLiteral("sites/zeta ftp_new.SCP"), "50% off\r\n"); // found in any letter case
    // Variable names are matched case-sensitively: lower-case appname fails here, while Zeta's
    // APPNAME passes.
    write(QStringLiteral("sites/Alpha HTTP_UPDATE.scp"), "a=%appname%");
    // A percent sign at the very end of the text passes. By contrast, the lone percent sign
    // followed by text in Zeta's FTP script fails and reports an empty name.
    write(QStringLiteral("sites/Alpha EMAIL_NEW.scp"), "fine %CONTNAME%\r\n100%");

    std::vector<std::pair<int, int>> progress;
    EngineChecker checker(*m_engines);
    // Progress is called once per site and script, whether the file exists or not. Three sites
    // times five scripts give 15 calls, the last being (15, 15).
    checker.setProgress([&](int done, int total) { progress.emplace_back(done, total); });
    const EngineChecker::Scan scan = checker.CheckAll();

    const QList<ScriptFault> expected = {
        {QStringLiteral("Alpha"), QStringLiteral("Error! -> [appname]"),
         script(QStringLiteral("Alpha"), "HTTP_UPDATE")},
        {QStringLiteral("Zeta"), QStringLiteral("Error! -> []"),
         m_root.file(QStringLiteral("sites/zeta ftp_new.SCP"))},
        // Two misspelt variables give one row, naming the first.
        {QStringLiteral("Zeta"), QStringLiteral("Error! -> [APPVERSON]"),
         script(QStringLiteral("Zeta"), "EMAIL_UPDATE")},
    };
    EXPECT_EQ(scan.faults, expected);
    EXPECT_TRUE(scan.fileErrors.isEmpty());
    ASSERT_EQ(progress.size(), 15u) << "every script of every site counts, existing or not";
    EXPECT_EQ(progress.back(), std::make_pair(15, 15));
    // A row joins site, error and path with the ± character, the same character AddSite refuses in
    // site names. fromRow splits such a row back into an equal fault.
    EXPECT_EQ(expected[0].row(), QStringLiteral("Alpha\u00B1Error! -> [appname]\u00B1") +
                                     script(QStringLiteral("Alpha"), "HTTP_UPDATE"));
    EXPECT_EQ(ScriptFault::fromRow(expected[2].row()), expected[2]);
}

TEST_F(EngineCheckerTest, CategoryVariablesTakeTheCurrentEnginesFirstLines)
{
    listSites("Own\r\nOther\r\n");
    // Other's scripts use both category variables. Whether they pass depends only on the engine
    // currently open, not on Other's own Cat files.
    write(QStringLiteral("sites/Other HTTP_NEW.scp"), "c1=%SITECAT1%");
    write(QStringLiteral("sites/Other HTTP_UPDATE.scp"), "c2=%SITECAT2%");
    // The checked site's own categories count for nothing.
    write(QStringLiteral("cat/Other Cat1.cat"), "1\">Utilities\r\n");
    write(QStringLiteral("cat/Other Cat2.cat"), "2\">Games\r\n");

    struct Case
    {
        const char *name;
        QStringList categories1;
        QStringList categories2;
        QStringList failing; // the error columns, in order
    };
    const Case cases[] = {
        {"no engine open",
         {},
         {},
         {QStringLiteral("Error! -> [%UNKNOWN%]"), QStringLiteral("Error! -> [%UNKNOWN%]")}},
        {"primary lines only", {QStringLiteral("u\">U")}, {}, {QStringLiteral("Error! -> [%UNKNOWN%]")}},
        {"both lists", {QStringLiteral("u\">U")}, {QStringLiteral("")}, {}},
    };
    // Each case sets the open engine's lists and runs a fresh checker. An empty list makes its
    // variable fail as [%UNKNOWN%]. A list with any first line, even an empty string, makes it
    // pass.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_engines->engine().Categories1 = c.categories1;
        m_engines->engine().Categories2 = c.categories2;
        QStringList failing;
        for (const ScriptFault &fault : EngineChecker(*m_engines).CheckAll().faults)
            failing.append(fault.error);
        EXPECT_EQ(failing, c.failing);
    }
}

TEST_F(EngineCheckerTest, WithoutScriptFilesNothingFails)
{
    // Listed sites with no script files, and an empty site list, both scan without a fault.
    listSites("A\r\nB\r\n");
    EXPECT_TRUE(EngineChecker(*m_engines).CheckAll().faults.isEmpty());
    listSites("");
    EXPECT_TRUE(EngineChecker(*m_engines).CheckAll().faults.isEmpty());
}

TEST_F(EngineCheckerTest, AnUnreadableFileIsListedWithTheFileLayersMessageAndTheScanGoesOn)
{
    listSites("A\r\nB\r\n");
    // Reading process memory from address 0 fails while the file opens.
    QDir().mkpath(m_root.file(QStringLiteral("sites")));
    // The link stands at A's HTTP_NEW path. The file layer's open message becomes both a file
    // error and the text inside the fault's brackets, and the scan still goes on to B's faulty
    // script.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), script(QStringLiteral("A"), "HTTP_NEW")));
    write(QStringLiteral("sites/B FTP_NEW.scp"), "%NOPE%");
    DataFiles::invalidateCache();

    const EngineChecker::Scan scan = EngineChecker(*m_engines).CheckAll();
    const QString message = QStringLiteral("Cannot open file ") + script(QStringLiteral("A"), "HTTP_NEW");
    EXPECT_EQ(scan.fileErrors, QStringList{message});
    ASSERT_EQ(scan.faults.size(), 2);
    EXPECT_EQ(scan.faults[0].error, QStringLiteral("Error! -> [") + message + QLatin1Char(']'));
    EXPECT_EQ(scan.faults[1].error, QStringLiteral("Error! -> [NOPE]"));
}

TEST(EngineCheckerReplace, ReplacesEveryOccurrenceAsFoundInTheTextAsRead)
{
    struct Case
    {
        QString text, find, replacement, expected;
        int count;
    };
    const Case cases[] = {
        {QStringLiteral("%COMPNAME% and %COMPNAME%"), QStringLiteral("%COMPNAME%"),
         QStringLiteral("%CONTNAME%"), QStringLiteral("%CONTNAME% and %CONTNAME%"), 2},
        // The replacement holds the find text: it is not searched again.
        {QStringLiteral("APP x APP"), QStringLiteral("APP"), QStringLiteral("%APPNAME%"),
         QStringLiteral("%APPNAME% x %APPNAME%"), 2},
        {QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("a"), QStringLiteral("aa"), 1},
        {QStringLiteral("%compname%"), QStringLiteral("%COMPNAME%"), QStringLiteral("%X%"),
         QStringLiteral("%compname%"), 0},
        {QStringLiteral("text"), QString(), QStringLiteral("%X%"), QStringLiteral("text"), 0},
    };
    // Matches are found left to right in the original text and never overlap. In "aaa" the first
    // "aa" is replaced and the last "a" is left, giving "aa" with count 1. Matching is
    // case-sensitive, and an empty find text replaces nothing. The count is written even when it
    // is zero, which is why it starts at -1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.find.toStdString());
        int count = -1;
        EXPECT_EQ(EngineChecker::ReplaceAll(c.text, c.find, c.replacement, &count), c.expected);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(EngineCheckerTest, MassChangeWritesOnlyFilesThatHeldTheTextAndASecondRunNothing)
{
    listSites("A\r\nB\r\n");
    write(QStringLiteral("sites/A EMAIL_NEW.scp"), "From %COMPNAME%\r\nfor %COMPNAME%\r\n");
    write(QStringLiteral("sites/B HTTP_NEW.scp"), "n=%APPNAME%\r\n");
    write(QStringLiteral("sites/B FTP_NEW.scp"), "%COMPNAME%");
    // The untouched file's time stamp is taken before the change, to show afterwards that the file
    // was not rewritten.
    const QDateTime untouched = QFileInfo(script(QStringLiteral("B"), "HTTP_NEW")).lastModified();

    EngineChecker checker(*m_engines);
    const auto first = checker.MassChange(QStringLiteral("%COMPNAME%"), QStringLiteral("%CONTNAME%"));
    EXPECT_EQ(first.changedFiles, (QStringList{script(QStringLiteral("A"), "EMAIL_NEW"),
                                               script(QStringLiteral("B"), "FTP_NEW")}));
    EXPECT_EQ(read(script(QStringLiteral("A"), "EMAIL_NEW")),
              QByteArray("From %CONTNAME%\r\nfor %CONTNAME%\r\n"));
    // B's FTP script had no line end; the rewritten file ends in CRLF.
    EXPECT_EQ(read(script(QStringLiteral("B"), "FTP_NEW")), QByteArray("%CONTNAME%\r\n"));
    EXPECT_EQ(QFileInfo(script(QStringLiteral("B"), "HTTP_NEW")).lastModified(), untouched);

    // A second run finds nothing left to replace. Identical find and replacement texts, or an
    // empty find text, write no file either.
    EXPECT_TRUE(checker.MassChange(QStringLiteral("%COMPNAME%"), QStringLiteral("%CONTNAME%"))
                    .changedFiles.isEmpty());
    // Pairs the dialog does not take change nothing.
    EXPECT_TRUE(checker.MassChange(QStringLiteral("%CONTNAME%"), QStringLiteral("%CONTNAME%"))
                    .changedFiles.isEmpty());
    EXPECT_TRUE(checker.MassChange(QString(), QStringLiteral("%CONTNAME%")).changedFiles.isEmpty());
    EXPECT_EQ(read(script(QStringLiteral("A"), "EMAIL_NEW")),
              QByteArray("From %CONTNAME%\r\nfor %CONTNAME%\r\n"));

    // A find text inside its replacement ends, each occurrence replaced once.
    const auto inside = checker.MassChange(QStringLiteral("APP"), QStringLiteral("%APPNAME%"));
    EXPECT_EQ(inside.changedFiles, QStringList{script(QStringLiteral("B"), "HTTP_NEW")});
    // Worked example: "n=%APPNAME%" holds APP once, inside the variable. It becomes "n=%" +
    // "%APPNAME%" + "NAME%", and the inserted text is not searched again.
    EXPECT_EQ(read(script(QStringLiteral("B"), "HTTP_NEW")), QByteArray("n=%%APPNAME%NAME%\r\n"));
}

TEST_F(EngineCheckerTest, MassChangeGoesOnPastAFileThatCannotBeWritten)
{
    listSites("A\r\nB\r\n");
    write(QStringLiteral("sites/A HTTP_NEW.scp"), "%COMPNAME%");
    write(QStringLiteral("sites/B HTTP_NEW.scp"), "%COMPNAME%");
    // A directory where the save puts its temporary file: A's file cannot be replaced.
    QDir().mkpath(m_root.file(QStringLiteral("sites/.A HTTP_NEW.scp.saving")));

    const auto result =
        EngineChecker(*m_engines).MassChange(QStringLiteral("%COMPNAME%"), QStringLiteral("%CONTNAME%"));
    // The error names the script's own path. A's file stays as it was, and B's is still changed.
    EXPECT_EQ(result.fileErrors,
              QStringList{QStringLiteral("Cannot create file ") + script(QStringLiteral("A"), "HTTP_NEW")});
    EXPECT_EQ(result.changedFiles, QStringList{script(QStringLiteral("B"), "HTTP_NEW")});
    EXPECT_EQ(read(script(QStringLiteral("A"), "HTTP_NEW")), QByteArray("%COMPNAME%"));
}

// A script mended behind the site open in the Site Builder is read back while
// that engine is saved, and is never written over without a question.
TEST_F(EngineCheckerTest, MendedScriptsOfTheOpenSiteAreReadBackOrAskedAbout)
{
    listSites("A\r\nB\r\n");
    write(QStringLiteral("sites/A.ini"), "[SETTINGS]\r\n");
    write(QStringLiteral("sites/A HTTP_NEW.scp"), "old %COMPNAME%\r\n");
    write(QStringLiteral("sites/A EMAIL_NEW.scp"), "mail %COMPNAME%\r\n");
    int engineShown = 0;
    // The listener counts only ScriptsReadBack notices, so the count shows how often mended text
    // was pushed into the open engine.
    m_engines->addEngineListener([&](EngineLibrary::EngineChange change) {
        engineShown += change == EngineLibrary::EngineChange::ScriptsReadBack ? 1 : 0;
    });
    // Selecting A reads its files, so the engine starts saved and holds A's scripts.
    m_engines->SelectSite(QStringLiteral("A"));
    EngineChecker checker(*m_engines);

    // Saved engine: the mended text comes in at once.
    engineShown = 0;
    // With the engine saved, the mass change reloads A's scripts into the engine. It raises one
    // notice for both mended files and leaves the engine saved.
    checker.MassChange(QStringLiteral("%COMPNAME%"), QStringLiteral("%CONTNAME%"));
    EXPECT_EQ(m_engines->engine().HTTP_NEW, QStringLiteral("old %CONTNAME%"));
    EXPECT_EQ(m_engines->engine().EMAIL_NEW, QStringLiteral("mail %CONTNAME%"));
    EXPECT_TRUE(m_engines->EngineSaved());
    EXPECT_EQ(engineShown, 1);

    // Unsaved edits: the engine keeps its text, the save asks per mended file.
    struct Case
    {
        const char *name;
        bool hasQuestion;
        bool answer;
        QByteArray httpFile; // after the save
        QString httpScript;  // the engine's script after the save
    };
    const Case cases[] = {
        {"Yes writes the engine's text", true, true, "edited\r\n", QStringLiteral("edited")},
        {"No keeps the mended file", true, false, "mended\r\n", QStringLiteral("mended")},
        {"no question keeps the mended file", false, false, "mended\r\n", QStringLiteral("mended")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reselects A first, reading the file the previous case left, and then makes an
        // unsaved edit.
        m_engines->SelectSite(QStringLiteral("A"));
        m_engines->engine().HTTP_NEW = QStringLiteral("edited");
        m_engines->setEngineSaved(false);
        // SaveScript writes the file but leaves the unsaved engine text alone and marks the script
        // as mended. B's script belongs to a site that is not open, so it is never asked about.
        checker.SaveScript(script(QStringLiteral("A"), "HTTP_NEW"), QStringLiteral("mended"));
        checker.SaveScript(script(QStringLiteral("B"), "HTTP_NEW"), QStringLiteral("other site"));
        EXPECT_EQ(m_engines->engine().HTTP_NEW, QStringLiteral("edited"));
        EXPECT_TRUE(m_engines->HasMendedScripts());

        QStringList asked;
        if (c.hasQuestion)
            m_engines->setMendedScriptQuestion([&](const QString &path) {
                asked.append(path);
                return c.answer;
            });
        else
            m_engines->setMendedScriptQuestion({});
        m_global.engineEdits().saveSite();
        EXPECT_EQ(asked,
                  c.hasQuestion ? QStringList{script(QStringLiteral("A"), "HTTP_NEW")} : QStringList{});
        EXPECT_EQ(read(script(QStringLiteral("A"), "HTTP_NEW")), c.httpFile);
        EXPECT_EQ(m_engines->engine().HTTP_NEW, c.httpScript);
        // Whatever the answer, the save clears the mended mark and leaves the engine saved.
        EXPECT_FALSE(m_engines->HasMendedScripts());
        EXPECT_TRUE(m_engines->EngineSaved());

        // Once settled, the next save writes without asking.
        asked.clear();
        m_global.engineEdits().saveSite();
        EXPECT_TRUE(asked.isEmpty());
    }
}

TEST_F(EngineCheckerTest, SaveScriptAsksBeforeItCouldLoseAScriptTheEditorDoesNotHold)
{
    write(QStringLiteral("sites/A HTTP_UPDATE.scp"), "name=%APPNAME%\r\n");
    write(QStringLiteral("sites/A HTTP_NEW.scp"), "");
    const QString full = script(QStringLiteral("A"), "HTTP_UPDATE");
    const QString empty = script(QStringLiteral("A"), "HTTP_NEW");
    const QString missing = script(QStringLiteral("A"), "FTP_NEW");
    struct Case
    {
        const char *name;
        QString path;
        QString loadedFrom;
        QString text;
        const char *asks; // the start of the question, or nullptr for none
    };
    const Case cases[] = {
        {"its own file, mended", full, full, QStringLiteral("name=%APPVERSION%"), nullptr},
        {"its own file, emptied", full, full, QString(), "The editor is empty."},
        {"blanks only count as empty", full, full, QStringLiteral(" \n\t"), "The editor is empty."},
        {"nothing loaded, empty (the cleared editor)", full, QString(), QString(), "The editor is empty."},
        {"another file's text", full, empty, QStringLiteral("x"), "The editor does not hold the script of "},
        {"nothing loaded, a text", full, QString(), QStringLiteral("x"), "The editor does not hold "},
        {"empty over an empty file", empty, empty, QString(), nullptr},
        {"empty over a missing file", missing, missing, QString(), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string means no question. Text that holds only blanks counts as empty. Emptying
        // a file that has content asks, while emptying a file that is already empty or absent does
        // not. Text loaded from another file, or from none, asks before being written over the
        // path. Every question names the path.
        const QString question = EngineChecker::SaveQuestion(c.path, c.loadedFrom, c.text);
        if (!c.asks) {
            EXPECT_TRUE(question.isEmpty()) << question.toStdString();
            continue;
        }
        EXPECT_TRUE(question.startsWith(QLatin1String(c.asks))) << question.toStdString();
        EXPECT_TRUE(question.contains(c.path)) << "the question names the file";
    }
}

TEST_F(EngineCheckerTest, LeavingAnUnsavedEngineOffersToSaveIt)
{
    listSites("A\r\n");
    write(QStringLiteral("sites/A.ini"), "[SETTINGS]\r\nSITES_WEB_URL=old\r\n");
    struct Case
    {
        const char *name;
        bool saved;
        Reply reply;
        bool saveFails;
        bool mayLeave;
        const char *fileHolds;
    };
    const Case cases[] = {
        {"saved engine: no question", true, Reply::Cancel, false, true, "old"},
        {"Yes saves", false, Reply::Yes, false, true, "new"},
        {"No drops", false, Reply::No, false, true, "old"},
        {"Cancel keeps the site", false, Reply::Cancel, false, false, "old"},
        {"a failed save keeps the site", false, Reply::Yes, true, false, "old"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The settings file is rewritten each round, so every case starts from "old". The file's
        // value afterwards shows whether the engine's new value was saved.
        write(QStringLiteral("sites/A.ini"), "[SETTINGS]\r\nSITES_WEB_URL=old\r\n");
        m_engines->SelectSite(QStringLiteral("A"));
        m_engines->engine().SITES_WEB_URL = QStringLiteral("new");
        m_engines->setEngineSaved(c.saved);
        TestQuestions questions;
        questions.replies = {c.reply};
        questions.savesFail = c.saveFails;
        // offerSave asks only when the engine is unsaved. Yes saves and allows leaving, and No
        // allows leaving without saving. Cancel, or a failed save, keeps the site and returns
        // false.
        const bool mayLeave = m_global.engineEdits().offerSave(questions);
        const QStringList &asked = questions.asked;
        EXPECT_EQ(mayLeave, c.mayLeave);
        EXPECT_EQ(asked,
                  c.saved ? QStringList{}
                          : QStringList{QStringLiteral("Would you like to save Added/Changed Engine Info?")});
        EXPECT_TRUE(read(m_root.file(QStringLiteral("sites/A.ini")))
                        .contains(QByteArray("SITES_WEB_URL=") + c.fileHolds));
    }
}

TEST(SiteEngineZipRule, WithoutAZipTheAddedTextGoesBesideTheUpload)
{
    struct Case
    {
        bool zip;
        SiteEngine::AddedText before, after;
    };
    using T = SiteEngine::AddedText;
    const Case cases[] = {
        {false, T::Both, T::AddToUpload},         {false, T::IncludeInZip, T::AddToUpload},
        {false, T::None, T::AddToUpload},         {true, T::Both, T::Both},
        {true, T::IncludeInZip, T::IncludeInZip}, {true, T::None, T::None},
    };
    for (const Case &c : cases) {
        // The trace label packs the choice's integer value and the zip flag into one number.
        SCOPED_TRACE(int(c.before) * 10 + c.zip);
        SiteEngine engine;
        engine.USE_ZIP_FILE = c.zip;
        engine.setAddedText(c.before);
        // Without a zip file every choice becomes AddToUpload; with one, the choice stays as it
        // was set.
        engine.applyZipRule();
        EXPECT_EQ(engine.addedText(), c.after);
    }
}
