/*
 * Runs the sendora-cli program as a child process and checks its exit code, standard output and
 * standard error, mostly for the init command and for argument handling. The CliInitTest fixture
 * gives each test a private temporary home, so the per-user settings file lands in a throw-away
 * configuration, plus a temporary data root. run hands that home to runCli, together with the
 * arguments and an optional data-root environment value. The tests cover building and converting
 * the tree, choosing the root, usage errors, help layout, creation and write failures, file modes
 * under a umask, and an unreadable profile. Two helpers check that help blocks line up and stay
 * within 79 columns.
 */
#include "CliRunner.h"
#include "RunDataTree.h"
#include "ScopedUmask.h"
#include "TempDataRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

/// Runs sendora-cli with a private home, so the per-user flag lands in a
/// throw-away configuration.
class CliInitTest : public ::testing::Test
{
protected:
    // dataRootVariable is the data-root value for the child's environment, as the environment test
    // shows. It defaults to an empty QString when a test passes only arguments.
    CliResult run(const QStringList &arguments, const QString &dataRootVariable = {})
    {
        return runCli(m_home.path(), arguments, dataRootVariable);
    }
    // Whether this file exists tells the tests if init got as far as writing the per-user flag.
    QString configFile() const { return m_home.path() + QStringLiteral("/.config/Delmora/Sendora.conf"); }
    // No refusal may create this default root; the usage-error test checks that it stays absent.
    QString defaultRoot() const { return m_home.path() + QStringLiteral("/.local/share/Sendora"); }

    /// Runs init on `root` and checks that it fails with exactly `message`
    /// and runs no start-up step (the per-user flag stays unwritten).
    void expectInitFails(const QString &root, const QString &message)
    {
        SCOPED_TRACE(root.toStdString());
        const CliResult result = run({QStringLiteral("--data-root"), root, QStringLiteral("init")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_EQ(result.err, message + QLatin1Char('\n'));
        EXPECT_FALSE(QFileInfo::exists(configFile()));
    }

    // Both temporary locations are removed with the fixture, so each test starts from an empty
    // home and an empty root.
    QTemporaryDir m_home;
    TempDataRoot m_root;
};

// init prints its root as an absolute, cleaned path, so the expected output is built the same way.
// For example, a relative path or one with "/./" prints in its absolute form without the dot
// segment.
QString cleanRoot(const TempDataRoot &root)
{
    return QDir::cleanPath(QDir(root.path()).absolutePath());
}

/// The column at which the descriptions of a --help block start, one per
/// line: after the label and its gap on a row, after the indent on a
/// continuation line.
QList<qsizetype> descriptionColumns(const QString &help, const QString &heading)
{
    QList<qsizetype> columns;
    // Keeps the text after the first heading line up to the first blank line, so only that one
    // block is measured and the next heading is excluded.
    const QStringList lines = help.section(heading + QLatin1Char('\n'), 1)
                                  .section(QStringLiteral("\n\n"), 0, 0)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // A line starting with three or more spaces is a continuation, and the search from 0 finds
        // its indent. On a label row the search starts at 2 to skip the two-space indent and find
        // the gap after the label. Worked: in "  --help  Show" the gap is found at 8, and skipping
        // spaces gives column 10. A line with no two-space gap keeps -1 and so differs from the
        // rest.
        qsizetype column = line.indexOf(QLatin1String("  "), line.startsWith(QLatin1String("   ")) ? 0 : 2);
        while (column >= 0 && column < line.size() && line.at(column) == QLatin1Char(' '))
            ++column;
        columns.append(column);
    }
    return columns;
}

void expectAlignedAndNarrow(const QString &help, const QString &heading)
{
    SCOPED_TRACE(heading.toStdString());
    const QList<qsizetype> columns = descriptionColumns(help, heading);
    // Stops at once if the heading is missing or its block is empty, since the equality loop below
    // would then pass with nothing checked.
    ASSERT_FALSE(columns.isEmpty()) << help.toStdString();
    for (qsizetype column : columns)
        EXPECT_EQ(column, columns.first()) << help.toStdString();
    // The width limit covers every line of the output, not just the measured block.
    for (const QString &line : help.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 79) << line.toStdString();
}

} // namespace

TEST_F(CliInitTest, InitCreatesTheTreeConvertsAndPrintsTheDataRoot)
{
    // The company Acme leads init to the file "Acme Apps.dat". The checks below show its content
    // moved to data/Applications.dat and the old name gone.
    m_root.writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    m_root.writeBytes(QStringLiteral("data/Acme Apps.dat"), "Alpha\r\n");

    const CliResult result = run({QStringLiteral("--data-root"), m_root.path(), QStringLiteral("init")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, cleanRoot(m_root) + QLatin1Char('\n'));
    // These eight directories, sites/updates among them, make up the tree that init creates.
    for (const char *dir :
         {"data", "companies", "cat", "sites", "sites/updates", "files", "reports", "images"})
        EXPECT_TRUE(QFileInfo(m_root.file(QString::fromLatin1(dir))).isDir()) << dir;
    EXPECT_EQ(m_root.readBytes(QStringLiteral("data/Applications.dat")), QByteArray("Alpha\r\n"));
    EXPECT_FALSE(QFileInfo::exists(m_root.file(QStringLiteral("data/Acme Apps.dat"))));

    // The flag is the user's: kept in ~/.config/Delmora/Sendora.conf.
    QFile config(configFile());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray settings = config.readAll();
    EXPECT_TRUE(settings.contains("[NewSettings]")) << settings.toStdString();
    EXPECT_TRUE(settings.contains("Convert210=1")) << settings.toStdString();
}

TEST_F(CliInitTest, DataRootFromTheEnvironmentAndTheOptionForm)
{
    // With no option given, the root comes from the environment value alone.
    CliResult result = run({QStringLiteral("init")}, m_root.path());
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, cleanRoot(m_root) + QLatin1Char('\n'));
    EXPECT_TRUE(QFileInfo(m_root.file(QStringLiteral("sites/updates"))).isDir());

    // The option wins over the environment.
    TempDataRoot other;
    // The "--data-root=DIR" form takes precedence over the environment value that is also passed
    // here.
    result = run({QStringLiteral("--data-root=") + other.path(), QStringLiteral("init")}, m_root.path());
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, cleanRoot(other) + QLatin1Char('\n'));
}

TEST_F(CliInitTest, UsageErrorsNameTheArgumentAndExitWithTwo)
{
    const QString dataRoot = QStringLiteral("--data-root");
    const QString init = QStringLiteral("init");
    // Each case lists the arguments, exit code 2 and the exact error line. The prefix is
    // "sendora-cli init:" once the command has been read and "sendora-cli:" before it. So
    // "--version" after init is reported as unknown to init, although it is valid before the
    // command.
    const CliRefusal cases[] = {
        {{dataRoot, m_root.path(), init, QStringLiteral("extra")},
         2,
         QStringLiteral("sendora-cli init: extra: unexpected argument")},
        {{dataRoot}, 2, QStringLiteral("sendora-cli: --data-root: needs a value (DIR)")},
        // An empty data root is a slip, not a wish for the default one.
        {{dataRoot, QString(), init},
         2,
         QStringLiteral("sendora-cli: --data-root: the value (DIR) is empty")},
        {{QStringLiteral("--data-root="), init},
         2,
         QStringLiteral("sendora-cli: --data-root: the value (DIR) is empty")},
        {{dataRoot, m_root.path(), dataRoot, m_root.path(), init},
         2,
         QStringLiteral("sendora-cli: --data-root: given twice")},
        {{QStringLiteral("--no-such-option"), init},
         2,
         QStringLiteral("sendora-cli: --no-such-option: unknown option")},
        {{QStringLiteral("--version=1")}, 2, QStringLiteral("sendora-cli: --version: takes no value")},
        {{init, QStringLiteral("--version")},
         2,
         QStringLiteral("sendora-cli init: --version: unknown option")},
        {{QStringLiteral("no-such-command")},
         2,
         QStringLiteral("sendora-cli: no-such-command: unknown command")},
        {{}, 2, QStringLiteral("sendora-cli: no command given")},
    };
    for (const CliRefusal &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        expectRefusal(run(c.arguments), c);
    }
    // A refused init touches nothing, the default root included.
    EXPECT_FALSE(QFileInfo::exists(m_root.file(QStringLiteral("data"))));
    // Neither the given root nor the default one exists after every refusal above.
    EXPECT_FALSE(QFileInfo::exists(defaultRoot()));
}

TEST_F(CliInitTest, HelpAndVersionPrintAndExitWithZero)
{
    const QString usage = QStringLiteral("Usage: sendora-cli [--data-root DIR] COMMAND [ARGS]\n");
    // SENDORA_VERSION must expand to a string literal, since it is joined with the neighbouring
    // literals at compile time.
    const QString version = QStringLiteral("sendora-cli " SENDORA_VERSION "\n");
    const struct
    {
        QStringList arguments;
        QString outStart;
    } cases[] = {
        {{QStringLiteral("--help")}, usage},
        {{QStringLiteral("-h")}, usage},
        {{QStringLiteral("--data-root"), m_root.path(), QStringLiteral("--help")}, usage},
        {{QStringLiteral("--version")}, version},
        {{QStringLiteral("-v")}, version},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CliResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.out.startsWith(c.outStart)) << result.out.toStdString();
        EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
        // Help output is checked only for its start, but the version output must be exactly that
        // one line.
        if (c.outStart == version) {
            EXPECT_EQ(result.out, version);
        }
    }

    const QString help = run({QStringLiteral("--help")}).out;
    // Each command must appear as a row with a two-space indent and at least a two-space gap after
    // its name.
    for (const char *command : {"expand", "init", "sitelist", "sites"})
        EXPECT_TRUE(help.contains(QStringLiteral("\n  %1  ").arg(QLatin1String(command)))) << command;
    expectAlignedAndNarrow(help, QStringLiteral("Options:"));
    expectAlignedAndNarrow(help, QStringLiteral("Commands:"));
}

TEST_F(CliInitTest, EveryCommandHasItsOwnAlignedHelp)
{
    const struct
    {
        const char *name;
        QStringList options; // as listed in the help
    } commands[] = {
        {"init", {}},
        {"sites", {}},
        {"sitelist", {QStringLiteral("--app NAME")}},
        {"expand",
         {QStringLiteral("--app NAME"), QStringLiteral("--site NAME"), QStringLiteral("--check"),
          QStringLiteral("--new"), QStringLiteral("--update"), QStringLiteral("--category1 TEXT"),
          QStringLiteral("--category2 TEXT"), QStringLiteral("--text TEMPLATE"),
          QStringLiteral("--file PATH")}},
    };
    for (const auto &command : commands) {
        const QString name = QString::fromLatin1(command.name);
        for (const QString &helpOption : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            SCOPED_TRACE((name + QLatin1Char(' ') + helpOption).toStdString());
            // The data-root option comes before the command name and the help option after it, so
            // this is the command's own help, not the general one.
            const CliResult result = run({QStringLiteral("--data-root"), m_root.path(), name, helpOption});
            EXPECT_EQ(result.exitCode, 0);
            EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();
            EXPECT_TRUE(result.out.startsWith(QStringLiteral("Usage: sendora-cli [--data-root DIR] ") + name))
                << result.out.toStdString();
            // Every command's help lists "-h, --help" as well as its own options.
            for (const QString &option : command.options + QStringList{QStringLiteral("-h, --help")})
                EXPECT_TRUE(result.out.contains(QStringLiteral("\n  ") + option + QStringLiteral("  ")))
                    << option.toStdString() << '\n'
                    << result.out.toStdString();
            expectAlignedAndNarrow(result.out, QStringLiteral("Options:"));
        }
    }

    // The synopsis of expand is too long for one line: the further lines
    // start under its first argument.
    const QString usage =
        run({QStringLiteral("expand"), QStringLiteral("--help")}).out.section(QStringLiteral("\n\n"), 0, 0);
    const QStringList lines = usage.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 1) << usage.toStdString();
    // Continuation lines must start one column past the space before " --app ", that is under its
    // first dash. If --app directly follows "Usage: sendora-cli [--data-root DIR] expand", that
    // space is at index 43 and further lines start at column 44.
    const qsizetype first = lines.first().indexOf(QLatin1String(" --app "));
    for (const QString &line : lines.mid(1))
        EXPECT_EQ(line.indexOf(QRegularExpression(QStringLiteral("\\S"))), first + 1) << line.toStdString();
    EXPECT_TRUE(usage.contains(QLatin1String("(--text TEMPLATE | --file PATH)"))) << usage.toStdString();

    // Asking for help runs nothing.
    EXPECT_FALSE(QFileInfo::exists(m_root.file(QStringLiteral("data"))));
}

TEST_F(CliInitTest, InitFailsWithTheReasonWhenTheTreeCannotBeMade)
{
    // A plain file used as the root makes creation fail with "Not a directory", and so does a path
    // beneath that file.
    m_root.writeBytes(QStringLiteral("plain file"), "x");
    const QString file = m_root.file(QStringLiteral("plain file"));
    expectInitFails(file, QStringLiteral("sendora-cli init: cannot create %1: Not a directory").arg(file));
    expectInitFails(file + QStringLiteral("/root"),
                    QStringLiteral("sendora-cli init: cannot create %1/root: Not a directory").arg(file));

    // One directory of the tree is taken by a file: the ones before it are made.
    TempDataRoot taken;
    // A file takes the place of the reports directory. The later check shows sites/updates was
    // still made before the failure.
    taken.writeBytes(QStringLiteral("reports"), "x");
    expectInitFails(
        taken.path(),
        QStringLiteral("sendora-cli init: cannot create %1/reports: Not a directory").arg(taken.path()));
    EXPECT_TRUE(QFileInfo(taken.file(QStringLiteral("sites/updates"))).isDir());

    // A place no one can create a directory in, root included.
    if (QFileInfo(QStringLiteral("/proc/self")).exists()) {
        expectInitFails(
            QStringLiteral("/proc/x/data"),
            QStringLiteral("sendora-cli init: cannot create /proc/x/data: No such file or directory"));
    }
}

TEST_F(CliInitTest, InitFailsWithTheReasonWithoutWritePermission)
{
    // Root ignores permission bits, so these failures would not happen under root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "runs as root, which creates and writes in directories whatever their permissions";

    const QString parent = m_root.file(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(parent));
    // The owner may read and enter the directory but not write to it, so making a directory inside
    // it fails with "Permission denied".
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::ExeOwner);
    expectInitFails(parent + QStringLiteral("/root"),
                    QStringLiteral("sendora-cli init: cannot create %1/root: Permission denied").arg(parent));

    // A whole tree whose root cannot take "settings.dat".
    TempDataRoot tree;
    // A successful init leaves a complete tree and a config file. The file is removed so that
    // expectInitFails can check again that no flag is written.
    ASSERT_EQ(run({QStringLiteral("--data-root"), tree.path(), QStringLiteral("init")}).exitCode, 0);
    QFile::remove(configFile());
    // The saved mode is put back at the end, so the temporary tree can be removed afterwards.
    const auto writable = QFile::permissions(tree.path());
    // With the tree already there and the root read-only, init gets as far as writing settings.dat
    // and fails with "cannot write to" rather than "cannot create".
    QFile::setPermissions(tree.path(), QFile::ReadOwner | QFile::ExeOwner);
    expectInitFails(
        tree.path(),
        QStringLiteral("sendora-cli init: cannot write to %1: Permission denied").arg(tree.path()));
    QFile::setPermissions(tree.path(), writable);
}

TEST_F(CliInitTest, TheTreeIsPrivateWhateverTheUmask)
{
    // Under umask 022 new files would be readable by others, so modes of 0700 and 0600 show that
    // the program sets the modes itself.
    const ScopedUmask mask(022);
    // A fresh tree: the root, its folders and every file made are the owner's alone.
    const QString fresh = m_root.file(QStringLiteral("fresh/Sendora"));
    ASSERT_EQ(run({QStringLiteral("--data-root"), fresh, QStringLiteral("init")}).exitCode, 0);
    // Keys are relative paths, and directories end in "/"; the check below relies on that to
    // expect 0700 or 0600.
    const QMap<QString, unsigned> made = m_root.permissions();
    EXPECT_TRUE(made.contains(QStringLiteral("fresh/Sendora/images/snsr.jpg")));
    EXPECT_TRUE(made.contains(QStringLiteral("fresh/Sendora/sites/updates/")));
    for (auto it = made.cbegin(); it != made.cend(); ++it)
        EXPECT_EQ(it.value(), it.key().endsWith(QLatin1Char('/')) ? 0700u : 0600u) << it.key().toStdString();

    // A tree that an older version left readable by others: its folders are
    // made private at once, a file when it is next saved; a root that was
    // there keeps its permissions.
    RunDataTree tree;
    tree.addFormSite(QStringLiteral("Alpha"), QStringLiteral("http://127.0.0.1:9/alpha"));
    // Opening the root to others mimics a tree left by an older version, before init is run on it.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path()).constData(), 0755), 0);
    const QMap<QString, unsigned> before = tree.permissions();
    ASSERT_EQ(before.value(QStringLiteral("data/Tool_SITES.dat")), 0644u);
    ASSERT_EQ(before.value(QStringLiteral("sites/")), 0755u);
    ASSERT_EQ(run({QStringLiteral("--data-root"), tree.path(), QStringLiteral("init")}).exitCode, 0);
    // Loading the application saves its site list.
    ASSERT_EQ(run({QStringLiteral("--data-root"), tree.path(), QStringLiteral("sitelist"),
                   QStringLiteral("--app"), QStringLiteral("Tool")})
                  .exitCode,
              0);
    const QMap<QString, unsigned> after = tree.permissions();
    for (const char *folder :
         {"data/", "companies/", "cat/", "sites/", "sites/updates/", "files/", "reports/", "images/"})
        EXPECT_EQ(after.value(QString::fromLatin1(folder)), 0700u) << folder;
    // Tool_SITES.dat was rewritten by the sitelist run and is now 0600. Acme.dat was never saved
    // and keeps 0644.
    EXPECT_EQ(after.value(QStringLiteral("data/Tool_SITES.dat")), 0600u);
    EXPECT_EQ(after.value(QStringLiteral("companies/Acme.dat")), 0644u) << "not saved, not changed";
    struct stat root;
    ASSERT_EQ(::stat(QFile::encodeName(tree.path()).constData(), &root), 0);
    // Masking with 07777 drops the file-type bits from st_mode, leaving only the permission bits
    // to compare.
    EXPECT_EQ(root.st_mode & 07777, 0755u);
}

TEST_F(CliInitTest, AFileThatCannotBeReadFailsTheStartUp)
{
    // The first application's profile exists but cannot be read (it is a directory).
    m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    // A directory stands at the path of the first listed application's profile, so opening it as a
    // file fails during start-up.
    ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("data/Tool.dat")));

    const CliResult result = run({QStringLiteral("--data-root"), m_root.path(), QStringLiteral("init")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    // The reason, then the start-up's own message, both as the command's.
    EXPECT_TRUE(result.err.startsWith(QLatin1String("sendora-cli init: Cannot open file ")))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.endsWith(QLatin1String("\nsendora-cli init: Unable to initialize Sendora!\n")))
        << result.err.toStdString();
}
