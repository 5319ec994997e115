/*
 * Runs the sitelist command end to end over a temporary data root that SetUp fills with site and
 * application files. run() adds the root and the command name in front of each test's options.
 * Each test then checks the printed table, the exit code and error text, and what is left in the
 * application's site file.
 */
#include "CliRunner.h"
#include "TempDataRoot.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/// sendora-cli sitelist over a small data root, with a private home for the per-user flag.
class CliSiteListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sites.dat names Beta before Alpha. Tool's site file has a line for Gone, which no list
        // names, and no line for Beta.
        m_root.writeBytes(QStringLiteral("sites/Sites.dat"), "Beta\r\nAlpha\r\n");
        m_root.writeBytes(QStringLiteral("sites/Alpha.ini"), "[SETTINGS]\r\nSITE_TYPE=1\r\nUSE_CAT1=1\r\n");
        m_root.writeBytes(QStringLiteral("sites/Beta.ini"),
                          "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nUSE_ZIP_FILE=1\r\n");
        m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Other\r\nTool\r\n");
        // Tool's STATUS=Shareware is what stops Alpha. Alpha's SITE_TYPE=1 prints as "Free 16-32",
        // and Beta, with no SITE_TYPE, prints as "All 16-32".
        m_root.writeBytes(QStringLiteral("data/Tool.dat"),
                          "[APPINFO]\r\nPLATFORM=Windows 95\r\nSTATUS=Shareware\r\n");
        m_root.writeBytes(QStringLiteral("data/Tool_SITES.dat"),
                          "Alpha\xB1Update\xB1"
                          "Espa\xF1ol\xB1N/A\xB1"
                          "5/3/99\xB1Y\r\nGone\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1Y\r\n");
    }

    CliResult run(const QStringList &arguments)
    {
        return runCli(m_home.path(),
                      QStringList{QStringLiteral("--data-root"), m_root.path(), QStringLiteral("sitelist")} +
                          arguments);
    }

    QTemporaryDir m_home;
    TempDataRoot m_root;
};

} // namespace

TEST_F(CliSiteListTest, PrintsTheBuiltListAndSavesItsFile)
{
    // The name is matched as the window matches the last application: letter case ignored.
    const CliResult result = run({QStringLiteral("--app"), QStringLiteral("tool")});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Beta had no saved line, so it gets New, N/A, N/A, Unknown and Y. Alpha keeps its saved
    // fields except the last.
    EXPECT_EQ(result.out, QString::fromUtf8("Alpha\tFree 16-32\tUpdate\tEspañol\tN/A\tN\tN\tN\tN\t5/3/99\tN\n"
                                            "Beta\tAll 16-32\tNew\tN/A\tN/A\tN\tY\tY\tN\tUnknown\tY\n"));
    // A freeware-only site is stopped for shareware, and the vanished site's line is gone.
    EXPECT_EQ(m_root.readBytes(QStringLiteral("data/Tool_SITES.dat")),
              QByteArray("Alpha\xB1Update\xB1"
                         "Espa\xF1ol\xB1N/A\xB1"
                         "5/3/99\xB1N\r\n"
                         "Beta\xB1New\xB1N/A\xB1N/A\xB1Unknown\xB1Y\r\n"));
}

TEST_F(CliSiteListTest, RefusesAMissingOrUnknownApplication)
{
    const QString app = QStringLiteral("--app");
    // Malformed options exit with 2, and a well-formed name that matches no application exits with
    // 1.
    const CliRefusal cases[] = {
        {{}, 2, QStringLiteral("sendora-cli sitelist: --app: required option not given")},
        {{app}, 2, QStringLiteral("sendora-cli sitelist: --app: needs a value (NAME)")},
        {{QStringLiteral("--app=")},
         2,
         QStringLiteral("sendora-cli sitelist: --app: the value (NAME) is empty")},
        {{app, QStringLiteral("Tool"), QStringLiteral("--all")},
         2,
         QStringLiteral("sendora-cli sitelist: --all: unknown option")},
        {{QStringLiteral("--app=Nothing")},
         1,
         QStringLiteral("sendora-cli sitelist: --app: no application named Nothing")},
    };
    for (const CliRefusal &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        expectRefusal(run(c.arguments), c);
    }
    // No refused call wrote the site list.
    EXPECT_EQ(m_root.readBytes(QStringLiteral("data/Tool_SITES.dat")).count('\n'), 2);
}
