/*
 * Tests for the company and application profile stores on a temporary data tree: creating,
 * loading, saving and deleting, the names each accepts, the exact file bytes written, and the
 * Workspace state and signals each changes. The ProfilesTest fixture builds an AppContext over a
 * Workspace and a MemoryFlagStore, makes the two stores from its companies() and applications(),
 * creates the data directories and counts three Workspace signals. Every test drives the stores
 * through the one Workspace, so a load, edit or delete is seen in the fields, lists and changed
 * marks checked next. snapshot compares the whole tree before and after an action to show that it
 * wrote nothing. The last tests check pure rules: the long release date, the eight-character name
 * check and the key filters.
 */
#include "TempDataRoot.h"
#include "platform/FileError.h"
#include "platform/FlagStore.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "shell/AppContext.h"
#include "store/KeyFilters.h"
#include "store/Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

namespace {

using NewName = ProfileNames::NewNameResult;

/// Every file of the tree with its bytes, to show that an action wrote nothing.
QMap<QString, QByteArray> snapshot(const TempDataRoot &root)
{
    QMap<QString, QByteArray> files;
    // Recurses into subdirectories and lists only files, so directories are not part of a
    // snapshot.
    QDirIterator it(root.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Keys are paths relative to the root, so readBytes can take them and two snapshots of the
        // same tree compare equal.
        const QString relative = QDir(root.path()).relativeFilePath(it.next());
        files.insert(relative, root.readBytes(relative));
    }
    return files;
}

// The bytes of a company file with only a name: every key in save order, each with an empty value
// and followed by CR LF. Tests replace the name to get the file of another company.
const QByteArray EmptyAcmeFile = "[COMPANY]\r\nCONAME=Acme\r\nBHSID=\r\nCONTACT=\r\nCTITLE=\r\nCEMAIL=\r\n"
                                 "CPHONE=\r\nCFAX=\r\nCADDR=\r\nCCITY=\r\nCSTATE=\r\nCZIP=\r\nCCOUNTRY=\r\n"
                                 "CURL=\r\nCCMAIL=\r\n";

/// A data tree with its directories, a workspace and the two stores; counts
/// the signals the windows and the site list listen to.
class ProfilesTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: m_root, m_flags and m_workspace come before
    // m_global, which is given them, and m_global comes before the two stores made from it.
    ProfilesTest()
        : m_global(m_workspace, m_flags, m_root.path()), m_companies(m_global.companies()), m_applications(m_global.applications())
    {
        // The data directories exist before any test writes a file or calls a store.
        m_global.CreateDataDirectories();
        // Each lambda only counts. The tests compare the counts to show how often an action asked
        // for the site list to be rebuilt, or rebuilt when empty, or for the company to be
        // reloaded.
        QObject::connect(&m_workspace, &Workspace::siteListBuildRequested, [this] { ++m_siteListBuilds; });
        QObject::connect(&m_workspace, &Workspace::siteListBuildIfEmptyRequested,
                         [this] { ++m_siteListBuildsIfEmpty; });
        QObject::connect(&m_workspace, &Workspace::companyReloaded, [this] { ++m_companyReloads; });
    }

    void write(const QString &relative, const QByteArray &bytes) { m_root.writeBytes(relative, bytes); }
    QByteArray read(const QString &relative) const { return m_root.readBytes(relative); }
    bool exists(const QString &relative) const { return QFileInfo::exists(m_root.file(relative)); }

    /// Companies Acme (with a file) and Bolt (with a file), listed and Acme loaded.
    void givenAcmeAndBolt()
    {
        write(QStringLiteral("companies/companies.dat"), "Acme\r\nBolt\r\n");
        write(QStringLiteral("companies/Acme.dat"),
              "[COMPANY]\r\nCONAME=Acme\r\nCONTACT=Ann\r\nCPHONE=555\r\n");
        write(QStringLiteral("companies/Bolt.dat"),
              "[COMPANY]\r\nCONAME=Bolt\r\nCONTACT=Bob\r\nBHSID=77\r\n");
        // A failing ASSERT here returns only from this helper, so the calling test goes on, but
        // gtest still records the failure.
        ASSERT_TRUE(m_companies.LoadCompanyList());
        // Afterwards Acme is the company shown, with CONTACT Ann from its file.
        m_companies.LoadCompany(QStringLiteral("Acme"));
    }

    TempDataRoot m_root;
    MemoryFlagStore m_flags;
    Workspace m_workspace;
    AppContext m_global;
    CompanyStore m_companies;
    ApplicationStore m_applications;
    // Counts of the three signals, raised by the lambdas connected in the constructor.
    int m_siteListBuilds = 0;
    int m_siteListBuildsIfEmpty = 0;
    int m_companyReloads = 0;
};

} // namespace

// --- Companies

TEST_F(ProfilesTest, NewCompaniesTakeTheirSortedPlaceWithAFileOfEmptyFields)
{
    // The names are added out of order and in mixed letter case. The list checked below is sorted
    // without regard to case, with the accented name after Zeta.
    for (const char *name : {"Zeta", "Alpha", "\xC3\xA9lan", "beta"}) {
        const NewName result = m_companies.NewCompany(QString::fromUtf8(name));
        EXPECT_EQ(result.kind, NewName::Created) << name;
    }
    EXPECT_EQ(m_workspace.companyList,
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Zeta"),
                           QString::fromUtf8("\xC3\xA9lan")}));
    // The list file in the ANSI code page, CR LF after every entry.
    EXPECT_EQ(read(QStringLiteral("companies/companies.dat")),
              QByteArray("Alpha\r\nbeta\r\nZeta\r\n\xE9lan\r\n"));

    // The last one added is shown, with empty fields, saved, unchanged.
    EXPECT_EQ(m_workspace.company.CONAME, QStringLiteral("beta"));
    // A created company counts as saved: no changed mark and no adding state remains.
    EXPECT_FALSE(m_workspace.companyChanged);
    EXPECT_FALSE(m_workspace.addingCompany);
    // Alpha's file differs from the empty Acme file only in CONAME.
    QByteArray alpha = EmptyAcmeFile;
    alpha.replace("CONAME=Acme", "CONAME=Alpha");
    EXPECT_EQ(read(QStringLiteral("companies/Alpha.dat")), alpha);
    // The file name keeps the accented letter as given.
    EXPECT_TRUE(exists(QString::fromUtf8("companies/\xC3\xA9lan.dat")));
}

TEST_F(ProfilesTest, NewCompanyRefusesDuplicatesInAnyLetterCaseAndNamesThatCannotNameAFile)
{
    givenAcmeAndBolt();
    // The unsaved edit turns the changed mark on, and every refused attempt below must leave it
    // on.
    m_companies.setField(&CompanyProfile::CPHONE, QStringLiteral("edited"));
    const auto filesBefore = snapshot(m_root);
    const CompanyProfile shownBefore = m_workspace.company;

    struct Case
    {
        const char *label;
        QString typed;
        NewName::Kind kind;
    };
    // Leading blanks are removed before the duplicate check, so "  BOLT" matches Bolt. A
    // 252-character name plus ".dat" makes 256 characters, one more than a Linux file name can
    // hold. Companies is refused because Companies.dat would match the list file companies.dat.
    const Case cases[] = {
        {"exact duplicate", QStringLiteral("Acme"), NewName::Duplicate},
        {"duplicate in other letter case", QStringLiteral("acme"), NewName::Duplicate},
        {"duplicate after the leading blanks go", QStringLiteral("  BOLT"), NewName::Duplicate},
        {"empty", QString(), NewName::Empty},
        {"blanks only", QStringLiteral("   "), NewName::Empty},
        {"slash", QStringLiteral("Acme/Sub"), NewName::Refused},
        {"parent directory", QStringLiteral(".."), NewName::Refused},
        {"current directory", QStringLiteral("."), NewName::Refused},
        {"NUL", QString::fromLatin1("Ac\0me", 5), NewName::Refused},
        {"tab", QStringLiteral("Ac\tme"), NewName::Refused},
        {"line break", QStringLiteral("Ac\r\nme"), NewName::Refused},
        {"C1 control", QStringLiteral("Ac\u0085me"), NewName::Refused},
        {"outside the ANSI code page", QStringLiteral("Acme \u65e5\u672c"), NewName::Refused},
        {"too long for a file name", QString(252, u'x'), NewName::Refused},
        {"the company list's own name", QStringLiteral("Companies"), NewName::Refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const NewName result = m_companies.NewCompany(c.typed);
        EXPECT_EQ(result.kind, c.kind);
        // Only a refused name comes with a problem text. Duplicate and empty names have none.
        EXPECT_EQ(result.problem.isEmpty(), c.kind != NewName::Refused);
        EXPECT_EQ(m_workspace.companyList, (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt")}));
        EXPECT_EQ(m_workspace.company, shownBefore);
        EXPECT_TRUE(m_workspace.companyChanged);
        EXPECT_FALSE(m_workspace.addingCompany);
        // No file was written, not even the file of the edited Acme.
        EXPECT_EQ(snapshot(m_root), filesBefore);
    }

    // Names a Linux file name can hold pass: dots inside, a back slash, a
    // trailing blank (kept), leading blanks (removed).
    const NewName dots = m_companies.NewCompany(QStringLiteral("  ...Co. \\ Ltd "));
    EXPECT_EQ(dots.kind, NewName::Created);
    EXPECT_EQ(dots.name, QStringLiteral("...Co. \\ Ltd "));
    // The name starts with a dot and so sorts before Acme.
    EXPECT_EQ(m_workspace.companyList.first(), QStringLiteral("...Co. \\ Ltd "));
    EXPECT_TRUE(exists(QStringLiteral("companies/...Co. \\ Ltd .dat")));
}

TEST_F(ProfilesTest, SavingACompanyWritesTheFourteenKeysInOrder)
{
    write(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    ASSERT_TRUE(m_companies.LoadCompanyList());
    m_companies.LoadCompany(QStringLiteral("Acme"));
    EXPECT_EQ(m_workspace.company.CONAME, QStringLiteral("Acme"));

    // Every key except CONAME gets v1, v2 and so on in keys() order, so the saved file shows that
    // this order is the write order.
    int value = 0;
    for (const CompanyProfile::Key &key : CompanyProfile::keys()) {
        if (key.field == &CompanyProfile::CONAME)
            continue;
        // BHSID is set through assignBhsId and not through setField.
        if (key.field == &CompanyProfile::BHSID)
            m_companies.assignBhsId(QStringLiteral("v%1").arg(++value));
        else
            m_companies.setField(key.field, QStringLiteral("v%1").arg(++value));
        EXPECT_TRUE(m_workspace.companyChanged) << key.name;
        m_workspace.companyChanged = false;
    }
    // CCITY already holds v8, being the eighth key after CONAME. Setting the value it already
    // holds leaves the mark off.
    m_companies.setField(&CompanyProfile::CCITY, QStringLiteral("v8"));
    EXPECT_FALSE(m_workspace.companyChanged) << "an unchanged value sets no mark";
    // The mark is set by hand so that the check after SaveCompany shows that saving clears it.
    m_workspace.companyChanged = true;
    m_companies.SaveCompany();
    EXPECT_FALSE(m_workspace.companyChanged);
    EXPECT_EQ(
        read(QStringLiteral("companies/Acme.dat")),
        QByteArray("[COMPANY]\r\nCONAME=Acme\r\nBHSID=v1\r\nCONTACT=v2\r\nCTITLE=v3\r\nCEMAIL=v4\r\n"
                   "CPHONE=v5\r\nCFAX=v6\r\nCADDR=v7\r\nCCITY=v8\r\nCSTATE=v9\r\nCZIP=v10\r\nCCOUNTRY=v11\r\n"
                   "CURL=v12\r\nCCMAIL=v13\r\n"));
    // Saving leaves the list alone.
    EXPECT_EQ(read(QStringLiteral("companies/companies.dat")), QByteArray("Acme\r\n"));

    // Loaded back, in other letter case of the keys and the file name too.
    write(QStringLiteral("companies/Acme.dat"), QByteArray());
    QDir(m_root.file(QStringLiteral("companies"))).remove(QStringLiteral("Acme.dat"));
    write(QStringLiteral("companies/ACME.DAT"), "[company]\r\ncphone = 123 \r\nbhsid=9\r\n");
    m_workspace.companyChanged = true;
    m_companies.LoadCompany(QStringLiteral("Acme"));
    EXPECT_EQ(m_workspace.company.CPHONE, QStringLiteral("123"));
    EXPECT_EQ(m_workspace.company.BHSID, QStringLiteral("9"));
    // A key missing from the file loads as empty and replaces the earlier value v2.
    EXPECT_TRUE(m_workspace.company.CONTACT.isEmpty());
    // Loading clears the mark that was set just before it.
    EXPECT_FALSE(m_workspace.companyChanged);
}

TEST_F(ProfilesTest, LoadingACompanyWithoutFileEmptiesTheFieldsAndNothingLoadsWhileAdding)
{
    givenAcmeAndBolt();
    EXPECT_EQ(m_workspace.company.CONTACT, QStringLiteral("Ann"));
    write(QStringLiteral("companies/companies.dat"), "Acme\r\nBolt\r\nNofile\r\n");
    ASSERT_TRUE(m_companies.LoadCompanyList());

    // While addingCompany is set, LoadCompany keeps the company shown.
    m_workspace.addingCompany = true;
    m_companies.LoadCompany(QStringLiteral("Bolt"));
    EXPECT_EQ(m_workspace.company.CONAME, QStringLiteral("Acme"));
    m_workspace.addingCompany = false;
    // An empty name loads nothing either.
    m_companies.LoadCompany(QString());
    EXPECT_EQ(m_workspace.company.CONAME, QStringLiteral("Acme"));

    m_companies.setField(&CompanyProfile::CONTACT, QStringLiteral("edited"));
    // A listed company without a file loads as empty fields with only CONAME set. The unsaved edit
    // is dropped and no file is created.
    m_companies.LoadCompany(QStringLiteral("Nofile"));
    CompanyProfile nofile;
    nofile.CONAME = QStringLiteral("Nofile");
    EXPECT_EQ(m_workspace.company, nofile);
    EXPECT_FALSE(m_workspace.companyChanged);
    EXPECT_FALSE(exists(QStringLiteral("companies/Nofile.dat")));
}

TEST_F(ProfilesTest, DeletingTheOnlyCompanyEmptiesTheListAndKeepsFieldsAndFile)
{
    write(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    write(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\nCONTACT=Ann\r\n");
    ASSERT_TRUE(m_companies.LoadCompanyList());
    m_companies.LoadCompany(QStringLiteral("Acme"));

    // The list file is written as zero bytes once its only entry is gone, and the company file is
    // not removed.
    ASSERT_TRUE(m_companies.DeleteCompany());
    EXPECT_TRUE(m_workspace.companyList.isEmpty());
    EXPECT_EQ(read(QStringLiteral("companies/companies.dat")), QByteArray());
    EXPECT_TRUE(m_workspace.company.CONAME.isEmpty()) << "the selector is empty";
    EXPECT_EQ(m_workspace.company.CONTACT, QStringLiteral("Ann"));
    EXPECT_EQ(read(QStringLiteral("companies/Acme.dat")),
              QByteArray("[COMPANY]\r\nCONAME=Acme\r\nCONTACT=Ann\r\n"));

    // With no company shown there is nothing to delete.
    const auto before = snapshot(m_root);
    // With CONAME empty, DeleteCompany returns false and writes nothing.
    EXPECT_FALSE(m_companies.DeleteCompany());
    EXPECT_EQ(snapshot(m_root), before);
}

TEST_F(ProfilesTest, DeletingACompanyLoadsTheFirstOneLeft)
{
    givenAcmeAndBolt();
    m_companies.LoadCompany(QStringLiteral("Bolt"));
    // The unsaved edit of Bolt is dropped. After the delete the first company left, Acme, is
    // loaded from its file with the mark clear.
    m_companies.setField(&CompanyProfile::CPHONE, QStringLiteral("edited"));
    ASSERT_TRUE(m_companies.DeleteCompany());
    EXPECT_EQ(read(QStringLiteral("companies/companies.dat")), QByteArray("Acme\r\n"));
    EXPECT_EQ(m_workspace.company.CONAME, QStringLiteral("Acme"));
    EXPECT_EQ(m_workspace.company.CONTACT, QStringLiteral("Ann"));
    EXPECT_FALSE(m_workspace.companyChanged);
    // Bolt's file stays on disk; only the list loses the entry.
    EXPECT_TRUE(exists(QStringLiteral("companies/Bolt.dat")));
}

TEST_F(ProfilesTest, ACompanyThatCannotBeWrittenKeepsItsMark)
{
    write(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    ASSERT_TRUE(m_companies.LoadCompanyList());
    m_companies.LoadCompany(QStringLiteral("Acme"));
    m_companies.setField(&CompanyProfile::CONTACT, QStringLiteral("Ann"));
    // A directory where the company file should go.
    ASSERT_TRUE(QDir().mkpath(m_root.file(QStringLiteral("companies/Acme.dat"))));
    EXPECT_THROW(m_companies.SaveCompany(), FileError);
    // The failed save throws FileError and leaves the changed mark on, so the edit still counts as
    // unsaved.
    EXPECT_TRUE(m_workspace.companyChanged);
}

// --- Applications

namespace {

/// The application file a new application "Tool2" gets while Acme is the
/// company and the choices shown are those of the application before.
const QByteArray NewTool2File =
    "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nFILENAME=\r\nNAME=Tool2\r\n8CHAR=\r\n"
    "VERSION=\r\nDAY=\r\nMONTH=\r\nYEAR=\r\nPLATFORM=Windows 95\r\nDSTATUS=Author\r\n"
    "SIZE32=\r\nINSTSIZE32=\r\nSIZE16=\r\nINSTSIZE16=\r\nPRICE=\r\nSTATUS=Shareware\r\n"
    "EVAL=\r\nXDATE=\r\nXDAYS=\r\ninstaller=Custom installer\r\nAPPURL=\r\nDL1_32=\r\n"
    "DL2_32=\r\nDL3_32=\r\nDL4_32=\r\nDL1_16=\r\nDL2_16=\r\nDL3_16=\r\nDL4_16=\r\n"
    "SHOT=\r\nGIF=\r\nICO=\r\nPATH=\r\nICOPATH=\r\nGIFPATH=\r\nSCREENPATH=\r\n"
    "OTHERPATH=\r\nSHORTDESC=\r\n";

// CONAME is acme in lower case, unlike the listed Acme. PRICE comes after installer, not in save
// order, so loading does not depend on key order.
const QByteArray ToolFile =
    "[COMPANY]\r\nCONAME=acme\r\n[APPINFO]\r\nFILENAME=tool.zip\r\nNAME=Tool\r\n"
    "8CHAR=tool\r\nVERSION=1.0\r\nDAY=5\r\nMONTH=09\r\nYEAR=99\r\nPLATFORM=Windows 95\r\n"
    "DSTATUS=Author\r\nSTATUS=Shareware\r\ninstaller=Custom installer\r\nPRICE=10.00\r\n";

} // namespace

TEST_F(ProfilesTest, LoadingAnApplicationSelectsItsCompanyInAnyLetterCase)
{
    givenAcmeAndBolt();
    // Bolt is shown with an unsaved edit, so the check of Acme below shows that the edit was
    // discarded.
    m_companies.LoadCompany(QStringLiteral("Bolt"));
    m_companies.setField(&CompanyProfile::CPHONE, QStringLiteral("edited"));
    write(QStringLiteral("data/Tool.dat"), ToolFile);
    write(QStringLiteral("data/Tool.lds"), "Long\r\ntext");
    write(QStringLiteral("data/Tool.nts"), "Notes");
    m_workspace.applicationList = {QStringLiteral("Tool")};
    // The mark is set so that the load can be seen to clear it.
    m_workspace.applicationChanged = true;

    m_applications.LoadApplication(QStringLiteral("Tool"));
    const ApplicationProfile &app = m_workspace.application;
    EXPECT_EQ(app.name, QStringLiteral("Tool"));
    // The application keeps its own spelling of the company, acme.
    EXPECT_EQ(app.CONAME, QStringLiteral("acme"));
    EXPECT_EQ(app.FILENAME, QStringLiteral("tool.zip"));
    EXPECT_EQ(app.MONTH, QStringLiteral("09"));
    EXPECT_EQ(app.installer, QStringLiteral("Custom installer"));
    EXPECT_EQ(app.longDescription, QStringLiteral("Long\r\ntext"));
    EXPECT_EQ(app.notesToReviewer, QStringLiteral("Notes"));
    // DAY 5, MONTH 09 and YEAR 99 give the day, the month name and a four-digit year.
    EXPECT_EQ(ApplicationStore::longdatep(app), QStringLiteral("5-Sep-1999"));
    EXPECT_FALSE(m_workspace.applicationChanged);
    EXPECT_EQ(m_workspace.settings.LastAppLoaded, QStringLiteral("Tool"));
    // One load asks once for the site list to be rebuilt.
    EXPECT_EQ(m_siteListBuilds, 1);

    // The listed company, loaded, its edits discarded.
    EXPECT_EQ(m_workspace.company.CONAME, QStringLiteral("Acme"));
    EXPECT_EQ(m_workspace.company.CONTACT, QStringLiteral("Ann"));
    EXPECT_FALSE(m_workspace.companyChanged);
}

TEST_F(ProfilesTest, AnApplicationWhoseCompanyWasDeletedLoadsWithoutCompany)
{
    givenAcmeAndBolt();
    const QByteArray boltFile = read(QStringLiteral("companies/Bolt.dat"));
    m_companies.LoadCompany(QStringLiteral("Bolt"));
    // Old names a company that is not in the list, and NoCompany has no COMPANY section. Both load
    // with no company.
    write(QStringLiteral("data/Old.dat"), "[COMPANY]\r\nCONAME=Gone Inc\r\n[APPINFO]\r\nVERSION=2\r\n");
    write(QStringLiteral("data/NoCompany.dat"), "[APPINFO]\r\nVERSION=3\r\n");

    for (const QString &name : {QStringLiteral("Old"), QStringLiteral("NoCompany")}) {
        SCOPED_TRACE(name.toStdString());
        // Bolt is loaded again before each case, so an empty company after the load comes from the
        // application itself.
        m_companies.LoadCompany(QStringLiteral("Bolt"));
        m_applications.LoadApplication(name);
        EXPECT_TRUE(m_workspace.company.CONAME.isEmpty());
        EXPECT_EQ(m_workspace.company, CompanyProfile());
        // Replacing Bolt by an empty company does not write Bolt's file.
        EXPECT_EQ(read(QStringLiteral("companies/Bolt.dat")), boltFile);
        EXPECT_FALSE(m_workspace.application.VERSION.isEmpty());
    }

    // Saving it then records no company.
    m_applications.SaveApplication();
    EXPECT_TRUE(read(QStringLiteral("data/NoCompany.dat")).endsWith("\r\n[COMPANY]\r\nCONAME=\r\n"));
}

TEST_F(ProfilesTest, ANewApplicationIsSavedAtOnceWithTheChoicesShownBefore)
{
    givenAcmeAndBolt();
    write(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    write(QStringLiteral("data/Tool.dat"), ToolFile);
    write(QStringLiteral("data/Tool.lds"), "Long");
    ASSERT_TRUE(m_global.applications().LoadApplicationList());
    m_applications.LoadApplication(QStringLiteral("Tool"));
    // A value the new application must not take over.
    m_workspace.application.specialRequirements = QStringLiteral("DirectX");
    // Reset so that only what NewApplication asks for is counted.
    m_siteListBuilds = 0;

    // Leading blanks are removed from the typed name.
    const NewName result = m_applications.NewApplication(QStringLiteral("  Tool2"));
    ASSERT_EQ(result.kind, NewName::Created);
    EXPECT_EQ(result.name, QStringLiteral("Tool2"));
    EXPECT_EQ(m_workspace.applicationList, (QStringList{QStringLiteral("Tool"), QStringLiteral("Tool2")}));
    EXPECT_EQ(read(QStringLiteral("data/Applications.dat")), QByteArray("Tool\r\nTool2\r\n"));
    EXPECT_EQ(m_workspace.settings.LastAppLoaded, QStringLiteral("Tool2"));

    // The new file takes the company and the choices PLATFORM, DSTATUS, STATUS and installer from
    // the application shown before. Every other APPINFO key is empty.
    EXPECT_EQ(read(QStringLiteral("data/Tool2.dat")), NewTool2File);
    // Both side files are created, with zero bytes.
    EXPECT_TRUE(exists(QStringLiteral("data/Tool2.lds")));
    EXPECT_EQ(read(QStringLiteral("data/Tool2.lds")), QByteArray());
    EXPECT_EQ(read(QStringLiteral("data/Tool2.nts")), QByteArray());
    EXPECT_TRUE(read(QStringLiteral("companies/Acme.dat")).endsWith("\r\nCCMAIL=\r\n"))
        << "the company is saved with the application";

    const ApplicationProfile &app = m_workspace.application;
    EXPECT_EQ(app.name, QStringLiteral("Tool2"));
    EXPECT_TRUE(app.VERSION.isEmpty());
    EXPECT_TRUE(app.longDescription.isEmpty());
    EXPECT_TRUE(app.specialRequirements.isEmpty());
    EXPECT_FALSE(m_workspace.applicationChanged);
    // The site list keeps its rows: it is built only when it has none.
    EXPECT_EQ(m_siteListBuilds, 0);
    EXPECT_EQ(m_siteListBuildsIfEmpty, 1);
}

TEST_F(ProfilesTest, NewApplicationRefusesDuplicatesInAnyLetterCaseAndFileNamesOfTheProgram)
{
    write(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    ASSERT_TRUE(m_global.applications().LoadApplicationList());
    const auto before = snapshot(m_root);
    struct Case
    {
        const char *label;
        QString typed;
        NewName::Kind kind;
    };
    const Case cases[] = {
        {"exact duplicate", QStringLiteral("Tool"), NewName::Duplicate},
        {"duplicate in other letter case", QStringLiteral("tool"), NewName::Duplicate},
        {"empty", QString(), NewName::Empty},
        {"the application list's own name", QStringLiteral("applications"), NewName::Refused},
        {"a site list file's name", QStringLiteral("Tool_sites"), NewName::Refused},
        {"slash", QStringLiteral("../Tool"), NewName::Refused},
        {"control character", QStringLiteral("To\nol"), NewName::Refused},
        {"too long with the site list suffix", QString(246, u'x'), NewName::Refused},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Every refusal leaves the list and the whole tree as they were.
        EXPECT_EQ(m_applications.NewApplication(c.typed).kind, c.kind);
        EXPECT_EQ(m_workspace.applicationList, QStringList{QStringLiteral("Tool")});
        EXPECT_EQ(snapshot(m_root), before);
    }
    // 245 characters plus "_sites.dat" make 255, the longest name that still passes.
    EXPECT_EQ(m_applications.NewApplication(QString(245, u'x')).kind, NewName::Created);
}

TEST_F(ProfilesTest, DeletingAnApplicationRemovesOnlyItsSiteList)
{
    write(QStringLiteral("data/Applications.dat"), "One\r\nTwo\r\n");
    // The site list files are written in mixed letter case to show that the delete finds them
    // without regard to case.
    for (const char *file : {"data/One.dat", "data/One.lds", "data/One.nts", "data/one_sites.DAT",
                             "data/Two.dat", "data/Two_SITES.dat"})
        write(QString::fromLatin1(file), "x");
    // Two gets a real file, so loading it after the delete gives VERSION 2.
    write(QStringLiteral("data/Two.dat"), "[APPINFO]\r\nVERSION=2\r\n");
    ASSERT_TRUE(m_global.applications().LoadApplicationList());
    m_applications.LoadApplication(QStringLiteral("One"));
    m_siteListBuilds = 0;

    // Deleting One removes only one_sites.DAT. Its .dat, .lds and .nts files remain, the first
    // application left, Two, is loaded, and the site list is rebuilt once.
    ASSERT_TRUE(m_applications.DeleteApplication());
    EXPECT_FALSE(exists(QStringLiteral("data/one_sites.DAT")));
    for (const char *file : {"data/One.dat", "data/One.lds", "data/One.nts", "data/Two_SITES.dat"})
        EXPECT_TRUE(exists(QString::fromLatin1(file))) << file;
    EXPECT_EQ(read(QStringLiteral("data/Applications.dat")), QByteArray("Two\r\n"));
    EXPECT_EQ(m_workspace.application.name, QStringLiteral("Two"));
    EXPECT_EQ(m_workspace.application.VERSION, QStringLiteral("2"));
    EXPECT_EQ(m_siteListBuilds, 1);

    // The last one: an empty list file, the fields empty but the choices.
    m_workspace.application.PLATFORM = QStringLiteral("Windows NT");
    m_workspace.application.DSTATUS = QStringLiteral("User");
    ASSERT_TRUE(m_applications.DeleteApplication());
    EXPECT_FALSE(exists(QStringLiteral("data/Two_SITES.dat")));
    EXPECT_EQ(read(QStringLiteral("data/Applications.dat")), QByteArray());
    ApplicationProfile expected;
    expected.PLATFORM = QStringLiteral("Windows NT");
    expected.DSTATUS = QStringLiteral("User");
    // A default profile holds "None" in specialRequirements, but after the last delete the field
    // is empty, so the expected value is cleared.
    expected.specialRequirements.clear();
    EXPECT_EQ(m_workspace.application, expected);
    EXPECT_FALSE(m_workspace.applicationChanged);
    // With no application left, DeleteApplication returns false.
    EXPECT_FALSE(m_applications.DeleteApplication());
}

TEST_F(ProfilesTest, SideFilesThatAreMissingOrUnreadableGiveEmptyTexts)
{
    write(QStringLiteral("data/A.lds"), "Description of A");
    write(QStringLiteral("data/A.nts"), "Notes of A");
    ASSERT_TRUE(QDir().mkpath(m_root.file(QStringLiteral("data/C.nts")))); // cannot be read as a file
    m_applications.LoadApplication(QStringLiteral("A"));
    ASSERT_EQ(m_workspace.application.longDescription, QStringLiteral("Description of A"));
    // B has no files, so its texts are empty and not kept from A.
    m_applications.LoadApplication(QStringLiteral("B"));
    EXPECT_TRUE(m_workspace.application.longDescription.isEmpty());
    EXPECT_TRUE(m_workspace.application.notesToReviewer.isEmpty());
    // A is loaded again so that C's empty notes can only come from the unreadable .nts path.
    m_applications.LoadApplication(QStringLiteral("A"));
    m_applications.LoadApplication(QStringLiteral("C"));
    EXPECT_TRUE(m_workspace.application.notesToReviewer.isEmpty());
    // Each of the four loads rebuilds the site list once, whether or not its files exist.
    EXPECT_EQ(m_siteListBuilds, 4);
}

TEST_F(ProfilesTest, SavingAnApplicationWritesEveryKeyInOrderAndTheSideFiles)
{
    givenAcmeAndBolt();
    // An existing file keeps its other lines; keys are replaced in place.
    write(QStringLiteral("data/Full.dat"), "; comment\r\n[APPINFO]\r\nVERSION=old\r\nEXTRA=kept\r\n");
    // Full.dat has no COMPANY section, so no company is shown. Bolt is loaded next, and its name
    // is saved with the application.
    m_applications.LoadApplication(QStringLiteral("Full"));
    EXPECT_TRUE(m_workspace.company.CONAME.isEmpty());
    m_companies.LoadCompany(QStringLiteral("Bolt"));
    int n = 0;
    // Every APPINFO key is set to 1, 2 and so on in appInfoKeys order. The saved bytes show that
    // NAME takes no number and is written as the application name, Full.
    for (const ApplicationProfile::Key &key : ApplicationProfile::appInfoKeys())
        m_applications.setField(key.field, QStringLiteral("%1").arg(++n));
    m_applications.setField(&ApplicationProfile::longDescription, QStringLiteral("line 1\nline 2"));
    m_applications.setField(&ApplicationProfile::notesToReviewer, QStringLiteral("note"));
    m_applications.setField(&ApplicationProfile::specialRequirements, QStringLiteral("not stored"));
    EXPECT_TRUE(m_workspace.applicationChanged);

    // The file keeps its comment, keeps VERSION in its old place and keeps the foreign EXTRA key.
    // The other keys follow at the end of APPINFO, and COMPANY is added after it.
    m_applications.SaveApplicationProfile();
    EXPECT_FALSE(m_workspace.applicationChanged);
    // Saving copies the name of the company shown into the application.
    EXPECT_EQ(m_workspace.application.CONAME, QStringLiteral("Bolt"));
    EXPECT_EQ(
        read(QStringLiteral("data/Full.dat")),
        QByteArray(
            "; comment\r\n[APPINFO]\r\nVERSION=3\r\nEXTRA=kept\r\nFILENAME=1\r\nNAME=Full\r\n8CHAR=2\r\n"
            "DAY=4\r\nMONTH=5\r\nYEAR=6\r\nPLATFORM=7\r\nDSTATUS=8\r\nSIZE32=9\r\nINSTSIZE32=10\r\n"
            "SIZE16=11\r\nINSTSIZE16=12\r\nPRICE=13\r\nSTATUS=14\r\nEVAL=15\r\nXDATE=16\r\nXDAYS=17\r\n"
            "installer=18\r\nAPPURL=19\r\nDL1_32=20\r\nDL2_32=21\r\nDL3_32=22\r\nDL4_32=23\r\n"
            "DL1_16=24\r\nDL2_16=25\r\nDL3_16=26\r\nDL4_16=27\r\nSHOT=28\r\nGIF=29\r\nICO=30\r\n"
            "PATH=31\r\nICOPATH=32\r\nGIFPATH=33\r\nSCREENPATH=34\r\nOTHERPATH=35\r\nSHORTDESC=36\r\n"
            "[COMPANY]\r\nCONAME=Bolt\r\n"));
    // The LF in the long description is written as CR LF. The special requirements go to no file.
    EXPECT_EQ(read(QStringLiteral("data/Full.lds")), QByteArray("line 1\r\nline 2"));
    EXPECT_EQ(read(QStringLiteral("data/Full.nts")), QByteArray("note"));

    // A new file holds its two sections in order.
    m_workspace.application.name = QStringLiteral("Fresh");
    m_applications.SaveApplicationProfile();
    EXPECT_TRUE(
        read(QStringLiteral("data/Fresh.dat"))
            .startsWith("[COMPANY]\r\nCONAME=Bolt\r\n[APPINFO]\r\nFILENAME=1\r\nNAME=Fresh\r\n8CHAR=2\r\n"));
    EXPECT_FALSE(read(QStringLiteral("data/Fresh.dat")).contains("not stored"));

    // Without a name nothing is written.
    m_workspace.application.name.clear();
    const auto before = snapshot(m_root);
    m_applications.SaveApplicationProfile();
    EXPECT_EQ(snapshot(m_root), before);
}

TEST_F(ProfilesTest, ChangedMarkAndSpecialRequirements)
{
    // A default application holds "None" as its special requirements, and loading A keeps that
    // value.
    EXPECT_EQ(m_workspace.application.specialRequirements, QStringLiteral("None"));
    write(QStringLiteral("data/A.dat"), "[APPINFO]\r\nVERSION=1\r\nPLATFORM=Windows NT\r\n");
    m_applications.LoadApplication(QStringLiteral("A"));
    EXPECT_EQ(m_workspace.application.specialRequirements, QStringLiteral("None"));

    // Changing the name or the company sets no changed mark. Changing the special requirements
    // does.
    m_applications.setField(&ApplicationProfile::name, QStringLiteral("renamed?"));
    m_applications.setField(&ApplicationProfile::CONAME, QStringLiteral("Other"));
    EXPECT_FALSE(m_workspace.applicationChanged) << "the name and the company set no mark";
    m_applications.setField(&ApplicationProfile::specialRequirements, QStringLiteral("DirectX 9"));
    EXPECT_TRUE(m_workspace.applicationChanged);

    // Loading B, which has no file, clears the mark but keeps the special requirements typed
    // before.
    m_applications.LoadApplication(QStringLiteral("B"));
    EXPECT_FALSE(m_workspace.applicationChanged);
    EXPECT_EQ(m_workspace.application.specialRequirements, QStringLiteral("DirectX 9"));

    m_applications.LoadApplication(QStringLiteral("A"));
    // Clearing empties the fields and the special requirements, keeps the name and PLATFORM, and
    // sets the mark.
    m_applications.ClearApplicationFields();
    EXPECT_TRUE(m_workspace.applicationChanged);
    EXPECT_TRUE(m_workspace.application.specialRequirements.isEmpty());
    EXPECT_TRUE(m_workspace.application.VERSION.isEmpty());
    EXPECT_EQ(m_workspace.application.PLATFORM, QStringLiteral("Windows NT"));
    EXPECT_EQ(m_workspace.application.name, QStringLiteral("A"));
}

TEST_F(ProfilesTest, AMonthOrYearThatIsNoNumberStillLoadsTheWholeProfile)
{
    givenAcmeAndBolt();
    m_companies.LoadCompany(QStringLiteral("Bolt"));
    // MONTH and YEAR are not numbers, yet every key after them is still read, such as SHORTDESC.
    write(QStringLiteral("data/Odd.dat"),
          "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nDAY=5\r\nMONTH=Sept\r\nYEAR=1a\r\nSHORTDESC=end\r\n");
    m_applications.LoadApplication(QStringLiteral("Odd"));
    // Only the day is left in the long date.
    EXPECT_EQ(ApplicationStore::longdatep(m_workspace.application), QStringLiteral("5-"));
    EXPECT_EQ(m_workspace.application.SHORTDESC, QStringLiteral("end"));
    // The company named in the file is loaded and replaces Bolt.
    EXPECT_EQ(m_workspace.company.CONAME, QStringLiteral("Acme"));
    EXPECT_EQ(m_siteListBuilds, 1);
    EXPECT_FALSE(m_workspace.applicationChanged);
}

TEST_F(ProfilesTest, StartUpLoadsTheSortedCompanyListTheFirstApplicationAndItsCompany)
{
    // Set in the flag store that the new AppContext below is given.
    m_flags.setFlag(QString::fromLatin1(AppContext::Convert210), true);
    write(QStringLiteral("companies/companies.dat"), "zulu\r\nBolt\r\nAcme\r\n");
    // These company files hold no CONAME, so the name comes from the list.
    write(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONTACT=Ann\r\n");
    write(QStringLiteral("companies/Bolt.dat"), "[COMPANY]\r\nCONTACT=Bob\r\n");
    write(QStringLiteral("data/Applications.dat"), "Tool\r\nOther\r\n");
    write(QStringLiteral("data/Tool.dat"), "[COMPANY]\r\nCONAME=BOLT\r\n[APPINFO]\r\nVERSION=1\r\n");
    const auto before = snapshot(m_root);

    // A fresh Workspace and AppContext, not the fixture's, so the counts hold only what StartUp
    // does.
    Workspace workspace;
    int companyLoads = 0, siteLists = 0;
    QObject::connect(&workspace, &Workspace::companyReloaded, [&] { ++companyLoads; });
    QObject::connect(&workspace, &Workspace::siteListBuildRequested, [&] { ++siteLists; });
    AppContext global(workspace, m_flags, m_root.path());
    // StartUp sorts the list without regard to case and loads the first listed application, Tool.
    // From Tool's CONAME BOLT it loads the listed company Bolt.
    ASSERT_TRUE(global.StartUp());
    EXPECT_EQ(workspace.companyList,
              (QStringList{QStringLiteral("Acme"), QStringLiteral("Bolt"), QStringLiteral("zulu")}));
    EXPECT_EQ(workspace.application.name, QStringLiteral("Tool"));
    EXPECT_EQ(workspace.company.CONAME, QStringLiteral("Bolt"));
    EXPECT_EQ(workspace.company.CONTACT, QStringLiteral("Bob"));
    // At least two company reloads are expected; the exact number is not fixed.
    EXPECT_GE(companyLoads, 2);
    EXPECT_EQ(siteLists, 1);
    EXPECT_FALSE(workspace.companyChanged);
    EXPECT_FALSE(workspace.applicationChanged);
    // The unsorted list file is not rewritten by the sort.
    EXPECT_EQ(snapshot(m_root), before) << "loading writes nothing";
}

// --- Derived values and input rules

TEST(ApplicationRules, LongReleaseDate)
{
    struct Case
    {
        const char *day, *month, *year, *expected;
    };
    // Two-digit years 80 and 99 become 1980 and 1999, while 79 and 03 become 2079 and 2003. A
    // month outside 1 to 12 or not a number gives no month name, a blank before 3 still gives Mar,
    // and the day is kept as typed, 05 included.
    const Case cases[] = {
        {"7", "13", "80", "7-1980"},
        {"", "2", "79", "Feb-2079"},
        {"", "", "", ""},
        {"5", "09", "99", "5-Sep-1999"},
        {"05", "1", "03", "05-Jan-2003"},
        {"", "12", "", "Dec-"},
        {"31", "0", "", "31-"},
        {"", "", "100", ""},
        {"", "", "0", "200"},
        {"1", "x", "9y", "1-"},
        {"", " 3", "", "Mar-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.day) + "/" + c.month + "/" + c.year);
        EXPECT_EQ(ApplicationStore::longdatep(QString::fromLatin1(c.day), QString::fromLatin1(c.month),
                                              QString::fromLatin1(c.year)),
                  QString::fromLatin1(c.expected));
    }
}

TEST(ApplicationRules, EightCharacterNameCheck)
{
    struct Case
    {
        const char *text;
        bool refused;
        const char *after;
    };
    // A blank, a dot, a slash or either parenthesis refuses the text and empties it. Other text is
    // lower-cased, with hyphen, underscore and '!' allowed, and empty text passes.
    const Case cases[] = {
        {"My App", true, ""},        {"MyApp1", false, "myapp1"},
        {"my_app", false, "my_app"}, {"a.b", true, ""},
        {"a/b", true, ""},           {"(ab", true, ""},
        {"ab)", true, ""},           {"", false, ""},
        {"AB-C!", false, "ab-c!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto check = ApplicationStore::char8nameExit(QString::fromLatin1(c.text));
        EXPECT_EQ(check.refused, c.refused);
        EXPECT_EQ(check.text, QString::fromLatin1(c.after));
    }
    EXPECT_EQ(ApplicationStore::Char8Message,
              QStringLiteral("You can only have alpha-numeric values in this field."));
}

TEST(ApplicationRules, KeyFilters)
{
    using KeyFilters::KeyFilter;
    using KeyFilters::Verdict;
    struct Case
    {
        KeyFilter filter;
        char16_t typed;
        Verdict verdict;
    };
    // The size and month filters accept only ASCII digits and control keys such as backspace and
    // Ctrl+V, and drop anything else with a beep, an Arabic-Indic digit included. The price,
    // dollar, space and selector filters drop without a beep.
    const Case cases[] = {
        {KeyFilter::bytesize32KeyPress, u'0', Verdict::Accept},
        {KeyFilter::bytesize32KeyPress, u'9', Verdict::Accept},
        {KeyFilter::bytesize32KeyPress, u'a', Verdict::DropWithBeep},
        {KeyFilter::bytesize32KeyPress, u'.', Verdict::DropWithBeep},
        {KeyFilter::bytesize32KeyPress, u'\u0663', Verdict::DropWithBeep}, // Arabic-Indic three
        {KeyFilter::bytesize32KeyPress, u'\b', Verdict::Accept},
        {KeyFilter::monthKeyPress, u'1', Verdict::Accept},
        {KeyFilter::monthKeyPress, u'-', Verdict::DropWithBeep},
        {KeyFilter::monthKeyPress, u'\x16', Verdict::Accept}, // Ctrl+V
        {KeyFilter::priceKeyPress, u'a', Verdict::Accept},
        {KeyFilter::priceKeyPress, u'.', Verdict::Accept},
        {KeyFilter::priceKeyPress, u'$', Verdict::Drop},
        {KeyFilter::NoDollarKeyPress, u'$', Verdict::Drop},
        {KeyFilter::NoDollarKeyPress, u' ', Verdict::Accept},
        {KeyFilter::NoSpaceKeyPress, u' ', Verdict::Drop},
        {KeyFilter::NoSpaceKeyPress, u'$', Verdict::Accept},
        {KeyFilter::NoKeyPress, u'a', Verdict::Drop},
        {KeyFilter::NoKeyPress, u' ', Verdict::Drop},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << int(c.filter) << " char " << int(c.typed));
        EXPECT_EQ(KeyFilters::check(c.filter, QChar(c.typed)), c.verdict);
        // A character dropped without a beep is told to the user; the
        // selectors take no typing, so there is nothing to tell.
        const bool told = c.verdict == Verdict::Drop && c.filter != KeyFilter::NoKeyPress;
        EXPECT_EQ(!KeyFilters::dropNotice(c.filter, QChar(c.typed)).isEmpty(), told);
    }
    // The notice for a dropped blank is this fixed text.
    EXPECT_EQ(KeyFilters::dropNotice(KeyFilter::NoSpaceKeyPress, u' '),
              QStringLiteral("This field cannot hold blanks: the blank typed was left out."));
}
