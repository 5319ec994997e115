/*
 * Exercises the curl pump that runs a thread's HTTP requests side by side on the Qt event loop,
 * against the loopback recording server. Each Watched client counts its finished signals, notes
 * when they came and whether one came from inside the start call. waitForAll spins the event loop
 * until every client has ended, then 200 ms more, so a stray second end shows. The tests cover
 * concurrent requests, cancel, a start that cannot succeed, a millisecond time-out, trust through
 * SSL_CERT_FILE, and proxy variables being ignored by both the HTTP and the SMTP client.
 */
#include "CoreApplication.h"
#include "LoopbackServers.h"
#include "SignalWait.h"
#include "TestMailServer.h"

#include "platform/CurlPump.h"
#include "platform/HttpClient.h"
#include "platform/MailMessage.h"
#include "platform/SmtpClient.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/// An environment variable set for one test, and put back after it.
class ScopedEnvironment
{
public:
    // Records whether the variable was set, and its old value, before overwriting it.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    // Restores the old value, or unsets a variable that was not set before; m_had tells a set but
    // empty variable from an unset one.
    ~ScopedEnvironment() { m_had ? (void)qputenv(m_name, m_old) : (void)qunsetenv(m_name); }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

/// An HTTP client whose end is recorded: how often finished came, its value,
/// and whether it came from inside the call that started the request.
struct Watched
{
    HttpClient client;
    int ends = 0;
    bool ok = false;
    bool inStart = false;
    // Sticky: once an end arrives while inStart holds, this stays true.
    bool endedInStart = false;
    // Stays -1 until the first end; afterwards holds milliseconds on the test's clock.
    qint64 endedAtMs = -1;

    explicit Watched(const QElapsedTimer &clock)
    {
        QObject::connect(&client, &HttpClient::finished, &client, [this, &clock](bool done) {
            ++ends;
            ok = done;
            endedInStart = endedInStart || inStart;
            endedAtMs = clock.elapsed();
        });
    }
    void get(const QString &url)
    {
        client.setUrl(url);
        // inStart brackets startGet, so a finished signal emitted synchronously from inside it is
        // caught.
        inStart = true;
        EXPECT_TRUE(client.startGet());
        inStart = false;
    }
};

/// Runs the event loop until every client has ended (a minute at most), then
/// a little longer so that a second end would show.
void waitForAll(std::initializer_list<Watched *> clients)
{
    QElapsedTimer waited;
    waited.start();
    const auto allEnded = [&] {
        for (const Watched *w : clients) {
            if (w->ends == 0)
                return false;
        }
        return true;
    };
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Quits as soon as all clients have ended, or after a minute so that a hung request still
        // ends the wait.
        if (allEnded() || waited.hasExpired(60000))
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    // A second, 200 ms run of the loop lets a duplicate finished arrive and be counted.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(allEnded()) << "a request did not end";
}

class CurlPumpTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString();
        m_server.serveFile(q("b.txt"), "bravo\n");
        m_clock.start();
    }

    RecordingHttpServer m_server;
    QElapsedTimer m_clock;
};

} // namespace

TEST_F(CurlPumpTest, TwoRequestsInFlightAtOnceEachEndWithTheirOwnAnswer)
{
    // The slow page takes more than a second; the file comes at once. One
    // request at a time would end the file's only after the slow page.
    Watched slow(m_clock);
    Watched quick(m_clock);
    slow.get(m_server.url(q("/slow")));
    quick.get(m_server.url(q("/files/b.txt")));
    // Both requests are in the pump right after starting.
    EXPECT_EQ(CurlPump::forThisThread().running(), 2);
    waitForAll({&slow, &quick});

    for (const Watched *w : {&slow, &quick}) {
        EXPECT_EQ(w->ends, 1);
        EXPECT_FALSE(w->endedInStart);
        EXPECT_TRUE(w->ok) << w->client.errorMessage().toStdString();
        EXPECT_EQ(w->client.statusCode(), 200);
    }
    EXPECT_EQ(slow.client.body(), QByteArray("slow answer\n"));
    EXPECT_EQ(quick.client.body(), QByteArray("bravo\n"));
    // The quick request ends before the slow one, which a one-at-a-time pump could not achieve.
    EXPECT_LT(quick.endedAtMs, slow.endedAtMs);
    EXPECT_EQ(CurlPump::forThisThread().running(), 0);
}

TEST_F(CurlPumpTest, CancelOfOneRequestLeavesTheOtherRunning)
{
    Watched stalled(m_clock);
    Watched slow(m_clock);
    QStringList errors;
    QObject::connect(&stalled.client, &HttpClient::errorOccurred, &stalled.client,
                     [&](const QString &message) { errors.append(message); });
    stalled.get(m_server.url(q("/stall")));
    slow.get(m_server.url(q("/slow")));
    // Cancelled once its request went out; the end follows from the event loop.
    QTimer::singleShot(200, &stalled.client, [&] {
        stalled.inStart = true;
        stalled.client.cancel();
        stalled.inStart = false;
        // Right after cancel only the slow request is left in the pump, even though the stalled
        // client's finished comes later.
        EXPECT_EQ(CurlPump::forThisThread().running(), 1);
    });
    waitForAll({&stalled, &slow});

    EXPECT_EQ(stalled.ends, 1);
    EXPECT_FALSE(stalled.endedInStart);
    EXPECT_FALSE(stalled.ok);
    // A cancelled request reports exactly one error, the canceled text.
    EXPECT_EQ(errors, QStringList{HttpClient::canceledText()});
    EXPECT_FALSE(stalled.client.busy());
    EXPECT_EQ(slow.ends, 1);
    EXPECT_TRUE(slow.ok) << slow.client.errorMessage().toStdString();
    EXPECT_EQ(slow.client.body(), QByteArray("slow answer\n"));
}

TEST_F(CurlPumpTest, ARequestThatCannotStartEndsOnceFromTheEventLoop)
{
    Watched invalid(m_clock);
    // An ftp URL cannot start; startGet accepts it, and the failure is reported later from the
    // event loop.
    invalid.get(q("ftp://127.0.0.1/"));
    EXPECT_EQ(invalid.ends, 0);
    // busy stays true until the queued failure is delivered.
    EXPECT_TRUE(invalid.client.busy());
    // A second start while the first is pending is refused and adds no end.
    EXPECT_FALSE(invalid.client.startGet());
    waitForAll({&invalid});
    EXPECT_EQ(invalid.ends, 1);
    EXPECT_FALSE(invalid.ok);
    EXPECT_EQ(invalid.client.errorMessage(), HttpClient::invalidUrlText());
}

TEST_F(CurlPumpTest, TheTimeOutIsKeptToTheMillisecond)
{
    // curl counts whole seconds; the watchdog ends a silent server's request
    // at the limit itself.
    Watched stalled(m_clock);
    stalled.client.setTimeOut(std::chrono::milliseconds(300));
    const qint64 started = m_clock.elapsed();
    stalled.get(m_server.url(q("/stall")));
    waitForAll({&stalled});
    EXPECT_FALSE(stalled.ok);
    EXPECT_EQ(stalled.client.errorMessage(), q("No answer from the server for 300 ms"));
    // The request ends no earlier than the 300 ms limit and well before a whole-second limit would
    // end it.
    EXPECT_GE(stalled.endedAtMs - started, 300);
    EXPECT_LT(stalled.endedAtMs - started, 900);
}

TEST_F(CurlPumpTest, SslCertFileIsTrustedWhenTheClientNamesNoAuthority)
{
    const TestCertificate certificate(q("forms.test"));
    ASSERT_TRUE(certificate.made());
    const RecordingHttpServer secure(certificate.certificateFile(), certificate.keyFile());
    ASSERT_TRUE(secure.started()) << secure.problem().toStdString();
    secure.serveFile(q("b.txt"), "bravo\n");
    // Resolves forms.test port 443 to the loopback server's port, so the URL's host matches the
    // certificate's name.
    const QStringList leadTo{q("forms.test:443:127.0.0.1:") + QString::number(secure.port())};

    // Only the file SSL_CERT_FILE names trusts the server's certificate.
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "SSL_CERT_FILE names the certificate" : "no SSL_CERT_FILE");
        std::unique_ptr<ScopedEnvironment> environment;
        if (named)
            environment = std::make_unique<ScopedEnvironment>("SSL_CERT_FILE",
                                                              certificate.certificateFile().toLocal8Bit());
        else
            environment = std::make_unique<ScopedEnvironment>("SSL_CERT_FILE", "/nonexistent/none.pem");
        Watched w(m_clock);
        w.client.setConnectTo(leadTo);
        w.get(q("https://forms.test/files/b.txt"));
        waitForAll({&w});
        if (named) {
            EXPECT_TRUE(w.ok) << w.client.errorMessage().toStdString();
            EXPECT_EQ(w.client.body(), QByteArray("bravo\n"));
        } else {
            EXPECT_FALSE(w.ok);
            EXPECT_FALSE(w.client.errorMessage().isEmpty());
        }
    }
}

TEST_F(CurlPumpTest, AProxyOfTheEnvironmentIsNeverUsed)
{
    // Every variable curl reads names a port where nothing listens.
    const QByteArray dead = "http://127.0.0.1:" + QByteArray::number(unusedLoopbackPort());
    std::vector<std::unique_ptr<ScopedEnvironment>> environment;
    for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy",
                             "NO_PROXY"})
        environment.push_back(std::make_unique<ScopedEnvironment>(name, QByteArray(name).startsWith("no")
                                                                            ? QByteArray()
                                                                            : dead));

    Watched http(m_clock);
    http.get(m_server.url(q("/files/b.txt")));
    waitForAll({&http});
    EXPECT_TRUE(http.ok) << http.client.errorMessage().toStdString();
    EXPECT_EQ(http.client.body(), QByteArray("bravo\n"));
    // The request line reached the server directly, in the form a direct request takes.
    EXPECT_TRUE(m_server.request().startsWith("GET /files/b.txt HTTP/1.1\r\n"));

    const TestMailServer mailServer;
    ASSERT_TRUE(mailServer.started()) << mailServer.problem().toStdString();
    SmtpClient mail;
    mail.setHost(q("127.0.0.1"));
    mail.setPort(mailServer.port());
    // Plain SMTP with no TLS, sent to the test mail server.
    mail.setSecurity(SmtpClient::Security::None);
    MailMessage message;
    message.setFrom(q("author@example.com"), q("Jo Author"));
    message.setRecipient(q("submit@site.example"));
    message.setSubject(q("Tool 1.0"));
    message.setBody(q("Name: Tool\r\n"));
    const std::optional<bool> sent =
        waitForSignal(mail, &SmtpClient::finished, [&] { EXPECT_TRUE(mail.startSend(message)); });
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(*sent) << mail.errorMessage().toStdString();
    // The message was delivered straight to the mail server despite the proxy variables.
    EXPECT_EQ(mailServer.messageCount(), 1);
}
