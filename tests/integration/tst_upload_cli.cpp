/*
 * Runs the sendora-cli upload command end to end against an FTP server on loopback, over a
 * temporary data root. SetUp writes the site list, two site engines, a text template, a 5000-byte
 * program and its application record. Each test then runs the program through runCli with a
 * private home folder and checks the exit code, the printed trail, the files the server stored,
 * the zip and text file left in the data root's "files" folder, and the report pages. writeEngine
 * can run again in the middle of a test, so the next run uses Simtel's engine with another
 * password.
 */
#include "CliRunner.h"
#include "LoopbackServers.h"
#include "TempDataRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/// sendora-cli upload over a data root whose site Simtel uploads a zip with
/// the text file inside to the FTP server on loopback, and whose site Tucows
/// does not upload by FTP.
class UploadCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops SetUp when the Python server did not start. Its problem text carries whatever the
        // script printed.
        ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString();
        m_root.writeBytes(QStringLiteral("sites/Sites.dat"), "Simtel\r\nTucows\r\n");
        // Simtel's engine needs the server's address. m_server is declared first, so it has
        // started and knows its port by the time SetUp runs.
        writeEngine("s3cret-word");
        // The test expects this template to come out as "Tool 2.1\r\n" in files/README.TXT, using
        // the name and VERSION from Tool.dat.
        m_root.writeBytes(QStringLiteral("sites/Simtel FTP_NEW.scp"), "%APPNAME% %APPVERSION%\r\n");
        // Tucows posts by HTTP only, so FailuresAndRefusals expects the upload command to refuse
        // it.
        m_root.writeBytes(QStringLiteral("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n");
        // Tool.dat's PATH points at this file by its absolute, locally encoded path.
        m_root.writeBytes(QStringLiteral("dist/tool.exe"), QByteArray(5000, 'x'));
        m_root.writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
        m_root.writeBytes(QStringLiteral("data/Tool.dat"),
                          "[APPINFO]\r\nVERSION=2.1\r\nFILENAME=tool.exe\r\n8CHAR=TOOL\r\nPATH=" +
                              QFile::encodeName(m_root.file(QStringLiteral("dist/tool.exe"))) + "\r\n");
        m_root.writeBytes(QStringLiteral("settings.dat"), "[SETTINGS]\r\nFTPPassiveMode=1\r\n");
    }

    void writeEngine(const QByteArray &password)
    {
        // The tests expect REMOTE_PATH "\incoming/" to be sent as "incoming/tool.zip", with the
        // leading backslash gone. The server files it under "users/ann".
        m_root.writeBytes(QStringLiteral("sites/Simtel.ini"),
                          "[SETTINGS]\r\nUSE_FTP_UPLOAD=1\r\nUSE_ZIP_FILE=1\r\nFTP_SERVER=" +
                              m_server.address().toLatin1() +
                              "\r\nLOGIN_NAME=ann\r\nLOGIN_PASSWORD=" + password +
                              "\r\nREMOTE_PATH=\\incoming/\r\nADD_FILE_TO_ZIP=0\r\nINCLUDE_IN_ZIP=1\r\n"
                              "FTP_FILENAME=README.TXT\r\n");
    }

    // The site name is passed as typed. The first test passes "simtel" in lower case, so the
    // program has to find the site without regard to case.
    CliResult upload(const char *site)
    {
        return runCli(m_home.path(), {QStringLiteral("--data-root"), m_root.path(), QStringLiteral("upload"),
                                      QStringLiteral("--app"), QStringLiteral("Tool"),
                                      QStringLiteral("--site"), QString::fromUtf8(site)});
    }

    /// Every byte of the run folders under reports.
    QByteArray reports() const
    {
        // QDirIterator gives no fixed order, so the joined bytes suit only "contains" checks.
        QByteArray all;
        QDirIterator it(m_root.file(QStringLiteral("reports")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be opened adds nothing.
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    FtpTestServer m_server;
    QTemporaryDir m_home;
    TempDataRoot m_root;
};

} // namespace

TEST_F(UploadCliTest, UploadsAsARunDoesAndWritesTheFtpPage)
{
    // The lower-case site name still has to match Simtel.
    const CliResult result = upload("simtel");
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString() << result.err.toStdString();
    // The server stores uploads under the logged-on user's folder, "users/ann".
    EXPECT_EQ(m_server.files(), QStringList{QStringLiteral("users/ann/incoming/tool.zip")});
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/tool.zip")),
              m_root.readBytes(QStringLiteral("files/tool.zip")));
    EXPECT_EQ(m_root.readBytes(QStringLiteral("files/README.TXT")), QByteArray("Tool 2.1\r\n"));

    // The files folder is taken with its closing separator, as the trail prints full paths.
    const QString files = m_root.file(QStringLiteral("files/"));
    EXPECT_TRUE(result.out.contains(QStringLiteral("Zipping File: ") + files +
                                    QStringLiteral("tool.zip\nAdding To Zip File: ") + files +
                                    QStringLiteral("README.TXT\nSending File -> incoming/tool.zip\n")))
        << result.out.toStdString();
    // The password is shown as eight stars.
    EXPECT_TRUE(result.out.contains(QStringLiteral("CLIENT: PASS ********\n")));
    EXPECT_TRUE(result.out.contains(QStringLiteral("\nRun log:\nUploaded tool.zip to Simtel\nReport: ")))
        << result.out.toStdString();
    // The site's FTP page holds the transcript.
    const QByteArray pages = reports();
    // The report is HTML, so ">" appears as "&gt;".
    EXPECT_TRUE(pages.contains("Sending File -&gt; incoming/tool.zip"));
    EXPECT_TRUE(pages.contains("PASS ********"));
    EXPECT_FALSE(pages.contains("s3cret-word"));
    EXPECT_FALSE(result.out.contains(QStringLiteral("s3cret-word")));
}

TEST_F(UploadCliTest, FailuresAndRefusals)
{
    // Refused before any connection: exit code 1 and a message on standard error.
    CliResult result = upload("Tucows");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.startsWith(
        QStringLiteral("sendora-cli upload: --site: the engine of Tucows does not upload by FTP")))
        << result.err.toStdString();

    // Rewrites Simtel's engine with a password the server rejects.
    writeEngine("wrong-word-1234");
    result = upload("Simtel");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.contains(QStringLiteral("ERR Event: 530Authentication failed.\n")));
    // Nothing follows "Run log:" except the report line, because no upload succeeded.
    EXPECT_TRUE(result.out.contains(QStringLiteral("[Unable To Connect.]\n\nRun log:\nReport: ")))
        << result.out.toStdString();
    // The rejected password must appear in neither output stream nor in any report.
    for (const QByteArray &text : {result.out.toUtf8(), result.err.toUtf8(), reports()})
        EXPECT_FALSE(text.contains("wrong-word-1234"));
    EXPECT_EQ(m_server.files(), QStringList());
}
