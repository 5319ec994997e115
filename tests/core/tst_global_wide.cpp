/*
 * Tests the program start of AppContext against a temporary data root: the directory tree it
 * creates, the one-time merge of per-company application lists into one list, loading and saving
 * that list, the empty-state hint lines and reloading site engines. Each test writes input files
 * with TempDataRoot, builds a Workspace and an AppContext over the root and a MemoryFlagStore,
 * calls StartUp, then checks the files on disk and the workspace fields. Within the fixture the
 * flag store outlives restarts while each start gets a fresh workspace, so a second start sees the
 * flag the first one set. snapshot compares whole trees to show that a start wrote nothing.
 */
#include "TempDataRoot.h"
#include "engines/EngineLibrary.h"
#include "platform/FlagStore.h"
#include "shell/EmptyState.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "store/ApplicationStore.h"
#include "store/DataTree.h"
#include "submission/SubmissionSession.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The flag that marks the list conversion as done; tests preset it or check that every start
// leaves it set.
const QString Convert210 = QString::fromLatin1(AppContext::Convert210);

/// Every file of the tree with its bytes, to show that a start wrote nothing.
QMap<QString, QByteArray> snapshot(const TempDataRoot &root)
{
    // QMap keeps the keys sorted, so two snapshots compare equal whatever order the iterator
    // visits entries in.
    QMap<QString, QByteArray> files;
    // Directories are listed too, so a start that only creates an empty directory still changes
    // the snapshot.
    QDirIterator it(root.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the root, so snapshots taken at different times of the same root
        // line up key by key.
        const QString relative = QDir(root.path()).relativeFilePath(path);
        // A directory is recorded with the "<dir>" marker instead of contents; a file is recorded
        // with its bytes.
        files.insert(relative, it.fileInfo().isDir() ? QByteArray("<dir>") : root.readBytes(relative));
    }
    return files;
}

// One data root and one flag store per test, restarted as often as a test needs through start().
class GlobalWideTest : public ::testing::Test
{
protected:
    /// One program start on the data root: a fresh workspace and context,
    /// the per-user flags kept between starts.
    bool start()
    {
        // The old context goes first: it was built over the old workspace, which the next line
        // replaces.
        m_global.reset();
        m_workspace = std::make_unique<Workspace>();
        m_global = std::make_unique<AppContext>(*m_workspace, m_flags, m_root.path());
        // The result of StartUp is passed back so each caller can assert that the start succeeded.
        return m_global->StartUp();
    }
    // QFileInfo::exists is true for directories as well as files.
    bool exists(const QString &relative) const { return QFileInfo::exists(m_root.file(relative)); }

    TempDataRoot m_root;
    MemoryFlagStore m_flags;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<AppContext> m_global;
};

} // namespace

TEST_F(GlobalWideTest, FirstStartInEmptyDirectoryCreatesTheTreeAndSetsTheFlag)
{
    ASSERT_TRUE(start());

    // Expected prefix with a trailing slash; every directory getter must return it plus the
    // relative name and '/', e.g. root + "sites/updates" + "/".
    const QString root = QDir(m_root.path()).absolutePath() + QLatin1Char('/');
    const std::pair<QString, QString> directories[] = {
        {m_global->tree().dataDirectory(), QStringLiteral("data")},
        {m_global->tree().companiesDirectory(), QStringLiteral("companies")},
        {m_global->tree().categoriesDirectory(), QStringLiteral("cat")},
        {m_global->tree().sitesDirectory(), QStringLiteral("sites")},
        {m_global->tree().updatesDirectory(), QStringLiteral("sites/updates")},
        {m_global->tree().filesDirectory(), QStringLiteral("files")},
        {m_global->tree().reportsDirectory(), QStringLiteral("reports")},
        {m_global->tree().imagesDirectory(), QStringLiteral("images")},
    };
    for (const auto &[path, relative] : directories) {
        // Names the directory in any failure inside this loop iteration.
        SCOPED_TRACE(relative.toStdString());
        EXPECT_EQ(path, root + relative + QLatin1Char('/'));
        EXPECT_TRUE(QFileInfo(path).isDir());
    }
    EXPECT_EQ(m_global->tree().settingsFile(), root + QStringLiteral("settings.dat"));
    EXPECT_NE(m_global->engineLibrary(), nullptr);

    // An empty root gives empty lists and still sets the flag, yet writes no application list
    // because there was nothing to convert.
    EXPECT_TRUE(m_workspace->companyList.isEmpty());
    EXPECT_TRUE(m_workspace->applicationList.isEmpty());
    EXPECT_TRUE(m_flags.flag(Convert210));
    EXPECT_FALSE(exists(QStringLiteral("data/Applications.dat")));
}

TEST_F(GlobalWideTest, StartKeepsExistingDirectoriesAndFiles)
{
    // A file inside a directory the start would create; the start must leave it byte for byte.
    m_root.writeBytes(QStringLiteral("reports/Old/MainReport.htm"), "<html/>");
    ASSERT_TRUE(start());
    EXPECT_EQ(m_root.readBytes(QStringLiteral("reports/Old/MainReport.htm")), QByteArray("<html/>"));
}

namespace {

// One conversion scenario: the files before the start, the flag value before it, and the expected
// results on disk and in the workspace.
struct ConversionCase
{
    const char *name;
    bool flagBefore;
    QMap<QString, QByteArray> files;         // written before the start
    std::optional<QStringList> applications; // "data/Applications.dat" afterwards, nullopt: absent
    QStringList gone;                        // files removed by the start
    QStringList kept;                        // files that must stay as they were
};

// Minimal company file, shared by both companies.
const QByteArray CompanyFile = "[Company]\r\nCONAME=x\r\n";

QList<ConversionCase> conversionCases()
{
    // "companies.dat" lists Bolt before Acme: the list is sorted on loading,
    // so Acme's applications come first.
    const QMap<QString, QByteArray> acmeAndBolt{
        {QStringLiteral("companies/companies.dat"), "Bolt\r\nAcme\r\n"},
        {QStringLiteral("companies/Acme.dat"), CompanyFile},
        {QStringLiteral("companies/Bolt.dat"), CompanyFile},
        {QStringLiteral("data/Acme Apps.dat"), "Alpha\r\nBeta\r\n"},
        {QStringLiteral("data/Bolt Apps.dat"), "beta\r\nGamma\r\n"},
    };
    const QStringList lists{QStringLiteral("data/Acme Apps.dat"), QStringLiteral("data/Bolt Apps.dat")};
    const QStringList companyFiles{QStringLiteral("companies/Acme.dat"),
                                   QStringLiteral("companies/Bolt.dat")};

    // Acme gives Alpha, Beta; Bolt gives beta, Gamma; beta equals Beta apart from letter case and
    // is dropped, keeping the first spelling, so the result is Alpha, Beta, Gamma.
    const QStringList AlphaBetaGamma{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                     QStringLiteral("Gamma")};
    QList<ConversionCase> cases;
    cases.append({"merges the lists in company order without case duplicates", false, acmeAndBolt,
                  AlphaBetaGamma, lists, companyFiles});

    auto withDelta = acmeAndBolt;
    // An older Applications.dat holding Delta must be overwritten by the merged list.
    withDelta.insert(QStringLiteral("data/Applications.dat"), "Delta\r\n");
    cases.append(
        {"replaces an existing application list", false, withDelta, AlphaBetaGamma, lists, companyFiles});

    auto emptyLists = withDelta;
    // Acme's list is emptied and Bolt's removed: nothing to merge, so Delta stays, but the empty
    // Acme list is still deleted.
    emptyLists.insert(QStringLiteral("data/Acme Apps.dat"), "");
    emptyLists.remove(QStringLiteral("data/Bolt Apps.dat"));
    cases.append({"empty or missing lists leave the application list untouched",
                  false,
                  emptyLists,
                  QStringList{QStringLiteral("Delta")},
                  {QStringLiteral("data/Acme Apps.dat")},
                  companyFiles});

    auto noListAtAll = emptyLists;
    // Same as above without Applications.dat: an empty merge creates no list file.
    noListAtAll.remove(QStringLiteral("data/Applications.dat"));
    cases.append({"empty lists write no application list",
                  false,
                  noListAtAll,
                  std::nullopt,
                  {QStringLiteral("data/Acme Apps.dat")},
                  companyFiles});

    auto otherCase = acmeAndBolt;
    otherCase.remove(QStringLiteral("data/Acme Apps.dat"));
    // The list file's name differs from "Acme Apps.dat" only in letter case; it must still be
    // merged and removed under its own spelling.
    otherCase.insert(QStringLiteral("data/ACME apps.DAT"), "Alpha\r\nBeta\r\n");
    cases.append({"list file names match without regard to letter case",
                  false,
                  otherCase,
                  AlphaBetaGamma,
                  {QStringLiteral("data/ACME apps.DAT"), QStringLiteral("data/Bolt Apps.dat")},
                  companyFiles});

    // With the flag already set, Delta is loaded as it is and every list and company file stays
    // unchanged.
    cases.append({"a set flag converts nothing",
                  true,
                  withDelta,
                  QStringList{QStringLiteral("Delta")},
                  {},
                  lists + companyFiles});

    auto noCompanies = acmeAndBolt;
    noCompanies.remove(QStringLiteral("companies/companies.dat"));
    // Without companies.dat no list is read, the list files stay, and the flag is still set
    // (checked for every case below).
    cases.append({"without companies nothing is converted", false, noCompanies, std::nullopt, {}, lists});
    return cases;
}

} // namespace

TEST(GlobalWide, ConvertsThePerCompanyApplicationListsOnce)
{
    // Each case runs in a fresh root and flag store so no case sees another's files or flag.
    for (const ConversionCase &c : conversionCases()) {
        SCOPED_TRACE(c.name);
        TempDataRoot root;
        MemoryFlagStore flags;
        flags.setFlag(Convert210, c.flagBefore);
        for (auto it = c.files.begin(); it != c.files.end(); ++it)
            root.writeBytes(it.key(), it.value());

        Workspace workspace;
        {
            // The context lives only in this block, so the checks below see the tree as left after
            // it is destroyed.
            AppContext global(workspace, flags, root.path());
            ASSERT_TRUE(global.StartUp());
        }
        EXPECT_TRUE(flags.flag(Convert210));
        if (c.applications) {
            // Each name followed by CRLF, e.g. Alpha, Beta, Gamma gives
            // "Alpha\r\nBeta\r\nGamma\r\n", as Latin-1 bytes.
            const QByteArray expected =
                (c.applications->join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
            EXPECT_EQ(root.readBytes(QStringLiteral("data/Applications.dat")), expected);
            // The start goes on to load the converted list.
            EXPECT_EQ(workspace.applicationList, *c.applications);
        } else {
            EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("data/Applications.dat"))));
            EXPECT_TRUE(workspace.applicationList.isEmpty());
        }
        for (const QString &file : c.gone)
            EXPECT_FALSE(QFileInfo::exists(root.file(file))) << file.toStdString();
        for (const QString &file : c.kept)
            EXPECT_EQ(root.readBytes(file), c.files.value(file)) << file.toStdString();

        // A second start changes nothing in the tree.
        const auto before = snapshot(root);
        // The flag is now set, so this start must neither convert nor create anything.
        Workspace again;
        AppContext global(again, flags, root.path());
        ASSERT_TRUE(global.StartUp());
        EXPECT_EQ(snapshot(root), before);
    }
}

TEST_F(GlobalWideTest, ConversionRunsOnlyOnceEvenWhenListsAppearLater)
{
    // A company but no list files: the first start converts nothing and sets the flag.
    m_root.writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    ASSERT_TRUE(start());
    ASSERT_TRUE(m_flags.flag(Convert210));

    // A list that appears after the flag is set is neither merged nor removed by the next start.
    m_root.writeBytes(QStringLiteral("data/Acme Apps.dat"), "Late\r\n");
    ASSERT_TRUE(start());
    EXPECT_TRUE(exists(QStringLiteral("data/Acme Apps.dat")));
    EXPECT_FALSE(exists(QStringLiteral("data/Applications.dat")));
}

TEST_F(GlobalWideTest, ApplicationListLoadAndSave)
{
    ASSERT_TRUE(start());
    const QString listFile = QStringLiteral("data/Applications.dat");

    // A missing file leaves the list as it is.
    m_workspace->applicationList = {QStringLiteral("Kept")};
    // The first start wrote no Applications.dat, so loading fails and the preset list is left
    // alone.
    EXPECT_FALSE(m_global->applications().LoadApplicationList());
    EXPECT_EQ(m_workspace->applicationList, QStringList{QStringLiteral("Kept")});

    // The list is written whole, in list order, with an empty entry kept.
    m_workspace->applicationList = {QStringLiteral("Zeta"), QString(), QStringLiteral("alpha")};
    m_global->applications().SaveApplicationList();
    // Order is kept as given, not sorted (Zeta before alpha), and the empty entry becomes an empty
    // CRLF line.
    EXPECT_EQ(m_root.readBytes(listFile), QByteArray("Zeta\r\n\r\nalpha\r\n"));
    m_workspace->applicationList.clear();
    EXPECT_TRUE(m_global->applications().LoadApplicationList());
    EXPECT_EQ(m_workspace->applicationList,
              (QStringList{QStringLiteral("Zeta"), QString(), QStringLiteral("alpha")}));

    // The name of the file matches without regard to letter case.
    m_root.writeBytes(listFile, "");
    // Only the upper-case spelling is left on disk, so a load that succeeds must have matched the
    // name ignoring case.
    QFile::remove(m_root.file(listFile));
    m_root.writeBytes(QStringLiteral("data/APPLICATIONS.DAT"), "Other\r\n");
    EXPECT_TRUE(m_global->applications().LoadApplicationList());
    EXPECT_EQ(m_workspace->applicationList, QStringList{QStringLiteral("Other")});
}

TEST_F(GlobalWideTest, DeletingTheLastApplicationIsRememberedAfterARestart)
{
    m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Only\r\n");
    ASSERT_TRUE(start());
    ASSERT_EQ(m_workspace->applicationList, QStringList{QStringLiteral("Only")});

    m_workspace->applicationList.clear();
    // Saving an empty list keeps the file, empty, so the restart reads zero names.
    m_global->applications().SaveApplicationList();
    EXPECT_TRUE(exists(QStringLiteral("data/Applications.dat")));
    EXPECT_EQ(m_root.readBytes(QStringLiteral("data/Applications.dat")), QByteArray());

    ASSERT_TRUE(start());
    EXPECT_TRUE(m_workspace->applicationList.isEmpty());
}

TEST_F(GlobalWideTest, EmptyStateNamesWhatIsMissingFirst)
{
    using EmptyState::Page;
    const QString noCompany =
        QStringLiteral("No company yet: click \"New Company\" on the Company Information page");
    const QString noEngines = QStringLiteral(
        "No site engines yet: File \u2192 Update Data Files, or create one in the Site Builder");
    // Recomputed on each call, since every start replaces the context and the workspace it reads.
    const auto lines = [this] {
        const EngineLibrary *engines = m_global->engineLibrary();
        return QStringList{EmptyState::line(Page::AppInfo, *m_workspace, engines),
                           EmptyState::line(Page::Sites, *m_workspace, engines),
                           EmptyState::line(Page::SiteBuilder, *m_workspace, engines)};
    };

    // The first start: nothing at all. Before the start-up there is no engine builder.
    m_workspace = std::make_unique<Workspace>();
    // Without an engine library the Site Builder hint offers "New Site" instead of the Site
    // Builder.
    EXPECT_EQ(EmptyState::line(Page::SiteBuilder, *m_workspace, nullptr),
              QStringLiteral("No site engines yet: File \u2192 Update Data Files, or click \"New Site\" to "
                             "create one"));
    ASSERT_TRUE(start());
    // With no company the Site Builder line is expected to equal the hint given with no engine
    // library.
    EXPECT_EQ(
        lines(),
        (QStringList{noCompany,
                     QStringLiteral("No company yet: enter yours on the App Info tab (\"New Company\")"),
                     EmptyState::line(Page::SiteBuilder, *m_workspace, nullptr)}));

    // A company, no application.
    m_root.writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    m_root.writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    // The restart rereads the company files just written; only the first two pages are compared
    // below.
    ASSERT_TRUE(start());
    const QString noApplication =
        QStringLiteral("No application yet: add one on the App Info tab (\"New Application\")");
    EXPECT_EQ(
        lines().mid(0, 2),
        (QStringList{QStringLiteral("No application yet: click \"New Application\" on the General page"),
                     noApplication}));

    // An application, no engines: only the engines are missing.
    m_root.writeBytes(QStringLiteral("data/Applications.dat"), "app1\r\n");
    // With an application listed and its file present the start chooses it, so App Info has no
    // hint and Sites names the missing engines.
    m_root.writeBytes(QStringLiteral("data/app1.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(lines().mid(0, 2), (QStringList{QString(), noEngines}));

    // One listed but not chosen (deleted from under the tab), then one chosen with an engine.
    m_workspace->application.name.clear();
    EXPECT_EQ(EmptyState::line(Page::Sites, *m_workspace, m_global->engineLibrary()),
              QStringLiteral("No application chosen: pick one on the App Info tab"));
    // One listed site gives an engine; with application and engines present every page's hint is
    // empty.
    m_root.writeBytes(QStringLiteral("sites/Sites.dat"), "Alpha\r\n");
    ASSERT_TRUE(start());
    EXPECT_EQ(lines(), (QStringList{QString(), QString(), QString()}));
}

TEST_F(GlobalWideTest, ReloadEnginesReadsTheChangedFilesInPlace)
{
    m_root.writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    m_root.writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    m_root.writeBytes(QStringLiteral("data/Applications.dat"), "app1\r\n");
    m_root.writeBytes(QStringLiteral("data/app1.dat"), "[COMPANY]\r\nCONAME=Acme\r\n");
    m_root.writeBytes(QStringLiteral("sites/Sites.dat"), "Alpha\r\nBeta\r\n");
    m_root.writeBytes(QStringLiteral("sites/Alpha.ini"), "[SETTINGS]\r\nUSE_EMAIL=0\r\n");
    m_root.writeBytes(QStringLiteral("sites/Beta.ini"), "[SETTINGS]\r\nUSE_EMAIL=0\r\n");
    ASSERT_TRUE(start());
    EngineLibrary &engines = *m_global->engineLibrary();
    engines.SelectSite(QStringLiteral("Alpha"));
    // Marks the edit unsaved so the reload can be seen to discard it.
    engines.engine().USE_HTTP_POST = true; // an unsaved edit
    engines.setEngineSaved(false);
    int selections = 0;
    // The bool adds 0 or 1, so only Selected changes are counted.
    engines.addEngineListener(
        [&](EngineLibrary::EngineChange change) { selections += change == EngineLibrary::EngineChange::Selected; });

    // An update brings Gamma and a new Alpha.
    m_root.writeBytes(QStringLiteral("sites/Sites.dat"), "Gamma\r\nAlpha\r\nBeta\r\n");
    m_root.writeBytes(QStringLiteral("sites/Alpha.ini"), "[SETTINGS]\r\nUSE_EMAIL=1\r\n");
    m_root.writeBytes(QStringLiteral("sites/Gamma.ini"), "[SETTINGS]\r\nUSE_EMAIL=0\r\n");
    // Gamma is listed first in the file yet allSites comes back sorted; Alpha stays current but is
    // read from its new file, dropping the unsaved edit and firing Selected exactly once.
    m_global->ReloadEngines();
    EXPECT_EQ(engines.allSites(),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    EXPECT_EQ(engines.engine().Name, QStringLiteral("Alpha"));
    EXPECT_TRUE(engines.engine().USE_EMAIL);
    EXPECT_FALSE(engines.engine().USE_HTTP_POST);
    EXPECT_TRUE(engines.EngineSaved());
    EXPECT_EQ(selections, 1);
    // The session's site list follows the reload in the same sorted order, putting Gamma at index
    // 2.
    ASSERT_EQ(m_global->session().siteList.count(), 3);
    EXPECT_EQ(m_global->session().siteList.at(2).Site, QStringLiteral("Gamma"));

    // An update that drops the current site leaves none current.
    m_root.writeBytes(QStringLiteral("sites/Sites.dat"), "Beta\r\n");
    // Alpha is no longer listed, so the reload leaves no current engine and one site in the
    // session.
    m_global->ReloadEngines();
    EXPECT_EQ(engines.allSites(), QStringList{QStringLiteral("Beta")});
    EXPECT_TRUE(engines.engine().Name.isEmpty());
    EXPECT_EQ(m_global->session().siteList.count(), 1);
}
