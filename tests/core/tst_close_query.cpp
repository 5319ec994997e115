/*
 * Tests which application the window opens with and the questions asked when the window closes.
 * FirstDisplay::applicationToSelect picks an index from the application list. CloseQuery::Run asks
 * about the company, the application, the site list and the engine in that order, answered by
 * scripted replies, and runs a settings-write callback. The fixture writes a data tree, starts
 * AppContext on it, loads Tool and Alpha and clears all marks. Each test then edits, closes and
 * checks the questions, the settings writes, the marks left and the files written. m_asked and
 * m_settingsWrites keep growing across closes, so looped tests reset them and the marks on every
 * pass.
 */
#include "TempDataRoot.h"
#include "engines/EngineLibrary.h"
#include "platform/FileError.h"
#include "platform/FlagStore.h"
#include "TestQuestions.h"
#include "shell/CloseQuery.h"
#include "shell/FirstDisplay.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "submission/SubmissionSession.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(FirstDisplay, OpensWithTheApplicationUsedLast)
{
    struct Case
    {
        const char *name;
        QStringList list;
        const char *last;
        int expected;
    };
    // Expected results: -1 for an empty list and 0 when the last name is blank, gone or only a
    // prefix. The match ignores letter case, and among equal names the last one wins: "aPP2" picks
    // index 2, not 0.
    const Case cases[] = {
        {"empty list", {}, "app1", -1},
        {"nothing used last", {q("app1"), q("app2")}, "", 0},
        {"other letter case", {q("app1"), q("app2")}, "APP2", 1},
        {"not listed any more", {q("app1"), q("app2")}, "gone", 0},
        {"the last of equal names", {q("App2"), q("app1"), q("app2")}, "aPP2", 2},
        {"whole names only", {q("app1"), q("app10")}, "app", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstDisplay::applicationToSelect(c.list, q(c.last)), c.expected);
    }
}

/// A data tree with the company Acme, the application Tool of Acme and the
/// engine Alpha, loaded as the window shows them after start-up.
class CloseQueryTest : public ::testing::Test
{
protected:
    // m_global gets references to m_workspace, m_flags and m_root, which are declared before it
    // and so are constructed first. Moving their declarations below m_global would hand it objects
    // not yet built.
    CloseQueryTest() : m_global(m_workspace, m_flags, m_root.path())
    {
        m_root.writeBytes(q("companies/companies.dat"), "Acme\r\n");
        m_root.writeBytes(q("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
        m_root.writeBytes(q("data/Applications.dat"), "Tool\r\n");
        m_root.writeBytes(q("data/Tool.dat"), "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nVERSION=1.0\r\n");
        m_root.writeBytes(q("sites/Sites.dat"), "Alpha\r\n");
        m_root.writeBytes(q("sites/Alpha.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n");
        // This is the flag init writes after its conversion, and it is set before StartUp runs on
        // the tree.
        m_flags.setFlag(q(AppContext::Convert210), true);
        EXPECT_TRUE(m_global.StartUp());
        m_global.applications().LoadApplication(q("Tool"));
        m_global.engineLibrary()->SelectSite(q("Alpha"));
        // Clearing the marks last means loading the application and selecting the engine leave
        // nothing to ask about, so an untouched close asks no question.
        FirstDisplay::MarkUnchanged(m_global);
    }

    struct Marks
    {
        bool company = false, application = false, siteList = false, engine = false;
    };

    /// Edits every record whose mark is asked for, so that its save shows in
    /// its file; each edit is new (an edit to the same value sets no mark).
    void edit(const Marks &marks)
    {
        // The counter makes every value new. The first edit writes "Ann 1" and "2.1", which
        // YesSavesEachRecord reads back from the files.
        ++m_edits;
        if (marks.company)
            m_global.companies().setField(&CompanyProfile::CONTACT, q("Ann %1").arg(m_edits));
        if (marks.application)
            m_global.applications().setField(&ApplicationProfile::VERSION, q("2.%1").arg(m_edits));
        // This changes site 0 of the loaded list. After the saves, that site's Submit reads
        // "Update".
        if (marks.siteList)
            m_global.session().siteList.SetSubmitType(0, false);
        if (marks.engine) {
            m_global.engineLibrary()->engine().SITES_WEB_URL = q("http://alpha.example/");
            // After writing the field, the engine's saved state is cleared by hand, which is what
            // makes the engine question appear.
            m_global.engineLibrary()->setEngineSaved(false);
        }
    }

    /// Runs the close with scripted replies; records the questions and the settings writes.
    bool close(QList<Reply> replies)
    {
        TestQuestions questions;
        questions.replies = replies;
        // The callback stands in for the settings write. It counts each call and, when
        // m_settingsFail is set, throws the write error.
        const bool closing = CloseQuery::Run(m_global, questions, [this] {
            ++m_settingsWrites;
            if (m_settingsFail)
                throw FileError::unableToWrite(q("settings.dat"));
        });
        m_asked += questions.asked;
        // Every scripted reply must be used, so a case cannot pass while expecting more questions
        // than were asked.
        EXPECT_TRUE(questions.replies.isEmpty()) << "replies left over";
        return closing;
    }

    /// Replaces a file by a directory, so the next save of it fails.
    void block(const char *relative)
    {
        // A directory under the file's name makes the next save of that record fail.
        QFile::remove(m_root.file(q(relative)));
        ASSERT_TRUE(QDir().mkpath(m_root.file(q(relative))));
    }

    QByteArray read(const char *relative) const { return m_root.readBytes(q(relative)); }

    TempDataRoot m_root;
    MemoryFlagStore m_flags;
    Workspace m_workspace;
    AppContext m_global;
    QStringList m_asked;
    int m_edits = 0;
    int m_settingsWrites = 0;
    bool m_settingsFail = false;
};

using Reply = Reply;
const Reply Yes = Reply::Yes, No = Reply::No, Cancel = Reply::Cancel;

TEST_F(CloseQueryTest, QuestionsFollowTheMarksInTheirOrder)
{
    struct Case
    {
        const char *name;
        Marks marks;
        QList<Reply> replies;
        QStringList asked;
        bool closes;
        bool settingsWritten;
    };
    const QString company = q("Would you like to save Changed Company Info?");
    const QString application = q("Would you like to save Tool?");
    const QString siteList = q("Would you like to save Site Engine Info?");
    const QString engine = q("Would you like to save Added/Changed Engine Info?");
    // Cancel ends the questions and keeps the window open. Settings are written unless the close
    // stops before the engine question: "Cancel at the application" asks two questions and writes
    // nothing, while cancelling at the engine still writes once.
    const Case cases[] = {
        {"nothing changed", {}, {}, {}, true, true},
        {"all No",
         {true, true, true, true},
         {No, No, No, No},
         {company, application, siteList, engine},
         true,
         true},
        {"only the marks set are asked",
         {false, true, false, true},
         {No, No},
         {application, engine},
         true,
         true},
        {"Cancel at the company", {true, true, true, true}, {Cancel}, {company}, false, false},
        {"Cancel at the application",
         {true, true, true, true},
         {No, Cancel},
         {company, application},
         false,
         false},
        {"Cancel at the site list",
         {true, true, true, true},
         {No, No, Cancel},
         {company, application, siteList},
         false,
         false},
        {"Cancel at the engine still writes the settings",
         {true, true, true, true},
         {No, No, No, Cancel},
         {company, application, siteList, engine},
         false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_asked.clear();
        m_settingsWrites = 0;
        edit(c.marks);
        EXPECT_EQ(close(c.replies), c.closes);
        EXPECT_EQ(m_asked, c.asked);
        EXPECT_EQ(m_settingsWrites, c.settingsWritten ? 1 : 0);
        // No saves nothing: the marks stay for the next close.
        EXPECT_EQ(m_workspace.companyChanged, c.marks.company);
        EXPECT_EQ(m_workspace.applicationChanged, c.marks.application);
        EXPECT_EQ(m_global.session().siteList.changed(), c.marks.siteList);
        EXPECT_EQ(m_global.engineLibrary()->EngineSaved(), !c.marks.engine);
        // The marks are cleared between cases, and the site list mark by its own call.
        FirstDisplay::MarkUnchanged(m_global);
        m_global.session().siteList.setChanged(false);
    }
    // Across all cases nothing was answered Yes, so neither edit reached its file.
    EXPECT_FALSE(read("companies/Acme.dat").contains("Ann"));
    EXPECT_FALSE(read("data/Tool.dat").contains("VERSION=2."));
}

TEST_F(CloseQueryTest, YesSavesEachRecord)
{
    edit({true, true, true, true});
    EXPECT_TRUE(close({Yes, Yes, Yes, Yes}));
    EXPECT_EQ(m_asked.size(), 4);
    EXPECT_EQ(m_settingsWrites, 1);
    EXPECT_TRUE(read("companies/Acme.dat").contains("CONTACT=Ann 1\r\n"));
    EXPECT_TRUE(read("data/Tool.dat").contains("VERSION=2.1\r\n"));
    EXPECT_TRUE(read("sites/Alpha.ini").contains("SITES_WEB_URL=http://alpha.example/\r\n"));
    // The engine's save builds the site list again from the files: the edit
    // saved at the site list question comes back from its file.
    ASSERT_EQ(m_global.session().siteList.count(), 1);
    EXPECT_EQ(m_global.session().siteList.at(0).Submit, q("Update"));
    EXPECT_FALSE(m_workspace.companyChanged);
    EXPECT_FALSE(m_workspace.applicationChanged);
    EXPECT_FALSE(m_global.session().siteList.changed());
    EXPECT_TRUE(m_global.engineLibrary()->EngineSaved());
}

TEST_F(CloseQueryTest, AFailedSaveKeepsTheWindowOpenLikeCancel)
{
    struct Case
    {
        const char *name;
        const char *blocked;
        QList<Reply> replies;
        int asked;
        bool settingsWritten;
    };
    // A failed save acts like Cancel at the question where it happens. The settings are still
    // written only when the failing save is the engine's, the last question.
    const Case cases[] = {
        {"company", "companies/Acme.dat", {Yes}, 1, false},
        {"application", "data/Tool.dat", {No, Yes}, 2, false},
        {"site list", "data/Tool_SITES.dat", {No, No, Yes}, 3, false},
        {"engine", "sites/Alpha.ini", {No, No, No, Yes}, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_asked.clear();
        m_settingsWrites = 0;
        edit({true, true, true, true});
        block(c.blocked);
        EXPECT_FALSE(close(c.replies));
        EXPECT_EQ(m_asked.size(), c.asked);
        EXPECT_EQ(m_settingsWrites, c.settingsWritten ? 1 : 0);
        // Removing the blocking directory frees the path before the next case, which edits and
        // closes again.
        QDir(m_root.file(q(c.blocked))).removeRecursively();
        FirstDisplay::MarkUnchanged(m_global);
        m_global.session().siteList.setChanged(false);
    }
}

TEST_F(CloseQueryTest, AFailedSettingsWriteDoesNotHoldTheClose)
{
    // A failing settings write is tried once and still lets the window close.
    m_settingsFail = true;
    EXPECT_TRUE(close({}));
    EXPECT_EQ(m_settingsWrites, 1);
}

TEST_F(CloseQueryTest, FirstDisplayMarksEverythingUnchanged)
{
    // Only the company, application and engine marks are set here, so after MarkUnchanged a close
    // asks nothing.
    edit({true, true, false, true});
    FirstDisplay::MarkUnchanged(m_global);
    EXPECT_FALSE(m_workspace.companyChanged);
    EXPECT_FALSE(m_workspace.applicationChanged);
    EXPECT_TRUE(m_global.engineLibrary()->EngineSaved());
    EXPECT_TRUE(close({}));
    EXPECT_TRUE(m_asked.isEmpty());
}

} // namespace
