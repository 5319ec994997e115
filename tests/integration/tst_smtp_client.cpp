/*
 * Drives SmtpClient against TestMailServer on loopback and compares the whole sequence of emitted
 * signals, kept as strings in m_events. A test points the client at a server with useServer, sets
 * credentials and a CA file, then calls send(). send() starts the sending inside waitForSignal and
 * returns the value of finished. Besides the events, each test checks what the server itself
 * recorded: envelope, login, TLS, commands and message count. Cases cover each security mode,
 * failed connections, server refusals, addresses that would inject commands, a silent server and a
 * cancel during DATA.
 */
#include "SignalWait.h"
#include "TestMailServer.h"

#include "platform/MailMessage.h"
#include "platform/SmtpClient.h"

#include "CoreApplication.h"
#include <QJsonArray>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads a UTF-8 literal, so a password such as "pa55:w\xC3\xB6rd" becomes the ö it encodes.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/// The SMTP client against the aiosmtpd server on loopback, with every event recorded.
class SmtpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }

    SmtpClientTest()
    {
        // The message every test sends unless it changes the recipient or sender.
        m_message.setFrom(q("author@example.com"), q("Jo Author"));
        m_message.setRecipient(q("submit@site.example"));
        m_message.setSubject(q("Tool 1.0"));
        m_message.setBody(q("Name: Tool\r\n"));
        // record returns a slot bound to one event name; each slot appends that name when its
        // signal fires.
        const auto record = [this](const char *event) {
            return [this, event] { m_events.append(q(event)); };
        };
        connect(record("opening"), &SmtpClient::opening);
        connect(record("preparing"), &SmtpClient::preparing);
        connect(record("sending"), &SmtpClient::sending);
        connect(record("sent"), &SmtpClient::sent);
        connect(record("closing"), &SmtpClient::closing);
        connect(record("closed"), &SmtpClient::closed);
        connect(record("canceled"), &SmtpClient::canceled);
        QObject::connect(&m_client, &SmtpClient::errorOccurred, &m_client,
                         [this](const QString &message) { m_events.append(q("error: ") + message); });
        QObject::connect(&m_client, &SmtpClient::addressRejected, &m_client,
                         [this](const QString &address) { m_events.append(q("rejected: ") + address); });
        // Progress must never fall between two reports. m_lastPercent starts at -1, so the first
        // report passes, and the last one is later checked to be 100.
        QObject::connect(&m_client, &SmtpClient::progress, &m_client, [this](int percent) {
            EXPECT_GE(percent, m_lastPercent);
            m_lastPercent = percent;
        });
    }

    /// Sends the message and waits for the end: true when it was sent.
    bool send()
    {
        // startSend is expected to return true even when the recipient is refused before
        // connecting; such failures arrive as errorOccurred and a false finished. An empty
        // optional means finished never came.
        const std::optional<bool> sent = waitForSignal(
            m_client, &SmtpClient::finished, [this] { EXPECT_TRUE(m_client.startSend(m_message)); });
        if (!sent)
            ADD_FAILURE() << "the sending did not end";
        return sent.value_or(false);
    }

    // A slot without parameters serves every signal here, since Qt lets a functor take fewer
    // arguments than its signal; m_client is the context, so the connections end with the client.
    template <class Signal> void connect(std::function<void()> slot, Signal signal)
    {
        QObject::connect(&m_client, signal, &m_client, std::move(slot));
    }

    void useServer(const TestMailServer &server, SmtpClient::Security security)
    {
        ASSERT_TRUE(server.started()) << server.problem().toStdString();
        // "localhost" matches the name in m_certificate, so certificate checks pass once the CA
        // file is set.
        m_client.setHost(q("localhost"));
        m_client.setPort(server.port());
        m_client.setSecurity(security);
    }

    /// A certificate for the host name the client connects to.
    TestMailServer::Options secured(TestMailServer::Security security)
    {
        // Sets the CA file on the client as a side effect. The server options then hold the
        // security, the certificate, the key and the one login it accepts, "jo" with a password
        // that contains a colon and a non-ASCII letter.
        m_client.setCaFile(m_certificate.certificateFile());
        return {security, m_certificate.certificateFile(), m_certificate.keyFile(), q("jo"),
                q("pa55:w\xC3\xB6rd")};
    }

    TestCertificate m_certificate{q("localhost")};
    SmtpClient m_client;
    MailMessage m_message;
    QStringList m_events;
    // -1 until the first progress report, so a report of 0 still counts as rising.
    int m_lastPercent = -1;
};

// The full event sequence of a delivered message, from opening to closed.
const QStringList sentEvents{q("opening"), q("preparing"), q("sending"),
                             q("sent"),    q("closing"),   q("closed")};

} // namespace

TEST_F(SmtpClientTest, DeliversOverEverySecurityWithTheEventsInOrder)
{
    ASSERT_TRUE(m_certificate.made());
    using S = TestMailServer::Security;
    const struct
    {
        const char *name;
        S server;
        SmtpClient::Security client;
        bool login;
        bool tls;
    } cases[] = {
        {"plain, STARTTLS if offered", S::Plain, SmtpClient::Security::StartTlsIfOffered, false, false},
        {"plain, none", S::Plain, SmtpClient::Security::None, false, false},
        {"STARTTLS if offered, login", S::StartTls, SmtpClient::Security::StartTlsIfOffered, true, true},
        {"STARTTLS required, login", S::StartTls, SmtpClient::Security::StartTlsRequired, true, true},
        {"TLS from the start, login", S::Tls, SmtpClient::Security::Tls, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_events.clear();
        m_lastPercent = -1;
        // Each case gets its own server; secured() also trusts the certificate on the client.
        const TestMailServer server(c.server == S::Plain ? TestMailServer::Options{} : secured(c.server));
        useServer(server, c.client);
        // Empty strings mean no login, which the envelope then shows as an empty login.
        m_client.setCredentials(c.login ? q("jo") : QString(), c.login ? q("pa55:w\xC3\xB6rd") : QString());

        EXPECT_TRUE(send()) << m_client.errorMessage().toStdString();
        EXPECT_EQ(m_events, sentEvents);
        EXPECT_EQ(m_lastPercent, 100);
        const QJsonObject envelope = server.envelope();
        EXPECT_EQ(envelope.value(q("mail_from")).toString(), q("author@example.com"));
        EXPECT_EQ(envelope.value(q("rcpt_tos")).toArray(), QJsonArray{q("submit@site.example")});
        EXPECT_EQ(envelope.value(q("login")).toString(), c.login ? q("jo") : QString());
        EXPECT_EQ(envelope.value(q("tls")).toBool(), c.tls);
        EXPECT_TRUE(server.message().contains("\r\nSubject: Tool 1.0\r\n"));
        // The QUIT follows the end, on the sending's thread.
        EXPECT_TRUE(
            waitUntil([&server] { return server.commands().contains(q("QUIT")); }, std::chrono::seconds(10)))
            << server.commands().toStdString();
    }
}

TEST_F(SmtpClientTest, ConnectionFailuresAreErrors)
{
    ASSERT_TRUE(m_certificate.made());
    using S = TestMailServer::Security;
    const TestMailServer plain;
    const TestMailServer startTls(secured(S::StartTls));
    const struct
    {
        const char *name;
        const TestMailServer *server;
        SmtpClient::Security security;
        const char *password;
        bool trustCertificate;
        // In these cases a login is refused with 535, a certificate is not trusted once the CA
        // file is cleared, and STARTTLS is required but not offered. The last case shows
        // StartTlsIfOffered failing too once a password is set.
        const char *error; // the start of the message
    } cases[] = {
        {"wrong password", &startTls, SmtpClient::Security::StartTlsRequired, "wrong", true,
         "Login denied: 535"},
        {"certificate not trusted", &startTls, SmtpClient::Security::StartTlsRequired, "pa55:w\xC3\xB6rd",
         false, "SSL certificate problem"},
        {"STARTTLS required, not offered", &plain, SmtpClient::Security::StartTlsRequired, "", true,
         "STARTTLS"},
        // A login never goes out in the clear unless the security is None.
        {"login, STARTTLS not offered", &plain, SmtpClient::Security::StartTlsIfOffered, "pa55:w\xC3\xB6rd",
         true, "STARTTLS"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_events.clear();
        useServer(*c.server, c.security);
        m_client.setCaFile(c.trustCertificate ? m_certificate.certificateFile() : QString());
        // An empty password in the table also means no user name, so that case runs without a
        // login.
        m_client.setCredentials(*c.password ? q("jo") : QString(), q(c.password));

        EXPECT_FALSE(send());
        // refused() stays false for connection and login failures; only a server's refusal of the
        // sender sets it.
        EXPECT_FALSE(m_client.refused());
        ASSERT_GE(m_events.size(), 2);
        EXPECT_EQ(m_events.first(), q("opening"));
        EXPECT_TRUE(m_events.filter(q("error: ")).value(0).startsWith(q("error: ") + q(c.error)))
            << m_events.join(q(" | ")).toStdString();
        EXPECT_EQ(c.server->messageCount(), 0);
        // With StartTlsIfOffered no AUTH may reach the server, whatever else failed.
        EXPECT_FALSE(c.server->commands().contains(q("AUTH")) &&
                     c.security == SmtpClient::Security::StartTlsIfOffered);
    }

    // Nothing listens: an error, no connection to close.
    m_events.clear();
    // The host and security stay those of the last case; only the port changes, to one where
    // nothing listens.
    m_client.setPort(unusedLoopbackPort());
    m_client.setCredentials({}, {});
    EXPECT_FALSE(send());
    // Exactly opening and the error: without a connection there is no closing or closed event.
    ASSERT_EQ(m_events.size(), 2);
    EXPECT_TRUE(m_events.at(1).startsWith(q("error: "))) << m_events.at(1).toStdString();
}

TEST_F(SmtpClientTest, RefusedRecipientAndRefusedSenderEndDifferently)
{
    const TestMailServer server;
    useServer(server, SmtpClient::Security::None);

    // The test server refuses this recipient. The client reports it as addressRejected, not as an
    // error, and still closes the connection.
    m_message.setRecipient(q("refuse@site.example"));
    EXPECT_FALSE(send());
    EXPECT_EQ(m_events, (QStringList{q("opening"), q("preparing"), q("rejected: refuse@site.example"),
                                     q("closing"), q("closed")}));
    EXPECT_TRUE(m_client.errorMessage().startsWith(q("550"))) << m_client.errorMessage().toStdString();

    // A refused sender has no event of its own; the reply tells why.
    m_events.clear();
    m_message.setRecipient(q("submit@site.example"));
    // A refused sender gives neither an error nor a rejected event. refused() and the 553 reply
    // are the only signs of it.
    m_message.setFrom(q("refuse@example.com"), q("Jo"));
    EXPECT_FALSE(send());
    EXPECT_TRUE(m_client.refused());
    EXPECT_TRUE(m_client.errorMessage().startsWith(q("553"))) << m_client.errorMessage().toStdString();
    EXPECT_TRUE(m_events.filter(q("error")).isEmpty() && m_events.filter(q("rejected")).isEmpty())
        << m_events.join(q(" | ")).toStdString();
    EXPECT_EQ(server.messageCount(), 0);
}

TEST_F(SmtpClientTest, AddressesThatWouldAddCommandsAreRefusedBeforeConnecting)
{
    const TestMailServer server;
    useServer(server, SmtpClient::Security::None);
    // A recipient with CR LF and a second RCPT, an empty one, and one with a space are all refused
    // before opening. Hence the single error event and no command at the server.
    for (const char *recipient : {"a@b.example\r\nRCPT TO:<c@d.example>", "", "two words@b.example"}) {
        SCOPED_TRACE(recipient);
        m_events.clear();
        m_message.setRecipient(q(recipient));
        EXPECT_FALSE(send());
        ASSERT_EQ(m_events.size(), 1);
        EXPECT_TRUE(m_events.at(0).startsWith(q("error: Invalid recipient address")));
    }
    EXPECT_TRUE(server.commands().isEmpty());
}

TEST_F(SmtpClientTest, AServerThatNeverGreetsTimesOut)
{
    TestMailServer::Options options;
    options.stall = TestMailServer::Stall::Greeting;
    const TestMailServer server(options);
    useServer(server, SmtpClient::Security::StartTlsIfOffered);
    // The 300 ms time-out is echoed in the error, which follows opening directly because no
    // greeting ever came.
    m_client.setTimeOut(std::chrono::milliseconds(300));
    EXPECT_FALSE(send());
    EXPECT_EQ(m_events, (QStringList{q("opening"), q("error: No answer from the server for 300 ms")}));
}

TEST_F(SmtpClientTest, CancelDuringTheDataEndsTheSendingAndNothingIsDelivered)
{
    TestMailServer::Options options;
    options.stall = TestMailServer::Stall::Data;
    const TestMailServer server(options);
    useServer(server, SmtpClient::Security::None);
    // Long enough that a time-out could not be what ends it.
    m_client.setTimeOut(120);
    // The cancel is queued 300 ms after sending starts, while the server holds back its answer to
    // the data.
    QObject::connect(&m_client, &SmtpClient::sending, &m_client,
                     [this] { QTimer::singleShot(300, &m_client, [this] { m_client.cancel(); }); });
    EXPECT_FALSE(send());
    // Canceled comes first, then the cancel's error, then closed, with no closing event between.
    // The client is idle afterwards and nothing is delivered.
    EXPECT_EQ(m_events, (QStringList{q("opening"), q("preparing"), q("sending"), q("canceled"),
                                     q("error: Operation has been canceled"), q("closed")}));
    EXPECT_FALSE(m_client.busy());
    EXPECT_EQ(server.messageCount(), 0);
}
