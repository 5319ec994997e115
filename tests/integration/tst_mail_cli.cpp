/*
 * Runs the sendora-cli mail command as a child process over a temporary data root and a local test
 * mail server, then checks the exit code, the printed run log, the messages the server parsed and
 * the report files. SetUp writes the site, company and application files and points SSL_CERT_FILE
 * at the test certificate. Each test then starts its own server, writes settings.dat with that
 * server's port through writeSettings, and only then calls mail. The first test covers a STARTTLS
 * submission with login plus its copy, and that the password shows up in no output, report or
 * file. The second covers a refused recipient and refusals that stop before any send.
 */
#include "CliRunner.h"
#include "TempDataRoot.h"
#include "TestMailServer.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString and keeps the many literals below short.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// The server accepts this as the password of "jo", and settings.dat holds it in the clear. Later
// it is searched for as raw bytes in every output, report and file.
const char *const Password = "m41l-S3cret";

/// sendora-cli mail over a data root whose site Tucows takes submissions by
/// e-mail with a copy to the company's contact, and whose site Simtel sends none.
class MailCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The localhost certificate must exist before SSL_CERT_FILE points at it and before a
        // test's server loads it. A failed ASSERT here ends the test.
        ASSERT_TRUE(m_certificate.made());
        m_root.writeBytes(q("sites/Sites.dat"), "Tucows\r\nSimtel\r\n");
        // Tucows sends by e-mail with a copy. Its subject template expands from the application's
        // data, so the test expects "Tool 2.1".
        m_root.writeBytes(q("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_EMAIL=1\r\nEMAIL_SEND_COPY=1\r\n"
                                                 "EMAIL_TONAME=submit@tucows.example\r\n"
                                                 "EMAIL_SUBJECT=%APPNAME% %APPVERSION%\r\n");
        // The body of a new submission comes from this engine script, named after the site plus "
        // EMAIL_NEW.scp".
        m_root.writeBytes(q("sites/Tucows EMAIL_NEW.scp"), "Program: %APPNAME%\r\nVersion: %APPVERSION%\r\n");
        m_root.writeBytes(q("sites/Simtel.ini"), "[SETTINGS]\r\nUSE_EMAIL=0\r\n");
        m_root.writeBytes(q("companies/companies.dat"), "Acme\r\n");
        // The copy goes to this CEMAIL address, because Tool.dat names the company Acme.
        m_root.writeBytes(q("companies/Acme.dat"),
                          "[COMPANY]\r\nCONAME=Acme\r\nCEMAIL=contact@acme.example\r\n");
        m_root.writeBytes(q("data/Applications.dat"), "Tool\r\n");
        // Gives the name and version that the subject and body placeholders expand to.
        m_root.writeBytes(q("data/Tool.dat"), "[COMPANY]\r\nCONAME=Acme\r\n[APPINFO]\r\nVERSION=2.1\r\n");
        // The certificate of the test server is trusted the way a user trusts a private one.
        qputenv("SSL_CERT_FILE", m_certificate.certificateFile().toLocal8Bit());
    }
    // Unset so the variable does not carry over into other tests in the same process.
    void TearDown() override { qunsetenv("SSL_CERT_FILE"); }

    // Writes the mail server host, sender and name, then the given server's port, then `more`. For
    // example, port 2525 with more "SMTPSECURITY=0\r\n" ends the file with
    // "SMTPPORT=2525\r\nSMTPSECURITY=0\r\n".
    void writeSettings(const TestMailServer &server, const QByteArray &more)
    {
        m_root.writeBytes(q("settings.dat"),
                          "[SETTINGS]\r\nSMTP=localhost\r\nEMAIL=jo@acme.example\r\nNAME=Jo\r\n"
                          "SMTPPORT=" +
                              QByteArray::number(server.port()) + "\r\n" + more);
    }

    CliResult mail(const QStringList &more = {})
    {
        // Passes m_home to runCli, then the fixed arguments "--data-root ROOT mail --app Tool
        // --site Tucows" followed by any extra arguments.
        return runCli(m_home.path(), QStringList{q("--data-root"), m_root.path(), q("mail"), q("--app"),
                                                 q("Tool"), q("--site"), q("Tucows")} +
                                         more);
    }

    /// Every file under the data root, read whole.
    QByteArray allFiles() const
    {
        QByteArray all;
        // Hidden files and subdirectories are included. Files that cannot be opened are skipped.
        // Everything is joined so that a single contains() covers every file.
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }

    TestCertificate m_certificate{q("localhost")};
    TempDataRoot m_root;
    QTemporaryDir m_home;
};

} // namespace

TEST_F(MailCliTest, SendsTheSubmissionAndItsCopyOverStartTlsWithLogin)
{
    // STARTTLS with the test certificate and key, and a login of "jo" with Password.
    const TestMailServer server({TestMailServer::Security::StartTls, m_certificate.certificateFile(),
                                 m_certificate.keyFile(), q("jo"), q(Password)});
    ASSERT_TRUE(server.started()) << server.problem().toStdString();
    // An older file holds the password in the clear: it moves to the key ring when it can.
    writeSettings(server,
                  "SMTPSECURITY=2\r\nSMTPUSERNAME=jo\r\nSMTPPASSWORD=" + QByteArray(Password) + "\r\n");

    const CliResult result = mail();
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString() << result.out.toStdString();
    // The submission line comes first, then the copy line, then the Report line. The order is part
    // of the check.
    EXPECT_TRUE(result.out.startsWith(q("Tucows E-Mailed Information.\ncontact@acme.example E-Mailed Copy.\n"
                                        "Report: ")))
        << result.out.toStdString();

    // parsed(1) and parsed(2) are the first and second messages the server received.
    const QJsonObject submission = server.parsed(1);
    EXPECT_EQ(submission.value(q("headers")).toObject().value(q("Subject")).toString(), q("Tool 2.1"));
    // Only the start is checked: the expanded script lines followed by empty lines.
    EXPECT_TRUE(
        submission.value(q("text")).toString().startsWith(q("Program: Tool\nVersion: 2.1\n\n\n\n\n")));
    EXPECT_EQ(submission.value(q("defects")).toArray(), QJsonArray());
    const QJsonObject copy = server.parsed(2);
    EXPECT_EQ(copy.value(q("headers")).toObject().value(q("To")).toString(), q("contact@acme.example"));
    // The copy's subject carries the site name in parentheses after the submission subject.
    EXPECT_EQ(copy.value(q("headers")).toObject().value(q("Subject")).toString(), q("Tool 2.1 (Tucows)"));
    EXPECT_EQ(server.envelope(1).value(q("login")).toString(), q("jo"));
    // The login happened in a session the server saw as TLS, so the upgrade came before
    // authentication.
    EXPECT_TRUE(server.envelope(1).value(q("tls")).toBool());

    // The site's page tells both messages' events.
    QDirIterator pages(m_root.file(q("reports")), {q("*EMAIL*")}, QDir::Files, QDirIterator::Subdirectories);
    // Only the first report file whose name contains EMAIL is read. It must count one "Mail Sent"
    // for each of the two messages.
    ASSERT_TRUE(pages.hasNext());
    QFile page(pages.next());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_EQ(page.readAll().count("Mail Sent"), 2);

    // The password is in no output, no report and, once the key ring holds it, no file.
    const QByteArray secret(Password);
    EXPECT_FALSE(result.rawOut.contains(secret));
    EXPECT_FALSE(result.err.contains(q(Password)));
    QByteArray reports;
    QDirIterator it(m_root.file(q("reports")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        reports += file.readAll();
    }
    EXPECT_FALSE(reports.isEmpty());
    EXPECT_FALSE(reports.contains(secret));
    // A message about the key ring on standard error means the password stayed where it was, so it
    // may still be in settings.dat. The file check runs only when there is no such message.
    if (!result.err.contains(q("key ring"))) {
        EXPECT_FALSE(allFiles().contains(secret));
    }
}

TEST_F(MailCliTest, FailuresAndRefusals)
{
    // A default server with no TLS and no login, matching SMTPSECURITY=0 below.
    const TestMailServer server;
    ASSERT_TRUE(server.started()) << server.problem().toStdString();
    writeSettings(server, "SMTPSECURITY=0\r\n");

    // A refused recipient: the run-log lines, exit 1, no copy.
    m_root.writeBytes(q("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_EMAIL=1\r\nEMAIL_SEND_COPY=1\r\n"
                                             "EMAIL_TONAME=refuse@tucows.example\r\n");
    // The expected output shows the server rejecting this recipient. The copy is then never sent
    // either, so the server keeps no message at all.
    const CliResult refused = mail();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(
        refused.out.startsWith(q("ERROR -> Address Rejected By Server\nTucows EMail ERROR!!!\nReport: ")))
        << refused.out.toStdString();
    EXPECT_EQ(server.messageCount(), 0);

    // Tucows.ini now has no update address. The refusal carries exit code 1 and the message, and
    // nothing is sent.
    expectRefusal(
        mail({q("--update")}),
        {{}, 1, q("sendora-cli mail: --site: the engine of Tucows has no e-mail address for an update")});
    // Simtel has USE_EMAIL=0, so the command refuses before contacting the server.
    const CliResult simtel = runCli(m_home.path(), {q("--data-root"), m_root.path(), q("mail"), q("--app"),
                                                    q("Tool"), q("--site"), q("Simtel")});
    expectRefusal(simtel, {{}, 1, q("sendora-cli mail: --site: the engine of Simtel does not send e-mail")});

    // EMAIL is missing here, and the refusal names all three required keys together.
    m_root.writeBytes(q("settings.dat"), "[SETTINGS]\r\nSMTP=localhost\r\nNAME=Jo\r\n");
    expectRefusal(mail(),
                  {{},
                   1,
                   q("sendora-cli mail: settings.dat: the mail server, e-mail address and name (SMTP, "
                     "EMAIL, NAME) must all be set")});
}
