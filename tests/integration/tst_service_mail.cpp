/*
 * Integration tests that drive ServiceMail against a local TestMailServer and check what the
 * server received: the envelope, the raw headers, and a parsed view with attachment hashes. Each
 * send goes through `ended`, which gives back the error text once `finished` arrives. The
 * suite-wide application is created before the first test and destroyed after the last. Every test
 * gets a fresh temporary data root and an AppContext bound to it. The mail sends read only what
 * each test passes in: settings and store, or addresses and a built mail.
 */
#include "CoreApplication.h"
#include "SignalWait.h"
#include "TempDataRoot.h"
#include "TestMailServer.h"

#include "platform/CredentialStore.h"
#include "platform/FlagStore.h"
#include "services/EngineContribution.h"
#include "services/ServiceAddresses.h"
#include "services/ServiceMail.h"
#include "services/SimtelPassword.h"
#include "shell/AppContext.h"
#include "store/CompanyProfile.h"
#include "store/DataTree.h"
#include "store/ProgramSettings.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Turns a UTF-8 literal into a QString, which keeps the many literals in the assertions short.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Lowercase hex SHA-256, the same form as the `sha256` field the test server reports for each
// attachment.
QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

class ServiceMailTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }
    // Members are built before this body runs, so `m_global` is already bound to `m_root`'s path
    // when the directories are made.
    ServiceMailTest() { m_global.CreateDataDirectories(); }

    TempDataRoot m_root;
    Workspace m_workspace;
    MemoryFlagStore m_flags;
    // Declared after `m_workspace`, `m_flags` and `m_root` because its initialiser uses all three,
    // and members are built in declaration order.
    AppContext m_global{m_workspace, m_flags, m_root.path()};
    MemoryCredentialStore m_credentials;
};

/// The mail's end: the error text, empty when the server took it.
QString ended(const std::function<void(ServiceMail &)> &start)
{
    // A new ServiceMail for each call, so nothing from an earlier send carries over.
    ServiceMail mailer;
    const std::optional<QString> error =
        waitForSignal(mailer, &ServiceMail::finished, [&] { start(mailer); });
    // No value means `finished` never came. The failure is recorded here, and "(no end)" is
    // returned because it is not empty. An `EXPECT_NE(..., QString())` in the caller would pass,
    // but the test has already failed.
    if (!error)
        ADD_FAILURE() << "the mail did not end";
    return error.value_or(QStringLiteral("(no end)"));
}

TEST_F(ServiceMailTest, SimtelRequestGoesThroughTheUsersServerWithItsLogin)
{
    TestMailServer::Options options;
    options.userName = q("author");
    options.password = q("mail-pw");
    TestMailServer server(options);
    SettingsStore store(m_global.tree().settingsFile(), m_credentials);
    ProgramSettings settings;
    settings.SMTPPORT = server.port();
    settings.SMTPSECURITY = 0;
    settings.SMTPUSERNAME = q("author");
    // The settings dialog put the password in the key ring; the sending
    // takes it from there.
    settings.SMTPPASSWORD = q("mail-pw");
    // The test requires a false result here.
    ASSERT_FALSE(store.StoreDialogSettings(settings));
    // Clearing the in-memory password means the accepted login that follows can only have used the
    // password kept by the store.
    settings.SMTPPASSWORD.clear();

    const SimtelPassword::RequestMail mail =
        SimtelPassword::requestMail(q("Ann Author"), q("ann@example.org"), q("My Tool"), q("A tool."),
                                    q("uploads@simtel.test"), q("Sendora"));
    // The host is passed with spaces around it, and the send still succeeds; the later sends pass
    // it bare.
    ASSERT_EQ(ended([&](ServiceMail &m) { m.SendSimtelRequest(mail, q(" 127.0.0.1 "), settings, store); }),
              QString());

    const QJsonObject envelope = server.envelope();
    EXPECT_EQ(envelope.value(q("login")).toString(), q("author"));
    EXPECT_EQ(envelope.value(q("mail_from")).toString(), q("ann@example.org"));
    // The envelope sender is the applicant's address, and the only recipient is the upload
    // address.
    EXPECT_EQ(envelope.value(q("rcpt_tos")).toArray(), QJsonArray{q("uploads@simtel.test")});
    const QByteArray raw = server.message();
    EXPECT_TRUE(raw.contains("Subject: Simtel Upload Request - My Tool"));
    EXPECT_TRUE(raw.contains("Reply-To: ann@example.org"));
    // Neither the message nor its headers carry the login password.
    EXPECT_FALSE(raw.contains("mail-pw"));

    // A refused mailbox and a wrong login come back as the error text, which
    // never holds the password.
    const SimtelPassword::RequestMail refused =
        SimtelPassword::requestMail(q("Ann Author"), q("ann@example.org"), q("My Tool"), q("A tool."),
                                    q("refuse@simtel.test"), q("Sendora"));
    EXPECT_NE(ended([&](ServiceMail &m) { m.SendSimtelRequest(refused, q("127.0.0.1"), settings, store); }),
              QString());
    settings.SMTPPASSWORD = q("wrong-pw");
    ASSERT_FALSE(store.StoreDialogSettings(settings));
    const QString error =
        ended([&](ServiceMail &m) { m.SendSimtelRequest(mail, q("127.0.0.1"), settings, store); });
    EXPECT_NE(error, QString());
    EXPECT_FALSE(error.contains(q("wrong-pw")));
    // Only the first send reached the server; the refused mailbox and the failed login add no
    // message.
    EXPECT_EQ(server.messageCount(), 1);
}

TEST_F(ServiceMailTest, ContributionCarriesTheEngineFilesInOrderWithoutPasswords)
{
    // Two values are secret: LOGIN_PASSWORD, and EXTRA, which holds the same text later passed to
    // `mail()`. The attached copy blanks both values and keeps the keys and the CRLF endings.
    const QByteArray settingsFile =
        "[SETTINGS]\r\nURL=ftp://up.example\r\nLOGIN_PASSWORD=upload-pw\r\nLOGIN_NAME=ann\r\n"
        "EXTRA=simtel-pw\r\n";
    // The files are written in the order ini, EMAIL_UPDATE, cat, HTTP_NEW. The expected attachment
    // order differs, so the order must come from EngineContribution, not from the disk.
    m_root.writeBytes(q("sites/New Site.ini"), settingsFile);
    m_root.writeBytes(q("sites/New Site EMAIL_UPDATE.scp"), "update script\r\n");
    m_root.writeBytes(q("cat/New Site Cat2.cat"), "Utilities\r\n");
    m_root.writeBytes(q("sites/New Site HTTP_NEW.scp"), "http script\r\n");
    TestMailServer server;
    ServiceAddresses addresses = ServiceAddresses::defaults();
    // MAKERSMTP takes "host:port", here the loopback address and the test server's port.
    addresses.MAKERSMTP = q("127.0.0.1:") + QString::number(server.port());
    addresses.MAKERMAILBOX = q("engines@maker.test");
    CompanyProfile company;
    company.CONTACT = q("Ann Author");
    company.CEMAIL = q("ann@example.org");

    const EngineContribution contribution(m_global.tree());
    const EngineContribution::Mail mail =
        contribution.mail(q("New Site"), company, addresses.MAKERMAILBOX, q("simtel-pw"));
    ASSERT_EQ(ended([&](ServiceMail &m) { m.SendContribution(mail, addresses); }), QString());

    EXPECT_EQ(server.envelope().value(q("rcpt_tos")).toArray(), QJsonArray{q("engines@maker.test")});
    EXPECT_TRUE(server.message().contains("\r\nTo: \"Sendora Engine Submissions\" <engines@maker.test>\r\n"));
    const QJsonObject message = server.parsed();
    EXPECT_EQ(message.value(q("from_name")).toString(), q("Ann Author"));
    const QJsonArray attachments = message.value(q("attachments")).toArray();
    struct Expected
    {
        const char *name;
        QByteArray bytes;
    };
    const Expected expected[] = {
        {"New Site.ini",
         "[SETTINGS]\r\nURL=ftp://up.example\r\nLOGIN_PASSWORD=\r\nLOGIN_NAME=ann\r\nEXTRA=\r\n"},
        {"New Site Cat2.cat", "Utilities\r\n"},
        {"New Site HTTP_NEW.scp", "http script\r\n"},
        {"New Site EMAIL_UPDATE.scp", "update script\r\n"},
    };
    // The size is checked first so that `expected[i]` stays in range inside the loop.
    ASSERT_EQ(attachments.size(), std::size(expected));
    for (qsizetype i = 0; i < attachments.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const QJsonObject a = attachments.at(i).toObject();
        EXPECT_EQ(a.value(q("filename")).toString(), q(expected[i].name));
        EXPECT_EQ(a.value(q("sha256")).toString(), sha256(expected[i].bytes));
    }
    // The engine file itself keeps its password.
    QFile kept(m_root.file(q("sites/New Site.ini")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), settingsFile);
}

TEST_F(ServiceMailTest, ContributionToAnUnreachableServerFails)
{
    ServiceAddresses addresses = ServiceAddresses::defaults();
    // Port 1 on loopback is expected to have no listener, so the send must end with an error text.
    addresses.MAKERSMTP = q("127.0.0.1:1");
    // A hand-built mail with only sender, recipient and subject; no attachments are needed to
    // reach the connection failure.
    EngineContribution::Mail mail;
    mail.fromAddress = q("ann@example.org");
    mail.recipient = q("engines@maker.test");
    mail.subject = EngineContribution::subject(q("New Site"));
    EXPECT_NE(ended([&](ServiceMail &m) { m.SendContribution(mail, addresses); }), QString());
}

} // namespace
