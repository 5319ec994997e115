#include "TempDataRoot.h"
#include "platform/SessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString keyRingSentence = QStringLiteral(
    "The desktop key ring is locked or not available; the proxy password is kept until Sendora closes.");
const QString secretsName = QStringLiteral("org.freedesktop.secrets");

// The D-Bus time-out a blocking library call waits for an answer; the program
// must be done well before it.
constexpr qint64 dbusTimeoutMs = 25000;

bool available(const char *program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

// A socket where something listens but never answers: connections queue up
// unaccepted, as on a bus daemon that hangs.
class SilentSocket
{
public:
    enum Kind
    {
        Path,
        Abstract
    };

    explicit SilentSocket(Kind kind = Path)
    {
        const QByteArray name =
            kind == Abstract ? "sendora-silent-" + QByteArray::number(QCoreApplication::applicationPid())
                             : m_dir.filePath(QStringLiteral("silent")).toUtf8();
        m_address = (kind == Abstract ? "unix:abstract=" : "unix:path=") + name;
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::memcpy(sa.sun_path + (kind == Abstract ? 1 : 0), name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr *>(&sa), length), 0);
        EXPECT_EQ(::listen(m_fd, 16), 0);
    }
    ~SilentSocket() { ::close(m_fd); }
    SilentSocket(const SilentSocket &) = delete;
    SilentSocket &operator=(const SilentSocket &) = delete;

    const QByteArray &address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QByteArray m_address;
    int m_fd = -1;
};

// A session bus of the test's own (dbus-daemon), with a service directory:
// a name listed there is started by D-Bus activation when someone asks for it,
// which touches the file `activated()`.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString services = m_dir.filePath(QStringLiteral("services"));
        QDir().mkpath(services);
        writeFile(m_dir.filePath(QStringLiteral("activated.sh")),
                  "#!/bin/sh\ntouch '" + activated().toUtf8() + "'\nexec sleep 30\n", true);
        writeFile(services + QStringLiteral("/secrets.service"),
                  "[D-BUS Service]\nName=" + secretsName.toUtf8() +
                      "\nExec=" + m_dir.filePath(QStringLiteral("activated.sh")).toUtf8() + "\n");
        writeFile(m_dir.filePath(QStringLiteral("bus.conf")),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:path=" +
                      m_dir.filePath(QStringLiteral("bus")).toUtf8() + "</listen><servicedir>" +
                      services.toUtf8() +
                      "</servicedir><auth>EXTERNAL</auth><policy context=\"default\">"
                      "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                      "<allow own=\"*\"/></policy></busconfig>\n");
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("bus.conf")),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QElapsedTimer clock;
        clock.start();
        while (!m_daemon.canReadLine() && m_daemon.state() != QProcess::NotRunning &&
               !clock.hasExpired(10000))
            m_daemon.waitForReadyRead(100);
        m_address = m_daemon.readLine().trimmed();
    }

    ~PrivateBus()
    {
        if (m_keyRing) {
            ::kill(pid_t(m_keyRing->processId()), SIGKILL); // also ends a stopped one
            m_keyRing->waitForFinished(5000);
        }
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    const QByteArray &address() const { return m_address; }
    /// Where the bus listens, as "bus" (the name a desktop's runtime directory gives it).
    QByteArray directory() const { return m_dir.path().toUtf8(); }
    QString activated() const { return m_dir.filePath(QStringLiteral("ACTIVATED")); }

    /// A real key ring on this bus, unlocked; true once it owns its name.
    bool startKeyRing()
    {
        m_keyRing = std::make_unique<QProcess>();
        const QString home = m_dir.filePath(QStringLiteral("keyring-home"));
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_address));
        m_keyRing->setProcessEnvironment(env);
        m_keyRing->start(QStringLiteral("gnome-keyring-daemon"),
                         {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                          QStringLiteral("--components=secrets")});
        // It reads the password of its new key ring before it takes its name.
        m_keyRing->waitForStarted(5000);
        m_keyRing->write("sendora-test\n");
        m_keyRing->waitForBytesWritten(5000);
        m_keyRing->closeWriteChannel();
        QElapsedTimer clock;
        clock.start();
        while (!clock.hasExpired(10000)) {
            if (SessionBus::ask(m_address, {secretsName}, 1000).owned.contains(secretsName))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    /// The key ring keeps its name but answers nothing any more.
    void freezeKeyRing() { ::kill(pid_t(m_keyRing->processId()), SIGSTOP); }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_address;
    std::unique_ptr<QProcess> m_keyRing;
};

// An X server for the program, so it meets the bus and the key ring as on a
// desktop (an X display is what lets the D-Bus libraries start a bus of their
// own). Without Xvfb the program runs offscreen.
class Display
{
public:
    Display()
    {
        if (!available("Xvfb"))
            return;
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        QElapsedTimer clock;
        clock.start();
        while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning &&
               !clock.hasExpired(10000))
            m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty())
            m_name = QLatin1Char(':') + QString::fromLatin1(number);
    }
    ~Display()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    /// ":N", or empty when the program runs offscreen.
    const QString &name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

struct ProgramRun
{
    bool finished = false;
    int exitCode = -1;
    qint64 elapsedMs = 0;
    QStringList lines;
    QStringList asked;
    int ticks = -1;
    /// Processes started by the run that outlived it (found by its private HOME).
    QStringList leftBehind;
    /// A D-Bus library tried to start a session bus (dbus-launch ran).
    bool autolaunched = false;
};

// The program's start and close (sendora_start_close) on a data root whose
// settings name a proxy user, so opening the Settings dialog reads the key ring.
class ProgramStartTest : public ::testing::Test
{
protected:
    /// `bus`: the session bus address, or nullopt for none at all.
    ProgramRun run(const std::optional<QByteArray> &bus, int settingsOpens, int keyRingTimeoutMs = 0)
    {
        TempDataRoot root;
        root.writeBytes(QStringLiteral("settings.dat"),
                        "[SETTINGS]\r\nPROXY=proxy.lan\r\nPROXYUSERNAME=jo\r\n");
        QTemporaryDir home;
        const QString bin = home.filePath(QStringLiteral("bin"));
        const QString autolaunchMark = home.filePath(QStringLiteral("autolaunched"));
        QDir().mkpath(bin);
        writeFile(bin + QStringLiteral("/dbus-launch"),
                  "#!/bin/sh\ntouch '" + autolaunchMark.toUtf8() + "'\nexit 1\n", true);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (bus)
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(*bus));
        if (!m_display.name().isEmpty()) {
            env.insert(QStringLiteral("DISPLAY"), m_display.name());
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        }

        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--data-root"), root.path(), QStringLiteral("--settings"),
                              QString::number(settingsOpens)};
        if (keyRingTimeoutMs > 0)
            arguments << QStringLiteral("--keyring-timeout") << QString::number(keyRingTimeoutMs);
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(SENDORA_START_CLOSE_PATH), arguments);
        ProgramRun result;
        result.finished = program.waitForFinished(int(2 * dbusTimeoutMs));
        result.elapsedMs = clock.elapsed();
        if (!result.finished) {
            program.kill();
            program.waitForFinished(5000);
        }
        result.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        result.lines =
            QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &line : std::as_const(result.lines)) {
            if (line.startsWith(QLatin1String("asked: ")))
                result.asked.append(line.mid(7));
            else if (line.startsWith(QLatin1String("ticks: ")))
                result.ticks = line.mid(7).toInt();
        }
        result.leftBehind = reapLeftBehind(home.path());
        result.autolaunched = QFile::exists(autolaunchMark);
        return result;
    }

    // Every process still running with the run's private HOME was started by
    // it (a daemon inherits the environment of whoever started it); each one
    // found is named and ended.
    static QStringList reapLeftBehind(const QString &home)
    {
        QThread::msleep(200); // a daemon forks away from its starter
        const QByteArray mark = "HOME=" + home.toUtf8() + '\0';
        QStringList found;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &pid : pids) {
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (!environ.open(QIODevice::ReadOnly) || !environ.readAll().contains(mark))
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            comm.open(QIODevice::ReadOnly);
            found.append(QString::fromUtf8(comm.readAll().trimmed()) + QLatin1Char(' ') + pid);
            ::kill(pid.toInt(), SIGKILL);
        }
        return found;
    }

    static void expectQuickCleanRun(const ProgramRun &run, const QStringList &asked)
    {
        ASSERT_TRUE(run.finished) << "still running after " << run.elapsedMs << " ms";
        EXPECT_EQ(run.exitCode, 0);
        // Not a speed measurement: a program that waits on a bus or key ring
        // waits for the D-Bus time-out (or for ever).
        EXPECT_LT(run.elapsedMs, dbusTimeoutMs / 2);
        EXPECT_TRUE(run.lines.contains(QStringLiteral("painted")));
        EXPECT_TRUE(run.lines.contains(QStringLiteral("closed")));
        EXPECT_EQ(run.asked, asked);
        EXPECT_EQ(run.leftBehind, QStringList()) << "left running after the program closed";
        EXPECT_FALSE(run.autolaunched) << "a D-Bus library tried to start a session bus";
    }

    Display m_display;
};

} // namespace

TEST(SessionBusTest, AsksTheBusWhichNamesHaveAnOwnerWithoutStartingAny)
{
    if (!available("dbus-daemon"))
        GTEST_SKIP() << "no dbus-daemon";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    const QStringList names{QStringLiteral("org.freedesktop.DBus"), secretsName,
                            QStringLiteral("org.example.none")};
    const SessionBus::Answer answer = SessionBus::ask(bus.address(), names, 5000);
    EXPECT_EQ(answer.reach, SessionBus::Reach::Answered);
    EXPECT_EQ(answer.owned, QStringList{QStringLiteral("org.freedesktop.DBus")});
    // Asking about an activatable name does not start its service.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(bus.activated()));

    // The first entry of a list that takes the connection is the bus.
    const SessionBus::Answer second =
        SessionBus::ask("unix:path=/nonexistent/bus;" + bus.address(), {}, 5000);
    EXPECT_EQ(second.reach, SessionBus::Reach::Answered);
}

TEST(SessionBusTest, TellsBusesThatCannotBeUsedApart)
{
    SilentSocket silent;
    SilentSocket silentAbstract(SilentSocket::Abstract);
    struct Case
    {
        const char *name;
        QByteArray address;
        SessionBus::Reach reach;
    };
    const Case cases[] = {
        {"empty", QByteArray(), SessionBus::Reach::NoAddress},
        {"disabled", SessionBus::Disabled, SessionBus::Reach::NoAddress},
        {"tcp only", "tcp:host=127.0.0.1,port=9", SessionBus::Reach::Unknown},
        {"gone", "unix:path=/nonexistent/bus", SessionBus::Reach::Unreachable},
        {"gone, escaped", "unix:path=/nonexistent%2fbus,guid=0123", SessionBus::Reach::Unreachable},
        {"silent", silent.address(), SessionBus::Reach::Silent},
        {"silent abstract", silentAbstract.address(), SessionBus::Reach::Silent},
        {"gone, then silent", "unix:path=/nonexistent/bus;" + silent.address(), SessionBus::Reach::Silent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SessionBus::ask(c.address, {secretsName}, 300).reach, c.reach);
    }
}

TEST(SessionBusTest, SettleLeavesTheLibrariesABusThatAnswersOrNone)
{
    if (!available("dbus-daemon"))
        GTEST_SKIP() << "no dbus-daemon";
    PrivateBus bus;
    SilentSocket silent;
    const auto saved = [](const char *name) {
        return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    };
    const auto restore = [](const char *name, const std::optional<QByteArray> &value) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    };
    const std::optional<QByteArray> savedAddress = saved("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<QByteArray> savedRuntime = saved("XDG_RUNTIME_DIR");
    struct Case
    {
        const char *name;
        std::optional<QByteArray> address;
        QByteArray runtimeDir;
        SessionBus::Reach reach;
        QByteArray addressAfter;
    };
    const Case cases[] = {
        {"none", std::nullopt, QByteArray(), SessionBus::Reach::NoAddress, SessionBus::Disabled},
        {"gone", QByteArray("unix:path=/nonexistent/bus"), QByteArray(), SessionBus::Reach::Unreachable,
         SessionBus::Disabled},
        {"silent", silent.address(), QByteArray(), SessionBus::Reach::Silent, SessionBus::Disabled},
        {"answers", bus.address(), QByteArray(), SessionBus::Reach::Answered, bus.address()},
        {"runtime directory", std::nullopt, bus.directory(), SessionBus::Reach::Answered,
         "unix:path=" + bus.directory() + "/bus"},
        {"tcp", QByteArray("tcp:host=127.0.0.1,port=9"), QByteArray(), SessionBus::Reach::Unknown,
         "tcp:host=127.0.0.1,port=9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore("DBUS_SESSION_BUS_ADDRESS", c.address);
        restore("XDG_RUNTIME_DIR", c.runtimeDir.isEmpty() ? std::nullopt : std::optional(c.runtimeDir));
        EXPECT_EQ(SessionBus::settle(300), c.reach);
        EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), c.addressAfter);
    }
    restore("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    restore("XDG_RUNTIME_DIR", savedRuntime);
}

TEST_F(ProgramStartTest, WithoutAUsableBusStartsAndClosesQuicklyAndLeavesNothingRunning)
{
    SilentSocket silent;
    struct Case
    {
        const char *name;
        std::optional<QByteArray> bus;
    };
    const Case cases[] = {
        {"no session bus", std::nullopt},
        {"a bus that has gone", QByteArray("unix:path=/nonexistent/bus")},
        {"a bus that does not answer", silent.address()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog opened twice: the user is told once.
        expectQuickCleanRun(run(c.bus, 2), {keyRingSentence});
    }
}

TEST_F(ProgramStartTest, KeyRingThatIsNotRunningIsNotStarted)
{
    if (!available("dbus-daemon"))
        GTEST_SKIP() << "no dbus-daemon";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    // Nothing reads the key ring on the way to the first paint.
    expectQuickCleanRun(run(bus.address(), 0), {});
    expectQuickCleanRun(run(bus.address(), 2), {keyRingSentence});
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(bus.activated())) << "the key ring was started by D-Bus activation";
}

TEST_F(ProgramStartTest, KeyRingThatHangsIsWaitedForOnceAndForAFewSecondsAtMost)
{
    if (!available("dbus-daemon") || !available("gnome-keyring-daemon"))
        GTEST_SKIP() << "no dbus-daemon or gnome-keyring-daemon";
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    ASSERT_TRUE(bus.startKeyRing());
    // Running: the password is read, there is none, nothing to tell.
    expectQuickCleanRun(run(bus.address(), 2), {});

    bus.freezeKeyRing();
    const ProgramRun frozen = run(bus.address(), 2, 1000);
    expectQuickCleanRun(frozen, {keyRingSentence});
    // The window went on painting while the first read waited its second.
    EXPECT_GT(frozen.ticks, 10);
}
