/*
 * Tests a browser over a reports directory, which lists application folders at level 1 and their
 * run folders at level 2, and a command-line "reports" listing of the same runs. The fixture
 * builds real runs beside things that must stay unlisted and untouched: a hidden folder, a plain
 * file, and symbolic links into a folder outside the reports directory. Each browser test calls
 * start() before go(), up() or deleteEntry(). go() answers with a GoResult kind, and deleteEntry()
 * with an AfterDelete value that says where the browser ended up. The deletion tests then check
 * that the outside folder's page still exists.
 */
#include "CliRunner.h"
#include "QtPrinters.h"
#include "TempDataRoot.h"
#include "reports/ReportBrowser.h"
#include "reports/ReportWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Decodes as UTF-8 so literals keep any non-ASCII characters they hold.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/// A reports directory with two applications' runs, an application without
/// runs, and what must never be listed or deleted: a hidden folder, a file,
/// and symbolic links to a folder outside the reports directory.
class ReportBrowserTest : public ::testing::Test
{
protected:
    // The reports path ends in a slash, so helpers append relative names to it directly; the
    // outside folder lies beside it, not within it.
    ReportBrowserTest() : m_reports(m_root.path() + q("/reports/")), m_outside(m_root.path() + q("/outside"))
    {
        // The runs suffixed "-2" and "-10" share one stamp. The expected order puts "-10" before
        // "-2", which descending text order would reverse, so the suffixes must compare as
        // numbers.
        for (const char *run : {"Alpha/2024-01-02-10-00-00-000", "Alpha/2024-01-10-09-00-00-000",
                                "Alpha/2024-01-02-10-00-00-000-2", "Alpha/2023-12-31-23-59-59-999",
                                "Alpha/2024-01-02-10-00-00-000-10", "zeta/2024-02-01-00-00-00-000",
                                ".hidden/2024-01-01-00-00-00-000"}) {
            file(q(run) + q("/MainReport.htm"));
            file(q(run) + q("/LogReport.htm"));
        }
        // An application folder with no runs in it.
        QDir().mkpath(m_reports + q("Beta"));
        // A plain file at level 1, which must never be listed.
        file(q("notes.txt"));
        // The leading ".." puts this page in the outside folder, where outsideIntact() looks for
        // it.
        file(q("../outside/2030-01-01-00-00-00-000/MainReport.htm"));
        // Links to the outside folder: one here at level 1, and the next at level 2, named like a
        // run stamp.
        QFile::link(m_outside, m_reports + q("Linked"));
        QFile::link(m_outside, m_reports + q("Alpha/2099-01-01-00-00-00-000"));
    }

    // Creates the file's parent folders first. A failing ASSERT_TRUE here returns only from this
    // helper, not from the calling test.
    void file(const QString &relative) const
    {
        const QString path = m_reports + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << relative.toStdString();
        f.write("<html></html>");
    }
    bool exists(const QString &relative) const { return QFileInfo::exists(m_reports + relative); }
    bool outsideIntact() const
    {
        return QFileInfo::exists(m_outside + q("/2030-01-01-00-00-00-000/MainReport.htm"));
    }

    QTemporaryDir m_root;
    QString m_reports;
    QString m_outside;
};

TEST_F(ReportBrowserTest, ListsRealFoldersOnlyApplicationsByNameRunsNewestFirst)
{
    ReportBrowser browser(m_reports);
    browser.start();
    EXPECT_EQ(browser.level(), 1);
    EXPECT_FALSE(browser.nothingFound());
    // The hidden folder, the file and the link are absent; Beta is listed although it holds no
    // runs.
    EXPECT_EQ(browser.entries(), (QStringList{q("Alpha"), q("Beta"), q("zeta")}));

    const ReportBrowser::GoResult entered = browser.go(q("Alpha"));
    EXPECT_EQ(entered.kind, ReportBrowser::GoResult::Entered);
    EXPECT_EQ(browser.level(), 2);
    EXPECT_EQ(browser.selectedApplication(), q("Alpha"));
    // Newest first, and the linked "2099" run is left out although its name is the newest stamp.
    EXPECT_EQ(browser.entries(), (QStringList{q("2024-01-10-09-00-00-000"), q("2024-01-02-10-00-00-000-10"),
                                              q("2024-01-02-10-00-00-000-2"), q("2024-01-02-10-00-00-000"),
                                              q("2023-12-31-23-59-59-999")}));

    // Going into a run keeps the level and returns the path of the run's main page.
    const ReportBrowser::GoResult opened = browser.go(q("2024-01-10-09-00-00-000"));
    EXPECT_EQ(opened.kind, ReportBrowser::GoResult::OpenPage);
    EXPECT_EQ(opened.page, m_reports + q("Alpha/2024-01-10-09-00-00-000/MainReport.htm"));

    // up() returns to level 1, which lists the applications again.
    browser.up();
    EXPECT_EQ(browser.level(), 1);
    EXPECT_EQ(browser.entries().size(), 3);
}

TEST_F(ReportBrowserTest, NamesNotListedAreRefused)
{
    ReportBrowser browser(m_reports);
    browser.start();
    // Includes names that climb out of the directory, the empty name and a name that does not
    // exist; each refusal leaves the level at 1.
    for (const char *name : {"Linked", ".hidden", "..", ".", "notes.txt", "Alpha/../..", "", "Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(browser.go(q(name)).kind, ReportBrowser::GoResult::None);
        EXPECT_EQ(browser.deleteEntry(q(name)), ReportBrowser::AfterDelete::None);
        EXPECT_EQ(browser.level(), 1);
    }
    ASSERT_EQ(browser.go(q("Alpha")).kind, ReportBrowser::GoResult::Entered);
    // Inside an application, the run-named link is refused as well.
    EXPECT_EQ(browser.go(q("2099-01-01-00-00-00-000")).kind, ReportBrowser::GoResult::None);
    EXPECT_EQ(browser.deleteEntry(q("2099-01-01-00-00-00-000")), ReportBrowser::AfterDelete::None);
    EXPECT_TRUE(outsideIntact());
    EXPECT_TRUE(exists(q(".hidden/2024-01-01-00-00-00-000/MainReport.htm")));
}

TEST_F(ReportBrowserTest, ApplicationWithoutRunsStaysAtLevelOne)
{
    ReportBrowser browser(m_reports);
    browser.start();
    EXPECT_EQ(browser.go(q("Beta")).kind, ReportBrowser::GoResult::NoReports);
    EXPECT_EQ(browser.level(), 1);
    EXPECT_EQ(browser.entries(), (QStringList{q("Alpha"), q("Beta"), q("zeta")}));
}

TEST_F(ReportBrowserTest, DeletingRunsRemovesFilesAndLinksButNothingBehindThem)
{
    // A run holding a link to the outside folder and a sub-folder.
    QFile::link(m_outside, m_reports + q("Alpha/2024-01-10-09-00-00-000/escape"));
    // A link to a single outside file, placed inside a run.
    QFile::link(m_outside + q("/2030-01-01-00-00-00-000/MainReport.htm"),
                m_reports + q("Alpha/2023-12-31-23-59-59-999/page.htm"));
    file(q("Alpha/2024-01-02-10-00-00-000/kept/inner.htm"));

    ReportBrowser browser(m_reports);
    browser.start();
    ASSERT_EQ(browser.go(q("Alpha")).kind, ReportBrowser::GoResult::Entered);
    // Deleting a run removes the link inside it, while the outside folder the link points to
    // survives.
    EXPECT_EQ(browser.deleteEntry(q("2024-01-10-09-00-00-000")), ReportBrowser::AfterDelete::Listed);
    EXPECT_FALSE(exists(q("Alpha/2024-01-10-09-00-00-000")));
    EXPECT_EQ(browser.deleteEntry(q("2023-12-31-23-59-59-999")), ReportBrowser::AfterDelete::Listed);
    EXPECT_FALSE(exists(q("Alpha/2023-12-31-23-59-59-999")));
    // A run with a sub-folder loses its files but stays, listed.
    EXPECT_EQ(browser.deleteEntry(q("2024-01-02-10-00-00-000")), ReportBrowser::AfterDelete::Listed);
    EXPECT_FALSE(exists(q("Alpha/2024-01-02-10-00-00-000/MainReport.htm")));
    EXPECT_TRUE(exists(q("Alpha/2024-01-02-10-00-00-000/kept/inner.htm")));
    EXPECT_TRUE(browser.entries().contains(q("2024-01-02-10-00-00-000")));
    EXPECT_TRUE(outsideIntact());

    // All of Alpha: the run with the sub-folder and the link keep the folder.
    browser.up();
    // Alpha's folder stays, because one run keeps its sub-folder and the 2099 link is left alone,
    // so the answer is still Listed.
    EXPECT_EQ(browser.deleteEntry(q("Alpha")), ReportBrowser::AfterDelete::Listed);
    EXPECT_TRUE(exists(q("Alpha/2024-01-02-10-00-00-000/kept/inner.htm")));
    EXPECT_FALSE(exists(q("Alpha/2024-01-02-10-00-00-000-2")));
    EXPECT_TRUE(QFileInfo(m_reports + q("Alpha/2099-01-01-00-00-00-000")).isSymLink());
    EXPECT_TRUE(outsideIntact());
    EXPECT_TRUE(exists(q("notes.txt")));
}

TEST_F(ReportBrowserTest, DeletingTheLastRunGoesUpAndTheLastApplicationCloses)
{
    ReportBrowser browser(m_reports);
    browser.start();
    ASSERT_EQ(browser.go(q("zeta")).kind, ReportBrowser::GoResult::Entered);
    // Removing zeta's only run leaves nothing to list at level 2, so the browser goes back to
    // level 1.
    EXPECT_EQ(browser.deleteEntry(q("2024-02-01-00-00-00-000")), ReportBrowser::AfterDelete::BackToLevel1);
    EXPECT_EQ(browser.level(), 1);
    // The empty application folder stays and is listed.
    EXPECT_TRUE(browser.entries().contains(q("zeta")));

    // Applications remain after each of these deletions, so each answer is Listed.
    for (const char *name : {"zeta", "Beta"})
        EXPECT_EQ(browser.deleteEntry(q(name)), ReportBrowser::AfterDelete::Listed) << name;
    // Removes the link first so that Alpha can be emptied entirely.
    QDir(m_reports + q("Alpha")).remove(q("2099-01-01-00-00-00-000"));
    // With no application left, the browser answers Close.
    EXPECT_EQ(browser.deleteEntry(q("Alpha")), ReportBrowser::AfterDelete::Close);
    EXPECT_TRUE(browser.entries().isEmpty());
    EXPECT_TRUE(outsideIntact());
}

TEST(ReportBrowser, EmptyReportsDirectoryFindsNothing)
{
    QTemporaryDir root;
    // Only a hidden folder exists, and it does not count as an application.
    QDir().mkpath(root.filePath(q("reports/.cache")));
    ReportBrowser browser(root.filePath(q("reports/")));
    browser.start();
    EXPECT_TRUE(browser.nothingFound());
    EXPECT_TRUE(browser.entries().isEmpty());
}

TEST(ReportsCli, ListsRunsNewestFirstWithTheirMainPages)
{
    TempDataRoot root;
    QTemporaryDir home;
    // The hidden application's run must not appear in the output.
    for (const char *run : {"Tool/2024-01-02-10-00-00-000", "Tool/2024-03-01-08-00-00-000",
                            "alpha/2023-05-05-05-05-05-005", ".hidden/2024-01-01-00-00-00-000"})
        root.writeBytes(q("reports/") + q(run) + q("/MainReport.htm"), "<html></html>");
    // Runs the CLI with its own home directory and the test data root, plus any extra arguments.
    const auto reports = [&](const QStringList &more) {
        return runCli(home.path(), QStringList{q("--data-root"), root.path(), q("reports")} + more);
    };
    const QString folder = root.file(q("reports/"));
    const CliResult all = reports({});
    EXPECT_EQ(all.exitCode, 0) << all.err.toStdString();
    // Each line holds application, run and main page path, separated by tabs. "alpha" comes before
    // "Tool" although 'T' sorts before 'a' by code, so applications are ordered without regard to
    // case, and Tool's runs come newest first.
    EXPECT_EQ(all.out, q("alpha\t2023-05-05-05-05-05-005\t%1alpha/2023-05-05-05-05-05-005/MainReport.htm\n"
                         "Tool\t2024-03-01-08-00-00-000\t%1Tool/2024-03-01-08-00-00-000/MainReport.htm\n"
                         "Tool\t2024-01-02-10-00-00-000\t%1Tool/2024-01-02-10-00-00-000/MainReport.htm\n")
                           .arg(folder));

    // "tool" selects "Tool", so the name matches without regard to letter case.
    const CliResult one = reports({q("--app"), q("tool")});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out.count(q("\n")), 2);
    EXPECT_TRUE(one.out.startsWith(q("Tool\t2024-03-01"))) << one.out.toStdString();

    // A hidden application is refused by name as well, with exit code 1.
    expectRefusal(reports({q("--app"), q(".hidden")}),
                  {{}, 1, q("sendora-cli reports: --app: no reports of an application named .hidden")});
}

} // namespace
