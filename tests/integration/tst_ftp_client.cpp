#include "CoreApplication.h"
#include "LoopbackServers.h"
#include "SignalWait.h"

#include "platform/FtpClient.h"
#include "platform/WorkerThread.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

/// The FTP client alone against pyftpdlib on loopback, with a small file to
/// upload and a timer that records the longest stretch in which the
/// program's thread did not get to its events.
class FtpClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }

    explicit FtpClientTest(const FtpTestServer::Options &options = {}) : m_server(options)
    {
        m_file = m_dir.filePath(QStringLiteral("tool.exe"));
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(200000, 'x'));
        m_client = std::make_unique<FtpClient>();
        m_client->setHost(m_server.address());
        m_client->setUser(QStringLiteral("ann"));
        m_client->setPassword(QStringLiteral("s3cret-word"));
        m_client->setPassive(true);
        m_client->setLocalFile(m_file);
        m_client->setRemoteFile(QStringLiteral("incoming/tool.exe"));
        QObject::connect(m_client.get(), &FtpClient::trail,
                         [this](FtpClient::Direction, const QString &line) { m_trail << line; });
    }

    void SetUp() override { ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString(); }

    /// Runs `start` on the client and waits for its finished(); nothing when it did not come.
    std::optional<bool> run(void (FtpClient::*start)())
    {
        return waitForSignal(*m_client, &FtpClient::finished, [this, start] { (m_client.get()->*start)(); });
    }

    /// Starts measuring the longest gap between the ticks of a 5 ms timer.
    void watchGaps()
    {
        m_ticks.setInterval(5);
        m_ticks.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticks, &QTimer::timeout, [this] {
            if (m_sinceTick.isValid())
                m_longestGap = std::max(m_longestGap, m_sinceTick.elapsed());
            m_sinceTick.start();
        });
        m_ticks.start();
    }

    FtpTestServer m_server;
    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<FtpClient> m_client;
    QStringList m_trail;
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    qint64 m_longestGap = 0;
};

/// A server that sends the reply confirming an upload five seconds late:
/// the client waits for it with the data all sent.
class LateReplyTest : public FtpClientTest
{
protected:
    LateReplyTest() : FtpClientTest(options()) {}
    static FtpTestServer::Options options()
    {
        FtpTestServer::Options o;
        o.finalReplyDelayMs = 5000;
        return o;
    }
};

/// A server that notes the commands it receives.
class CommandsTest : public FtpClientTest
{
protected:
    CommandsTest() : FtpClientTest(options()) {}
    static FtpTestServer::Options options()
    {
        FtpTestServer::Options o;
        o.logCommands = true;
        return o;
    }
};

} // namespace

// The logoff ends for the caller at once; the QUIT and the server's answer
// follow on a worker, and the server does get its QUIT.
TEST_F(CommandsTest, TheLogoffEndsAtOnceAndTheServerStillGetsItsQuit)
{
    ASSERT_EQ(run(&FtpClient::logon), std::optional<bool>(true)) << m_client->errorMessage().toStdString();
    EXPECT_EQ(run(&FtpClient::logoff), std::optional<bool>(true));
    EXPECT_EQ(m_trail.last(), FtpClient::disconnectedText());
    EXPECT_TRUE(waitUntil([this] { return m_server.commands().contains(QStringLiteral("QUIT")); },
                          std::chrono::seconds(10)))
        << m_server.commands().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(waitUntil([] { return WorkerThread::running() == 0; }, std::chrono::seconds(10)));
}

// curl waits for the final reply blocking, looking up once a second: the
// abort must not wait for it, nor must the program's thread meanwhile.
TEST_F(LateReplyTest, AbortDuringTheWaitForTheFinalReplyEndsTheUploadAtOnce)
{
    ASSERT_EQ(run(&FtpClient::logon), std::optional<bool>(true)) << m_client->errorMessage().toStdString();
    watchGaps();
    bool ended = false;
    QObject::connect(m_client.get(), &FtpClient::transferEnded, [&] { ended = true; });
    QElapsedTimer sinceAbort;
    QStringList errors;
    QObject::connect(m_client.get(), &FtpClient::errorOccurred, [&](int number, const QString &text) {
        errors << QString::number(number) + QLatin1Char(' ') + text;
    });
    const std::optional<bool> ok = waitForSignal(*m_client, &FtpClient::finished, [&] {
        m_client->upload();
        EXPECT_TRUE(m_client->busy());
        // Well into the wait: the data went out a moment ago.
        QObject::connect(m_client.get(), &FtpClient::transferEnded, [&] {
            QTimer::singleShot(300, [&] {
                sinceAbort.start();
                m_client->abort();
                EXPECT_FALSE(m_client->busy());
            });
        });
    });
    const qint64 abortToEnd = sinceAbort.isValid() ? sinceAbort.elapsed() : -1;
    m_ticks.stop();
    ASSERT_EQ(ok, std::optional<bool>(false));
    ASSERT_TRUE(ended);
    ASSERT_GE(abortToEnd, 0);
    // curl looks up once a second, and the server answers after five.
    EXPECT_LT(abortToEnd, 500);
    EXPECT_LT(m_longestGap, 500);
    EXPECT_EQ(errors, QStringList{QStringLiteral("301 ") + FtpClient::abortedText()});
    EXPECT_EQ(m_client->errorMessage(), FtpClient::abortedText());
    EXPECT_EQ(m_trail.last(), FtpClient::disconnectedText());
    EXPECT_FALSE(m_client->loggedOn());
    // The late reply of the aborted upload never reaches the trail.
    EXPECT_TRUE(m_trail.filter(QStringLiteral("226")).isEmpty())
        << m_trail.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LateReplyTest, TheClientMayGoRightAfterAnAbortAndItsWorkerEndsOnItsOwn)
{
    ASSERT_EQ(run(&FtpClient::logon), std::optional<bool>(true)) << m_client->errorMessage().toStdString();
    FtpClient *client = m_client.get();
    bool destroyed = false;
    QObject::connect(client, &FtpClient::transferEnded, [&] {
        QTimer::singleShot(300, [&] {
            client->abort();
            m_client.reset();
            destroyed = true;
        });
    });
    client->upload();
    ASSERT_TRUE(waitUntil([&] { return destroyed; }, std::chrono::seconds(30)));
    EXPECT_TRUE(waitUntil([] { return WorkerThread::running() == 0; }, std::chrono::seconds(10)))
        << WorkerThread::running() << " workers still running";
}

// The settings' proxy is an HTTP one; curl must not take an FTP proxy from
// the environment either (these lead nowhere: the upload would fail).
// An upload set up with the logon follows it on the worker: the server gets
// its STOR while this thread is still held in the logon's finished(). The
// trail keeps the conversation's order and the upload ends on its own.
TEST_F(CommandsTest, AnUploadSetUpWithTheLogonGoesOnWithoutThisThread)
{
    int ends = 0;
    std::optional<bool> logonOk;
    bool busyAfterLogon = false;
    bool storedWhileHeld = false;
    const QMetaObject::Connection holding =
        QObject::connect(m_client.get(), &FtpClient::finished, [&](bool ok) {
            if (++ends != 1)
                return;
            logonOk = ok;
            busyAfterLogon = m_client->busy();
            // No event of this thread is taken while it waits here.
            QElapsedTimer held;
            held.start();
            while (!storedWhileHeld && !held.hasExpired(10000)) {
                storedWhileHeld = m_server.commands().contains(QStringLiteral("STOR"));
                QThread::msleep(5);
            }
        });
    const std::optional<bool> uploaded = waitForSignal(
        *m_client, &FtpClient::finished, [this] { m_client->logonAndUpload(); }, std::chrono::seconds(30));
    // The first finished() is the logon's; the second, the upload's.
    const bool uploadEnded = waitUntil([&] { return ends == 2; }, std::chrono::seconds(30));
    EXPECT_EQ(logonOk, std::optional<bool>(true)) << m_client->errorMessage().toStdString();
    EXPECT_EQ(uploaded, std::optional<bool>(true));
    EXPECT_TRUE(busyAfterLogon);
    EXPECT_TRUE(storedWhileHeld) << m_server.commands().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(uploadEnded);
    EXPECT_FALSE(m_client->busy());
    EXPECT_TRUE(m_client->loggedOn());
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/tool.exe")), QByteArray(200000, 'x'));
    const auto at = [this](const char *start) {
        for (qsizetype i = 0; i < m_trail.size(); ++i) {
            if (m_trail.at(i).startsWith(QString::fromUtf8(start)))
                return i;
        }
        return qsizetype(-1);
    };
    EXPECT_GE(at("230 "), 0) << m_trail.join(QLatin1Char('\n')).toStdString();
    EXPECT_LT(at("230 "), at("STOR incoming/tool.exe"));
    EXPECT_LT(at("STOR incoming/tool.exe"), at("226 "));

    // A local file that cannot be opened leaves the logon alone; the upload
    // then fails as it says.
    QObject::disconnect(holding);
    m_client->setLocalFile(m_dir.filePath(QStringLiteral("missing.exe")));
    EXPECT_EQ(run(&FtpClient::logonAndUpload), std::optional<bool>(true));
    EXPECT_FALSE(m_client->busy());
    EXPECT_EQ(run(&FtpClient::upload), std::optional<bool>(false));
    EXPECT_EQ(m_client->errorMessage(),
              QStringLiteral("Cannot open file ") + m_dir.filePath(QStringLiteral("missing.exe")));
}

TEST_F(FtpClientTest, TheEnvironmentsProxiesAreNotUsed)
{
    const QByteArray names[] = {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"};
    const QByteArray exempt[] = {"no_proxy", "NO_PROXY"};
    std::map<QByteArray, std::optional<QByteArray>> kept;
    for (const QByteArray &name : names) {
        kept[name] = qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                 : std::nullopt;
        qputenv(name.constData(), "http://127.0.0.1:9");
    }
    for (const QByteArray &name : exempt) {
        kept[name] = qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData()))
                                                                 : std::nullopt;
        qunsetenv(name.constData());
    }
    const std::optional<bool> loggedOn = run(&FtpClient::logon);
    const std::optional<bool> uploaded = loggedOn == true ? run(&FtpClient::upload) : std::nullopt;
    for (const auto &[name, value] : kept) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
    EXPECT_EQ(loggedOn, std::optional<bool>(true)) << m_client->errorMessage().toStdString();
    EXPECT_EQ(uploaded, std::optional<bool>(true)) << m_client->errorMessage().toStdString();
    EXPECT_EQ(m_server.stored(QStringLiteral("users/ann/incoming/tool.exe")), QByteArray(200000, 'x'));
    EXPECT_TRUE(m_trail.filter(QStringLiteral(":9")).isEmpty())
        << m_trail.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run(&FtpClient::logoff), std::optional<bool>(true));
    EXPECT_EQ(m_trail.last(), FtpClient::disconnectedText());
}

// Every operation ends by finished(), never from inside the call that
// started it, also when it fails before anything goes out.
TEST_F(FtpClientTest, EveryOperationEndsOnceAndLaterThanItsStart)
{
    struct Case
    {
        const char *name;
        std::function<void(FtpClient &)> prepare;
        void (FtpClient::*start)();
        bool ok;
        QString error;
    };
    const Case cases[] = {
        {"upload without a session", [](FtpClient &) {}, &FtpClient::upload, false,
         FtpClient::notLoggedOnText()},
        {"logoff without a session", [](FtpClient &) {}, &FtpClient::logoff, true, QString()},
        {"a server name that is none", [](FtpClient &c) { c.setHost(QStringLiteral("a b")); },
         &FtpClient::logon, false, QStringLiteral("Invalid server name: a b")},
        {"a refused password", [](FtpClient &c) { c.setPassword(QStringLiteral("wrong")); },
         &FtpClient::logon, false, QStringLiteral("530 Authentication failed.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FtpClient client;
        client.setHost(m_server.address());
        client.setUser(QStringLiteral("ann"));
        client.setPassword(QStringLiteral("s3cret-word"));
        c.prepare(client);
        int ends = 0;
        bool inStart = false;
        bool endedInStart = false;
        QObject::connect(&client, &FtpClient::finished, [&] {
            ++ends;
            endedInStart = endedInStart || inStart;
        });
        const std::optional<bool> ok = waitForSignal(client, &FtpClient::finished, [&] {
            inStart = true;
            (client.*c.start)();
            inStart = false;
        });
        EXPECT_EQ(ok, std::optional<bool>(c.ok));
        EXPECT_EQ(client.errorMessage(), c.error);
        EXPECT_FALSE(endedInStart);
        // A second end would come with the next events.
        waitUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(ends, 1);
    }
}

// The trail goes out as the conversation goes, also where lines wait a
// little on the worker to go out together: against a server that waits
// before every reply, the first lines are heard long before the logon ends.
TEST_F(FtpClientTest, TheTrailComesAsTheConversationGoesNotOnlyAtItsEnd)
{
    qputenv("SENDORA_TEST_REPLY_DELAY", "0.2");
    FtpTestServer far;
    qunsetenv("SENDORA_TEST_REPLY_DELAY");
    ASSERT_TRUE(far.started()) << far.problem().toStdString();
    FtpClient client;
    client.setHost(far.address());
    client.setUser(QStringLiteral("ann"));
    client.setPassword(QStringLiteral("s3cret-word"));
    client.setPassive(true);
    QElapsedTimer clock;
    std::optional<qint64> userHeard;
    QObject::connect(&client, &FtpClient::trail, [&](FtpClient::Direction, const QString &line) {
        if (!userHeard && line.startsWith(QStringLiteral("USER ")))
            userHeard = clock.elapsed();
    });
    clock.start();
    const std::optional<bool> ok = waitForSignal(client, &FtpClient::finished, [&] { client.logon(); });
    const qint64 ended = clock.elapsed();
    ASSERT_EQ(ok, std::optional<bool>(true)) << client.errorMessage().toStdString();
    ASSERT_TRUE(userHeard.has_value());
    // USER goes out after the greeting; three replies of 200 ms each follow before the end.
    EXPECT_LE(*userHeard, ended - 400) << "USER heard at " << *userHeard << " ms, logon ended at " << ended;
}
