/*
 * Tests the command-line PAD export and import against a temporary data root that SetUp seeds with
 * one listed company and one application that names it. Each test runs a subcommand through runCli
 * with --data-root and checks the exit code, standard output and standard error. The round-trip
 * test exports to a file and imports it into a fresh root. It then loads both roots through the
 * same AppContext start-up path and compares the fields that PadMapping lists as imported. The
 * other tests cover writing to standard output, overwriting only with --replace, the help text,
 * and calls that are refused with exit code 1 or 2.
 */
#include "CliRunner.h"
#include "TempDataRoot.h"
#include "pad/PadMapping.h"
#include "pad/PadReader.h"
#include "platform/FlagStore.h"
#include "store/ApplicationStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QSignalBlocker>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Holds copies of the two profiles, so the Workspace and AppContext inside load can be destroyed
// when it returns.
struct Loaded
{
    CompanyProfile company;
    ApplicationProfile application;
};

/// The application and its company as the window loads them from `root`.
Loaded load(const QString &root, const QString &name)
{
    Workspace workspace;
    MemoryFlagStore flags;
    // The flag is set before StartUp, because the context only gets the store at construction and
    // reads it from StartUp onwards.
    flags.setFlag(QString::fromLatin1(AppContext::Convert210), true);
    AppContext global(workspace, flags, root);
    global.StartUp();
    // Blocks the workspace's signals while the application loads, so nothing connected to it
    // reacts; they are unblocked when quiet leaves scope.
    const QSignalBlocker quiet(workspace);
    global.applications().LoadApplication(name);
    return {workspace.company, workspace.application};
}

class CliPadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list file names each company on its own CRLF-terminated line, and each company's
        // data sits in a file named after it. The contact string is split after \xe9 so that the
        // hex escape does not also take the following 'e'.
        m_root.writeBytes(QStringLiteral("companies/companies.dat"), "Bell & Sons\r\n");
        m_root.writeBytes(QStringLiteral("companies/Bell & Sons.dat"),
                          "[COMPANY]\r\nCONAME=Bell & Sons\r\nCONTACT=Ren\xe9"
                          "e van Dijk\r\n"
                          "CEMAIL=renee@bell.example\r\nCPHONE=+31 20 555 0101\r\nCADDR=Keizersgracht 100\r\n"
                          "CCITY=Amsterdam\r\nCZIP=1015 AA\r\nCCOUNTRY=Netherlands\r\n"
                          "CURL=https://bell.example/\r\nCCMAIL=sales@bell.example\r\n");
        m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Chime Tool\r\n");
        // PATH is a local path on this machine: a fresh import leaves it empty, and a replacing
        // import keeps the stored value.
        m_root.writeBytes(QStringLiteral("data/Chime Tool.dat"),
                          "[COMPANY]\r\nCONAME=Bell & Sons\r\n[APPINFO]\r\nFILENAME=chime12.zip\r\n"
                          "8CHAR=chime12\r\nVERSION=1.2\r\nDAY=07\r\nMONTH=11\r\nYEAR=03\r\n"
                          "PLATFORM=Windows NT\r\nDSTATUS=Author\r\nSIZE32=524288\r\nPRICE=12.50\r\n"
                          "STATUS=Shareware\r\ninstaller=Install/Uninstall\r\n"
                          "APPURL=https://bell.example/chime/\r\nDL1_32=https://bell.example/chime12.zip\r\n"
                          "SHOT=https://bell.example/shot.png\r\nGIF=https://bell.example/icon.gif\r\n"
                          "PATH=/home/me/chime12.zip\r\nSHORTDESC=Rings a chime each hour\r\n");
        // Holds the long description, in a file with the same base name as the application's .dat
        // file.
        m_root.writeBytes(QStringLiteral("data/Chime Tool.lds"),
                          "Chime Tool rings.\r\nOn the hour, caf\xe9 style.");
    }

    CliResult run(const QString &root, const QStringList &arguments)
    {
        // Every call shares m_home, which also holds the PAD files the tests write. The data root
        // is passed per call, so a test can point the CLI at a fresh root.
        return runCli(m_home.path(), QStringList{QStringLiteral("--data-root"), root} + arguments);
    }

    QTemporaryDir m_home;
    TempDataRoot m_root;
};

TEST_F(CliPadTest, AnExportImportedIntoAFreshDataRootGivesTheSameProfiles)
{
    const QString pad = m_home.filePath(QStringLiteral("chime.xml"));
    const CliResult exported = run(m_root.path(), {QStringLiteral("pad-export"), QStringLiteral("--app"),
                                                   QStringLiteral("chime tool"), QStringLiteral("-o"), pad});
    ASSERT_EQ(exported.exitCode, 0) << qPrintable(exported.err);
    // Only what the user must check is said: the language, the category and the file's address.
    EXPECT_TRUE(exported.err.contains(
        QStringLiteral("sendora-cli pad-export: Web_Info/Application_URLs/Application_XML_File_URL: "
                       "\"https://bell.example/chime/chime.xml\"")))
        << qPrintable(exported.err);
    EXPECT_TRUE(exported.err.contains(QStringLiteral("Program_Info/Program_Category_Class")));
    // Exactly three newline-terminated notes are expected. The count fails if any further warning
    // is printed.
    EXPECT_EQ(exported.err.count(QLatin1Char('\n')), 3) << qPrintable(exported.err);

    // The root is empty, so the import reports both the application and the company as new.
    TempDataRoot fresh;
    const CliResult imported = run(fresh.path(), {QStringLiteral("pad-import"), pad});
    ASSERT_EQ(imported.exitCode, 0) << qPrintable(imported.err);
    EXPECT_TRUE(
        imported.out.startsWith(QStringLiteral("New application Chime Tool, new company Bell & Sons, from ")))
        << qPrintable(imported.out);
    // Each report row is tab-separated: outcome, label, PAD path, value and two empty trailing
    // fields, e.g. "taken", "Version", "Program_Info/Program_Version", "1.2".
    EXPECT_TRUE(
        imported.out.contains(QStringLiteral("taken\tVersion\tProgram_Info/Program_Version\t1.2\t\t\n")));

    const Loaded before = load(m_root.path(), QStringLiteral("Chime Tool"));
    const Loaded after = load(fresh.path(), QStringLiteral("Chime Tool"));
    EXPECT_EQ(after.company.CONAME, before.company.CONAME);
    // The comparison uses pointers to members, so it covers exactly the fields PadMapping says
    // import writes. Fields outside those lists are not compared.
    for (QString CompanyProfile::*field : PadMapping::importedCompanyFields())
        EXPECT_EQ(after.company.*field, before.company.*field);
    EXPECT_EQ(after.application.CONAME, QStringLiteral("Bell & Sons"));
    for (QString ApplicationProfile::*field : PadMapping::importedApplicationFields())
        EXPECT_EQ(after.application.*field, before.application.*field);
    // The local paths are the user's machine's, not the PAD file's.
    EXPECT_EQ(after.application.PATH, QString());
}

TEST_F(CliPadTest, ExportToStandardOutputAndReplaceOnRequestOnly)
{
    // With no -o, the PAD goes to standard output. Its XML URL then ends in chime12.xml rather
    // than the chime.xml file name used in the first test.
    const CliResult exported =
        run(m_root.path(), {QStringLiteral("pad-export"), QStringLiteral("--app=Chime Tool")});
    ASSERT_EQ(exported.exitCode, 0) << qPrintable(exported.err);
    const PadDocument document = PadReader::parse(exported.rawOut, QStringLiteral("stdout"));
    EXPECT_EQ(document.value(QStringLiteral("Program_Info/Program_Name")), QStringLiteral("Chime Tool"));
    EXPECT_EQ(document.value(QStringLiteral("Web_Info/Application_URLs/Application_XML_File_URL")),
              QStringLiteral("https://bell.example/chime/chime12.xml"));

    const QString pad = m_home.filePath(QStringLiteral("chime.xml"));
    QFile file(pad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The version in the exported bytes is changed from 1.2 to 1.3, so the replacing import can be
    // seen to take the file's values.
    file.write(QByteArray(exported.rawOut).replace("<Program_Version>1.2<", "<Program_Version>1.3<"));
    file.close();

    // Chime Tool is already listed in m_root, so without --replace the import exits with 1 and the
    // message names both ways out.
    const CliResult refused = run(m_root.path(), {QStringLiteral("pad-import"), pad});
    expectRefusal(refused,
                  {{},
                   1,
                   QStringLiteral("sendora-cli pad-import: an application named Chime Tool is listed; give "
                                  "--replace to overwrite it, or --app to name the new one")});
    const CliResult replaced =
        run(m_root.path(), {QStringLiteral("pad-import"), QStringLiteral("--replace"), pad});
    ASSERT_EQ(replaced.exitCode, 0) << qPrintable(replaced.err);
    EXPECT_TRUE(replaced.out.startsWith(
        QStringLiteral("Replaced application Chime Tool, listed company Bell & Sons")));
    const Loaded after = load(m_root.path(), QStringLiteral("Chime Tool"));
    EXPECT_EQ(after.application.VERSION, QStringLiteral("1.3"));
    // Replacing keeps the stored local path, while importing into a fresh root leaves it empty.
    EXPECT_EQ(after.application.PATH, QStringLiteral("/home/me/chime12.zip"));
}

TEST_F(CliPadTest, HelpNamesTheOperandAndTheOutputFile)
{
    const CliResult importHelp = run(m_root.path(), {QStringLiteral("pad-import"), QStringLiteral("--help")});
    EXPECT_TRUE(importHelp.out.startsWith(
        QStringLiteral("Usage: sendora-cli [--data-root DIR] pad-import FILE [--app NAME] [--replace]\n")));
    const CliResult exportHelp = run(m_root.path(), {QStringLiteral("pad-export"), QStringLiteral("-h")});
    EXPECT_TRUE(exportHelp.out.contains(QStringLiteral("\n  -o, --output FILE  Write the PAD file to FILE")))
        << qPrintable(exportHelp.out);
}

TEST_F(CliPadTest, RefusedCalls)
{
    const QString missing = m_home.filePath(QStringLiteral("none.xml"));
    // A well-formed XML file whose root is <html> reaches the root-element check instead of
    // failing to open.
    const QString notPad = m_home.filePath(QStringLiteral("page.xml"));
    QFile page(notPad);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html/>");
    page.close();
    // Usage errors (a missing FILE, an extra operand, a missing --app) exit with 2. Failures at
    // run time (an unopenable input, a non-PAD root, an unknown application, an output that cannot
    // be created) exit with 1.
    const CliRefusal refusals[] = {
        {{QStringLiteral("pad-import")},
         2,
         QStringLiteral("sendora-cli pad-import: FILE: required argument not given")},
        {{QStringLiteral("pad-import"), notPad, notPad},
         2,
         QStringLiteral("sendora-cli pad-import: %1: unexpected argument").arg(notPad)},
        {{QStringLiteral("pad-import"), missing},
         1,
         QStringLiteral("sendora-cli pad-import: Cannot open file %1").arg(missing)},
        {{QStringLiteral("pad-import"), notPad},
         1,
         QStringLiteral("sendora-cli pad-import: %1 is not a PAD file: its root element is <html>, not "
                        "<XML_DIZ_INFO>.")
             .arg(notPad)},
        {{QStringLiteral("pad-export")},
         2,
         QStringLiteral("sendora-cli pad-export: --app: required option not given")},
        {{QStringLiteral("pad-export"), QStringLiteral("--app"), QStringLiteral("Gone")},
         1,
         QStringLiteral("sendora-cli pad-export: --app: no application named Gone")},
        {{QStringLiteral("pad-export"), QStringLiteral("--app"), QStringLiteral("Chime Tool"),
          QStringLiteral("-o"), m_home.filePath(QStringLiteral("no/such/dir/x.xml"))},
         1,
         QStringLiteral("sendora-cli pad-export: Cannot create file %1")
             .arg(m_home.filePath(QStringLiteral("no/such/dir/x.xml")))},
    };
    for (const CliRefusal &refusal : refusals) {
        // Every case runs in one loop, so the trace labels each failure with its argument list.
        SCOPED_TRACE(qPrintable(refusal.arguments.join(QLatin1Char(' '))));
        expectRefusal(run(m_root.path(), refusal.arguments), refusal);
    }
}

} // namespace
