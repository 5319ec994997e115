#include "CliRunner.h"
#include "TempDataRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {


/// Runs sendora-cli with a private home, so the per-user flag lands in a
/// throw-away configuration.
class CliInitTest : public ::testing::Test
{
protected:
    CliResult run(const QStringList &arguments, const QString &dataRootVariable = {})
    {
        return runCli(m_home.path(), arguments, dataRootVariable);
    }
    QString configFile() const { return m_home.path() + QStringLiteral("/.config/Delmora/Sendora.conf"); }

    QTemporaryDir m_home;
    TempDataRoot m_root;
};

QString cleanRoot(const TempDataRoot &root)
{
    return QDir::cleanPath(QDir(root.path()).absolutePath());
}

} // namespace

TEST_F(CliInitTest, InitCreatesTheTreeConvertsAndPrintsTheDataRoot)
{
    m_root.writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    m_root.writeBytes(QStringLiteral("data/Acme Apps.dat"), "Alpha\r\n");

    const CliResult result = run({QStringLiteral("--data-root"), m_root.path(), QStringLiteral("init")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, cleanRoot(m_root) + QLatin1Char('\n'));
    for (const char *dir : {"data", "companies", "cat", "sites", "sites/updates", "files", "reports", "images"})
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
    CliResult result = run({QStringLiteral("init")}, m_root.path());
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, cleanRoot(m_root) + QLatin1Char('\n'));
    EXPECT_TRUE(QFileInfo(m_root.file(QStringLiteral("sites/updates"))).isDir());

    // The option wins over the environment.
    TempDataRoot other;
    result = run({QStringLiteral("--data-root=") + other.path(), QStringLiteral("init")}, m_root.path());
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, cleanRoot(other) + QLatin1Char('\n'));
}

TEST_F(CliInitTest, UsageErrorsExitWithTwo)
{
    const QStringList cases[] = {
        {QStringLiteral("--data-root"), m_root.path(), QStringLiteral("init"), QStringLiteral("extra")},
        {QStringLiteral("--data-root")},
        {QStringLiteral("--no-such-option"), QStringLiteral("init")},
        {QStringLiteral("no-such-command")},
        {},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const CliResult result = run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_FALSE(result.err.isEmpty());
    }
    // A refused init touches nothing.
    EXPECT_FALSE(QFileInfo::exists(m_root.file(QStringLiteral("data"))));
}

TEST_F(CliInitTest, HelpListsInit)
{
    const CliResult result = run({QStringLiteral("--help")});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.out.contains(QLatin1String("\n  init ")));
}

TEST_F(CliInitTest, AFileThatCannotBeReadFailsTheStartUp)
{
    // The first application's profile exists but cannot be read (it is a directory).
    m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("data/Tool.dat")));

    const CliResult result = run({QStringLiteral("--data-root"), m_root.path(), QStringLiteral("init")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    // The reason, then the start-up's own message.
    EXPECT_TRUE(result.err.contains(QLatin1String("Cannot open file "))) << result.err.toStdString();
    EXPECT_TRUE(result.err.endsWith(QLatin1String("Unable to initialize Sendora!\n"))) << result.err.toStdString();
}
