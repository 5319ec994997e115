/*
 * Runs the command-line program through runCli over a small temporary data root, and checks its
 * exact output bytes, error text and exit code for the sites, expand, check and mass-change
 * commands. Each test gets a fresh fixture. SetUp writes the site lists, one site's settings and
 * category file, two applications and two companies. run() points the program at that root and at
 * a private home directory, and expand() fixes the application and site so the expand cases only
 * add their own options. In these tests exit code 0 is success, 1 is a script error or a named
 * item or file that cannot be found or opened, and 2 is a refused command line.
 */
#include "CliRunner.h"
#include "TempDataRoot.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/// sendora-cli expand and sites over a small data root, with a private home
/// for the per-user flag.
class EnginesCliTest : public ::testing::Test
{
protected:
    // Files are written as raw bytes with CRLF line ends; the tests that expect a non-ASCII
    // character in the output depend on these bytes being stored exactly as given.
    void SetUp() override
    {
        // The main site list holds a line with a slash, which the sites command leaves out of its
        // output; the per-user list adds one more site.
        m_root.writeBytes(QStringLiteral("sites/Sites.dat"), "Tucows\r\na/b\r\nSimtel\r\n");
        m_root.writeBytes(QStringLiteral("sites/User_Sites.dat"), "My Site\r\n");
        // Only the first listed site gets a settings file. It turns the primary category on, picks
        // the byte format that shows 1500000 bytes as 1.42 in the expand test, and gives the
        // Shareware status its own wording, SW.
        m_root.writeBytes(QStringLiteral("sites/Tucows.ini"),
                          "[SETTINGS]\r\nUSE_CAT1=1\r\nBYTE_FORMAT=3\r\nMUF_Shareware=SW\r\n");
        // Category lines are a value, a quote, a greater-than sign and the shown text; the
        // expander sends the value part, so choosing Games yields games and Utilities yields util.
        m_root.writeBytes(QStringLiteral("cat/Tucows Cat1.cat"), "util\">Utilities\r\ngames\">Games\r\n");
        m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Other\r\nTool\r\n");
        // The application names its company in its own file. The expand test relies on this
        // company being the second entry of companies.dat, so taking the first company would give
        // a different contact.
        m_root.writeBytes(QStringLiteral("data/Tool.dat"),
                          "[COMPANY]\r\nCONAME=Bolt\r\n[APPINFO]\r\n"
                          "VERSION=2.1\r\nSTATUS=Shareware\r\nSIZE32=1500000\r\n");
        // The .lds file supplies %APPLONGDESC%; it ends without a line break so the test can show
        // that nothing is appended to the output.
        m_root.writeBytes(QStringLiteral("data/Tool.lds"), "Line one\r\nLine two");
        m_root.writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\nBolt\r\n");
        m_root.writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\nCONTACT=Al\r\n");
        // The contact ends in a single non-ASCII byte, not a UTF-8 sequence, so the expand tests
        // can check that it is read as a one-byte encoding and printed as two UTF-8 bytes.
        m_root.writeBytes(QStringLiteral("companies/Bolt.dat"),
                          "[COMPANY]\r\nCONAME=Bolt\r\nCONTACT=Ren\xE9\r\n");
    }

    CliResult run(const QStringList &arguments)
    {
        // Every command gets --data-root first, so the program reads only the fixture's files;
        // m_home is passed as the home directory for anything stored per user.
        return runCli(m_home.path(), QStringList{QStringLiteral("--data-root"), m_root.path()} + arguments);
    }

    CliResult expand(const QStringList &arguments)
    {
        // Puts the expand subcommand in front with a fixed application and site, and the test's
        // options follow them; the refusal table that leaves out --app or --site therefore has to
        // call run() instead.
        return run(QStringList{QStringLiteral("expand"), QStringLiteral("--app"), QStringLiteral("Tool"),
                               QStringLiteral("--site"), QStringLiteral("Tucows")} +
                   arguments);
    }

    // QTemporaryDir deletes the home directory when the fixture is destroyed, and SetUp refills
    // m_root for each test.
    QTemporaryDir m_home;
    TempDataRoot m_root;
};

} // namespace

TEST_F(EnginesCliTest, SitesPrintsTheAllSitesList)
{
    const CliResult result = run({QStringLiteral("sites")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Sites from both lists come out in alphabetical order with LF line ends, and the line with a
    // slash does not appear.
    EXPECT_EQ(result.rawOut, QByteArray("My Site\nSimtel\nTucows\n"));
    // The sites command takes no arguments; a stray one is a usage error with exit code 2.
    EXPECT_EQ(run({QStringLiteral("sites"), QStringLiteral("extra")}).exitCode, 2);
}

TEST_F(EnginesCliTest, ExpandPrintsExactlyTheExpandedTextInUtf8)
{
    // Trace: the status Shareware takes the ini wording SW, 1500000 bytes become 1464 whole
    // kilobytes and then 1.42, the chosen Games category is sent as its value games, and CONTNAME
    // comes from the application's company file. The CRLF inside the template passes through
    // unchanged.
    const CliResult result =
        expand({QStringLiteral("--category1"), QStringLiteral("Games"), QStringLiteral("--text"),
                QStringLiteral("%APPNAME% %APPVERSION% %APPSTATUS% %APPSIZE32% [%SITECAT1%] %CONTNAME%\r\n"
                               "%APPLONGDESC%")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The application's own company, not the first of the list; no line end added.
    EXPECT_EQ(result.rawOut, QByteArray("Tool 2.1 SW 1.42 [games] Ren\xC3\xA9\r\nLine one\r\nLine two"));
    // A successful expansion writes nothing to standard error.
    EXPECT_TRUE(result.err.isEmpty());
    // Expanding changes nothing in the data tree.
    EXPECT_EQ(QDir(m_root.file(QStringLiteral("data"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("Applications.dat"), QStringLiteral("Tool.dat"),
                           QStringLiteral("Tool.lds")}));
}

TEST_F(EnginesCliTest, ExpandReadsATemplateFileAsTheEngineFilesAreWritten)
{
    // The template holds the same one-byte-encoded non-ASCII character as the company file. The
    // expected output shows it decoded the same way and printed as UTF-8, next to the site name
    // from %SITENAME%.
    m_root.writeBytes(QStringLiteral("template.scp"), "Caf\xE9 %CONTNAME%\r\n%SITENAME%\r\n");
    const CliResult result = expand(
        {QStringLiteral("--check"), QStringLiteral("--file"), m_root.file(QStringLiteral("template.scp"))});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.rawOut, QByteArray("Caf\xC3\xA9 Ren\xC3\xA9\r\nTucows\r\n"));
}

TEST_F(EnginesCliTest, CategoriesFollowTheMode)
{
    const QStringList text{QStringLiteral("--text"), QStringLiteral("%SITECAT1%")};
    // Check mode needs no chosen category and takes the value of the category file's first line,
    // util.
    EXPECT_EQ(expand(QStringList{QStringLiteral("--check")} + text).rawOut, QByteArray("util"));
    // In run mode the chosen shown text Utilities is matched to its line, and that line's value is
    // printed.
    EXPECT_EQ(expand(QStringList{QStringLiteral("--category1"), QStringLiteral("Utilities")} + text).rawOut,
              QByteArray("util"));
    // Run mode without a chosen category has no value to give.
    const CliResult none = expand(text);
    // The failure gives exit code 1 and the script error on standard error, ending in a line feed,
    // with no partial output.
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err, QStringLiteral("sendora-cli expand: Script Error! -> [%UNKNOWN%]\n"));
    EXPECT_TRUE(none.rawOut.isEmpty());
}

TEST_F(EnginesCliTest, ExpandReportsScriptErrorsAndRefusesBadCalls)
{
    const QString t = QStringLiteral("--text");
    const QString usage = QStringLiteral("sendora-cli expand: ");
    // Each case holds the options that follow the fixed --app and --site, the expected exit code
    // and the error text. Script errors (an unknown name, or an unterminated variable with an
    // empty error text) give 1, and so does a file that cannot be opened. Everything the option
    // parser refuses gives 2: conflicting, repeated, unknown, valueless, value-taking-nothing and
    // empty options.
    const CliRefusal cases[] = {
        {{t, QStringLiteral("a %bad% b")}, 1, usage + QStringLiteral("Script Error! -> [bad]")},
        {{t, QStringLiteral("50% off")}, 1, usage + QStringLiteral("Script Error! -> []")},
        {{t, QStringLiteral("x"), QStringLiteral("--file"), QStringLiteral("y")},
         2,
         usage + QStringLiteral("--file: excludes --text")},
        {{}, 2, usage + QStringLiteral("--text or --file: required option not given")},
        {{t, QStringLiteral("x"), QStringLiteral("--new"), QStringLiteral("--update")},
         2,
         usage + QStringLiteral("--update: excludes --new")},
        {{t, QStringLiteral("x"), QStringLiteral("--verbose")},
         2,
         usage + QStringLiteral("--verbose: unknown option")},
        {{t, QStringLiteral("x"), QStringLiteral("extra")},
         2,
         usage + QStringLiteral("extra: unexpected argument")},
        {{t, QStringLiteral("x"), QStringLiteral("--check=yes")},
         2,
         usage + QStringLiteral("--check: takes no value")},
        {{t, QStringLiteral("x"), t, QStringLiteral("y")}, 2, usage + QStringLiteral("--text: given twice")},
        {{t}, 2, usage + QStringLiteral("--text: needs a value (TEMPLATE)")},
        {{QStringLiteral("--file=")}, 2, usage + QStringLiteral("--file: the value (PATH) is empty")},
        {{QStringLiteral("--file"), QStringLiteral("/nonexistent/template")},
         1,
         usage + QStringLiteral("--file: cannot open /nonexistent/template: No such file or directory")},
    };
    // SCOPED_TRACE labels each failure with the case's arguments, because all cases share one
    // assertion site.
    for (const CliRefusal &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        expectRefusal(expand(c.arguments), c);
    }

    const QString app = QStringLiteral("--app");
    const QString site = QStringLiteral("--site");
    const QString tool = QStringLiteral("Tool");
    // These cases leave out or replace the fixed application or site, so they go through run()
    // with only the subcommand in front. An unknown site or application gives exit code 1; a
    // missing option, or a trailing option without its value, gives 2.
    const CliRefusal calls[] = {
        {{app, tool, site, QStringLiteral("Nowhere"), t, QStringLiteral("x")},
         1,
         usage + QStringLiteral("--site: no site named Nowhere")},
        {{app, QStringLiteral("Nothing"), site, QStringLiteral("Tucows"), t, QStringLiteral("x")},
         1,
         usage + QStringLiteral("--app: no application named Nothing")},
        {{app, tool, t, QStringLiteral("x")}, 2, usage + QStringLiteral("--site: required option not given")},
        {{site, QStringLiteral("Tucows"), t, QStringLiteral("x")},
         2,
         usage + QStringLiteral("--app: required option not given")},
        {{site, QStringLiteral("Tucows"), t, QStringLiteral("x"), app},
         2,
         usage + QStringLiteral("--app: needs a value (NAME)")},
    };
    for (const CliRefusal &c : calls) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        expectRefusal(run(QStringList{QStringLiteral("expand")} + c.arguments), c);
    }
}

TEST_F(EnginesCliTest, ExpandTakesAnEmptyTemplateAndEmptyCategories)
{
    // Empty values are accepted here both as --name= and as a separate empty argument. Unlike
    // --file, --text may be empty, and an empty template gives empty output with exit code 0.
    const CliResult result = expand({QStringLiteral("--category1="), QStringLiteral("--category2"), QString(),
                                     QStringLiteral("--text"), QString()});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.rawOut.isEmpty());
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
}

TEST_F(EnginesCliTest, CheckPrintsTheFailingScriptsOfEachEngineWithItsOwnCategories)
{
    // Tucows has primary categories; Simtel has none.
    m_root.writeBytes(QStringLiteral("sites/Tucows HTTP_NEW.scp"), "c=%SITECAT1%\r\n");
    // Script files are named as the site, a space and the engine name, with .scp, inside sites/.
    // This one has two misspelled variables, but the report names only APPVERSON, so checking a
    // file stops at its first error.
    m_root.writeBytes(QStringLiteral("sites/Tucows EMAIL_NEW.scp"), "%APPVERSON% %COMPNAM%\r\n");
    m_root.writeBytes(QStringLiteral("sites/Simtel HTTP_NEW.scp"), "c=%SITECAT1%\r\n");
    // A script of the per-user site that expands without error and so is not reported.
    m_root.writeBytes(QStringLiteral("sites/My Site FTP_NEW.scp"), "%APPNAME%\r\n");
    const QString sites = m_root.file(QStringLiteral("sites/"));

    const CliResult all = run({QStringLiteral("check")});
    // Without --site every site is checked. Exit code 1 means at least one script failed, yet the
    // failures go to standard output and standard error stays empty.
    EXPECT_EQ(all.exitCode, 1) << all.err.toStdString();
    // Each failing script is one line: the site name, a tab, the error, a tab and the full path of
    // the script. The site without a category file fails on %SITECAT1% with %UNKNOWN%, while the
    // same script passes for the site that has one.
    EXPECT_EQ(all.out, QStringLiteral("Simtel\tError! -> [%UNKNOWN%]\t") + sites +
                           QStringLiteral("Simtel HTTP_NEW.scp\n") +
                           QStringLiteral("Tucows\tError! -> [APPVERSON]\t") + sites +
                           QStringLiteral("Tucows EMAIL_NEW.scp\n"));
    EXPECT_TRUE(all.err.isEmpty()) << all.err.toStdString();

    // The name given to --site is matched without regard to letter case. That site's one script
    // passes, so nothing is printed and the exit code is 0.
    const CliResult one = run({QStringLiteral("check"), QStringLiteral("--site"), QStringLiteral("my site")});
    EXPECT_EQ(one.exitCode, 0) << one.err.toStdString();
    EXPECT_TRUE(one.rawOut.isEmpty());

    const QString usage = QStringLiteral("sendora-cli check: ");
    // For check, as for expand, an unknown site gives exit code 1.
    expectRefusal(run({QStringLiteral("check"), QStringLiteral("--site"), QStringLiteral("Nowhere")}),
                  {{}, 1, usage + QStringLiteral("--site: no site named Nowhere")});
}

TEST_F(EnginesCliTest, MassChangePrintsTheFilesItChangedAndEndsForAnyPair)
{
    // The from text occurs twice in one file, so the test shows that every occurrence is replaced,
    // not just the first.
    m_root.writeBytes(QStringLiteral("sites/Tucows HTTP_NEW.scp"), "a=%COMPNAME%&b=%COMPNAME%\r\n");
    // A second file of plain text, used later to show that --from need not be a variable.
    m_root.writeBytes(QStringLiteral("sites/Simtel EMAIL_UPDATE.scp"), "APP\r\n");
    const QString sites = m_root.file(QStringLiteral("sites/"));
    const auto massChange = [this](const QString &from, const QString &to) {
        return run(
            {QStringLiteral("mass-change"), QStringLiteral("--from"), from, QStringLiteral("--to"), to});
    };

    // Only files that actually changed are listed, one full path per line; the other script does
    // not contain %COMPNAME% and is left out.
    CliResult result = massChange(QStringLiteral("%COMPNAME%"), QStringLiteral("%CONTNAME%"));
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, sites + QStringLiteral("Tucows HTTP_NEW.scp\n"));
    EXPECT_EQ(m_root.readBytes(QStringLiteral("sites/Tucows HTTP_NEW.scp")),
              QByteArray("a=%CONTNAME%&b=%CONTNAME%\r\n"));
    // Running the same pair again changes no file and prints nothing, and still ends with exit
    // code 0.
    result = massChange(QStringLiteral("%COMPNAME%"), QStringLiteral("%CONTNAME%"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.rawOut.isEmpty()) << "a second run finds nothing";

    // --from may be any text, here the plain word APP, while --to must be a variable token.
    result = massChange(QStringLiteral("APP"), QStringLiteral("%APPNAME%"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(m_root.readBytes(QStringLiteral("sites/Simtel EMAIL_UPDATE.scp")), QByteArray("%APPNAME%\r\n"));

    const QString usage = QStringLiteral("sendora-cli mass-change: ");
    // A missing --from or --to is a usage error, and so is a --to value that is not one of the
    // listed variables written with percent signs.
    const CliRefusal refusals[] = {
        {{QStringLiteral("--to"), QStringLiteral("%APPNAME%")},
         2,
         usage + QStringLiteral("--from: required option not given")},
        {{QStringLiteral("--from"), QStringLiteral("x")},
         2,
         usage + QStringLiteral("--to: required option not given")},
        {{QStringLiteral("--from"), QStringLiteral("x"), QStringLiteral("--to"), QStringLiteral("APPNAME")},
         2,
         usage + QStringLiteral("--to: APPNAME is not a variable of the list (such as %APPNAME%)")},
    };
    for (const CliRefusal &c : refusals) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        expectRefusal(run(QStringList{QStringLiteral("mass-change")} + c.arguments), c);
    }
}
