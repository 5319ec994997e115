/*
 * Tests how one login password is kept in step across the two engine settings files the fixture
 * writes, and how a contribution packs an engine's files without its passwords. The fixture starts
 * every test with the plain engine's LOGIN_PASSWORD empty and the 16-bit engine's set, so only one
 * file knows the password. The password object reads the value from the files, holds it, and
 * writes it back to whichever of the two files exist. Run start and unmarking act on the session's
 * site list and its run counter.
 */
#include "TempDataRoot.h"

#include "engines/SiteEngine.h"
#include "platform/FlagStore.h"
#include "platform/IniFile.h"
#include "services/EngineContribution.h"
#include "services/SimtelPassword.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "submission/SubmissionSession.h"

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds a site list row with only the fields these tests read: the site name, a new-submission
// marker, and the post flag P, where "Y" marks the row for posting.
SiteListEntry row(const char *site, const char *post)
{
    SiteListEntry e;
    e.Site = q(site);
    e.Submit = SiteListEntry::newText();
    e.P = q(post);
    return e;
}

/// A data tree with both Simtel engines and a site list with Simtel rows.
class SimtelTest : public ::testing::Test
{
protected:
    // m_root, m_flags and m_workspace are declared before m_global, so they already exist when
    // this initializer hands them to the context. Reordering the fields would pass unconstructed
    // objects. The data directories are created before the two engine files are written into
    // sites/.
    SimtelTest() : m_global(m_workspace, m_flags, m_root.path())
    {
        m_global.CreateDataDirectories();
        m_root.writeBytes(q("sites/Simtel.ini"), "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nLOGIN_PASSWORD=\r\n");
        m_root.writeBytes(q("sites/Simtel 16bit.ini"),
                          "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nLOGIN_PASSWORD=s3cret\r\n");
    }
    // Reads what is on disk now, not what the password object holds, so each check sees the effect
    // of the last write.
    QString stored(const char *file) const
    {
        return IniFile(m_root.file(q(file))).readString(q("SETTINGS"), q("LOGIN_PASSWORD"));
    }

    TempDataRoot m_root;
    MemoryFlagStore m_flags;
    Workspace m_workspace;
    AppContext m_global;
};

TEST_F(SimtelTest, PasswordIsMirroredIntoBothEngines)
{
    SimtelPassword simtel(m_global.tree(), m_global.session());
    // Only the 16-bit engine holds it: taken at start, written to both at the next run.
    simtel.ReadFromFiles();
    EXPECT_EQ(simtel.password(), q("s3cret"));
    // The write copies the held value into both files, filling the file whose key was empty.
    simtel.WriteToFiles();
    EXPECT_EQ(stored("sites/Simtel.ini"), q("s3cret"));
    EXPECT_EQ(stored("sites/Simtel 16bit.ini"), q("s3cret"));
    // The file's other keys stay, and no second file in other letter case appears.
    EXPECT_EQ(IniFile(m_root.file(q("sites/Simtel.ini"))).readString(q("SETTINGS"), q("USE_FTP_UPLOAD")),
              q("1"));
    EXPECT_FALSE(QFileInfo::exists(m_root.file(q("sites/simtel.ini"))));

    // An update replaced the files: the held password goes back at the close.
    m_root.writeBytes(q("sites/Simtel.ini"), "[SETTINGS]\r\nLOGIN_PASSWORD=\r\n");
    m_root.writeBytes(q("sites/Simtel 16bit.ini"), "[SETTINGS]\r\n");
    // Both files were replaced, and one has no key at all. The write adds the key back from the
    // held value instead of reading the files again.
    simtel.WriteToFiles();
    EXPECT_EQ(stored("sites/Simtel.ini"), q("s3cret"));
    EXPECT_EQ(stored("sites/Simtel 16bit.ini"), q("s3cret"));

    // A missing engine is not made up.
    QFile::remove(m_root.file(q("sites/Simtel 16bit.ini")));
    // With one file gone, the new password reaches only the remaining file, and the write does not
    // create the missing engine.
    simtel.setPassword(q("new"));
    simtel.WriteToFiles();
    EXPECT_EQ(stored("sites/Simtel.ini"), q("new"));
    EXPECT_FALSE(QFileInfo::exists(m_root.file(q("sites/Simtel 16bit.ini"))));

    SiteEngine engine;
    engine.Name = q("Simtel 16bit");
    // EngineChanged fills LOGIN_PASSWORD only for an engine whose name matches one of the two
    // engine names exactly. The lower-case "simtel" differs only in letter case and so keeps its
    // own value.
    simtel.EngineChanged(engine);
    EXPECT_EQ(engine.LOGIN_PASSWORD, q("new"));
    engine.Name = q("simtel");
    engine.LOGIN_PASSWORD = q("own");
    simtel.EngineChanged(engine);
    EXPECT_EQ(engine.LOGIN_PASSWORD, q("own"));
}

TEST_F(SimtelTest, RunStartWritesAlwaysAndAsksOnlyForMarkedSimtelRows)
{
    struct Case
    {
        const char *name;
        QList<SiteListEntry> rows;
        const char *password;
        bool dialog;
    };
    // RunStarting returns true, meaning a password dialog is needed, when a row named exactly as
    // one of the engines is marked "Y" and no password is known. Whatever it returns, it writes
    // the held password, even an empty one, into both files. The first case shows this by clearing
    // the 16-bit file's stored password.
    const Case cases[] = {
        {"no Simtel row marked", {row("Simtel", "N"), row("Tucows", "Y")}, "", false},
        {"Simtel marked", {row("Tucows", "Y"), row("Simtel 16bit", "Y")}, "", true},
        {"password known", {row("Simtel", "Y")}, "pw", false},
        {"name differs in case", {row("simtel", "Y")}, "", false},
    };
    // All cases share one fixture, so each starts from the files the previous case wrote. The file
    // checks still hold because every case writes both files.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_global.session().siteList.setEntries(c.rows);
        SimtelPassword simtel(m_global.tree(), m_global.session());
        simtel.setPassword(q(c.password));
        EXPECT_EQ(simtel.RunStarting(), c.dialog);
        EXPECT_EQ(stored("sites/Simtel.ini"), q(c.password));
        EXPECT_EQ(stored("sites/Simtel 16bit.ini"), q(c.password));
    }
}

TEST_F(SimtelTest, UnmarkingLowersTheCountOncePerMarkedRow)
{
    m_root.writeBytes(q("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n");
    // Only row 0 is a marked engine row. The 16-bit row is already "N" and the middle row is not
    // one of the engines, so exactly one row changes.
    m_global.session().siteList.setEntries({row("Simtel", "Y"), row("Tucows", "Y"), row("Simtel 16bit", "N")});
    // VerifyRun recounts from the rows just set, so before includes the marked engine row.
    m_global.session().run.VerifyRun();
    const int before = m_global.session().run.sitesToPost();
    SimtelPassword simtel(m_global.tree(), m_global.session());
    EXPECT_EQ(simtel.UnmarkSimtelRows(), 1);
    EXPECT_EQ(m_global.session().siteList.at(0).P, q("N"));
    EXPECT_EQ(m_global.session().siteList.at(1).P, q("Y"));
    EXPECT_EQ(m_global.session().siteList.at(2).P, q("N"));
    // Unmarking lowers the run's count at once, without another VerifyRun.
    EXPECT_EQ(m_global.session().run.sitesToPost(), before - 1);
    // A second time changes nothing.
    EXPECT_EQ(simtel.UnmarkSimtelRows(), 0);
    EXPECT_EQ(m_global.session().run.sitesToPost(), before - 1);
}

/// The engine files a contribution attaches.
TEST_F(SimtelTest, ContributionAttachesTheEngineInOrderWithoutPasswords)
{
    // The settings file mixes the key in upper case, the key in lower case with blanks around "=",
    // another key whose value equals the password passed below, and a comment line that names the
    // key.
    m_root.writeBytes(q("sites/My Site.ini"),
                      "[SETTINGS]\r\nFTP_SERVER=ftp.example\r\nLOGIN_PASSWORD=hunter2\r\n"
                      "login_password = again\r\nREMOTE_PATH=s3cret\r\n; LOGIN_PASSWORD=kept comment\r\n");
    m_root.writeBytes(q("sites/My Site EMAIL_UPDATE.scp"), "update");
    m_root.writeBytes(q("sites/My Site HTTP_NEW.scp"), "new");
    m_root.writeBytes(q("cat/My Site Cat2.cat"), "c2");
    m_root.writeBytes(q("sites/My Site FTP_NEW.scp"), "ftp");
    EngineContribution contribution(m_global.tree());
    // attachments takes the engine name and the password to hide, and returns pairs of file name
    // and content.
    const auto attached = contribution.attachments(q("My Site"), q("s3cret"));
    QStringList names;
    for (const auto &a : attached)
        names.append(a.first);
    // The order is fixed whatever order the files were written in: settings file, category file
    // from cat/, then the HTTP_NEW, FTP_NEW and EMAIL_UPDATE scripts.
    EXPECT_EQ(names, (QStringList{q("My Site.ini"), q("My Site Cat2.cat"), q("My Site HTTP_NEW.scp"),
                                  q("My Site FTP_NEW.scp"), q("My Site EMAIL_UPDATE.scp")}));
    // In the attached copy, every LOGIN_PASSWORD value is emptied in any letter case, and the text
    // before "=" is kept. Any other value equal to the given password is emptied too, and the
    // comment line passes unchanged.
    EXPECT_EQ(attached.first().second,
              QByteArray("[SETTINGS]\r\nFTP_SERVER=ftp.example\r\nLOGIN_PASSWORD=\r\nlogin_password =\r\n"
                         "REMOTE_PATH=\r\n; LOGIN_PASSWORD=kept comment\r\n"));
    EXPECT_EQ(attached.at(2).second, QByteArray("new"));
    // The file on disk keeps its password.
    EXPECT_TRUE(m_root.readBytes(q("sites/My Site.ini")).contains("LOGIN_PASSWORD=hunter2"));

    // An engine with no files gives an empty list, and an empty password is accepted.
    EXPECT_TRUE(contribution.attachments(q("Nothing Here"), QString()).isEmpty());
}

TEST(EngineContributionContact, NeedsANameAndAnAddress)
{
    struct Case
    {
        const char *contact;
        const char *email;
        bool complete;
    };
    // These cases count a profile as complete with a contact and an address containing "@". It is
    // incomplete when the contact is empty, the address is empty, or the address has dots but no
    // "@".
    for (const Case &c : {Case{"Ann", "ann@example.com", true}, Case{"", "ann@example.com", false},
                          Case{"Ann", "ann.example.com", false}, Case{"Ann", "", false}}) {
        SCOPED_TRACE(std::string(c.contact) + " " + c.email);
        CompanyProfile company;
        company.CONTACT = q(c.contact);
        company.CEMAIL = q(c.email);
        EXPECT_EQ(EngineContribution::contactComplete(company), c.complete);
    }
}

} // namespace
