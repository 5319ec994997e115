/*
 * Integration tests that start the probe or the GUI as separate processes sharing a temporary
 * XDG_RUNTIME_DIR and HOME. Every start in one test therefore meets the same `sendora.socket` and
 * none of the user's. The probe prints "first" when it becomes the running copy and "second" when
 * it hands over and exits. The running copy prints a "woken ..." line for each later start that
 * reaches it. Tests read these lines one at a time through `line` and end the survivors with
 * `stop`.
 */
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/// Starts of the program (and of a probe that claims the running copy the
/// same way) as separate processes sharing one runtime directory.
class SingleInstanceTest : public ::testing::Test
{
protected:
    // Every process gets the fixture's runtime directory and home, and the offscreen platform so
    // no display is needed.
    std::unique_ptr<QProcess> start(const char *program, const QStringList &arguments = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/.config"));
        process->setProcessEnvironment(env);
        process->start(QString::fromUtf8(program), arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }
    /// The next line of standard output, or "(none)" after a few seconds.
    static QString line(QProcess &process, int ms = 10000)
    {
        // Waits in 50 ms steps until a whole line is ready. Text without a newline when the
        // deadline passes counts as "(none)".
        QDeadlineTimer deadline(ms);
        while (!process.canReadLine() && !deadline.hasExpired())
            process.waitForReadyRead(50);
        return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed()
                                     : QStringLiteral("(none)");
    }
    QString socket() const { return m_runtime.filePath(QStringLiteral("sendora.socket")); }
    static void stop(QProcess &process)
    {
        // A kill gives the process no chance to remove its socket; the crash test relies on that.
        process.kill();
        process.waitForFinished(5000);
    }

    QTemporaryDir m_runtime;
    QTemporaryDir m_home;
};

const char *const Probe = SENDORA_SINGLE_INSTANCE_PROBE_PATH;

TEST_F(SingleInstanceTest, ASecondStartWakesTheMinimizedFirstAndEndsAtOnce)
{
    auto first = start(Probe);
    // Waiting for "first" makes sure the first copy has its socket before the second starts.
    ASSERT_EQ(line(*first), QStringLiteral("first"));
    auto second = start(Probe);
    ASSERT_TRUE(second->waitForFinished(5000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(second->readAllStandardOutput()).trimmed(), QStringLiteral("second"));
    EXPECT_EQ(line(*first), QStringLiteral("woken minimized=0 visible=1"));
    stop(*first);
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashDoesNotBlockTheNextStart)
{
    auto crashed = start(Probe);
    ASSERT_EQ(line(*crashed), QStringLiteral("first"));
    stop(*crashed); // killed: nothing removes its socket
    // The killed copy's socket file is still there when the next start runs.
    ASSERT_TRUE(QFileInfo::exists(socket()));

    auto next = start(Probe);
    EXPECT_EQ(line(*next), QStringLiteral("first"));
    auto later = start(Probe);
    ASSERT_TRUE(later->waitForFinished(5000));
    EXPECT_EQ(QString::fromUtf8(later->readAllStandardOutput()).trimmed(), QStringLiteral("second"));
    stop(*next);
}

TEST_F(SingleInstanceTest, StartsThatRaceLeaveExactlyOneRunning)
{
    std::vector<std::unique_ptr<QProcess>> starts;
    for (int i = 0; i < 4; ++i)
        starts.push_back(start(Probe));
    // A start that printed neither word, such as "(none)", counts in neither total, so the two
    // checks below fail.
    int firsts = 0;
    int seconds = 0;
    QProcess *running = nullptr;
    for (auto &process : starts) {
        const QString said = line(*process);
        if (said == QStringLiteral("first")) {
            ++firsts;
            running = process.get();
        } else if (said == QStringLiteral("second")) {
            ++seconds;
        }
    }
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(seconds, 3);
    ASSERT_NE(running, nullptr);
    // Each of the other three woke it.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(line(*running), QStringLiteral("woken minimized=0 visible=1"));
    for (auto &process : starts)
        stop(*process);
}

TEST_F(SingleInstanceTest, TheProgramItselfEndsASecondStartWithoutAWindow)
{
    QTemporaryDir data;
    const QStringList arguments = {QStringLiteral("--data-root"), data.path()};
    auto first = start(SENDORA_GUI_PATH, arguments);
    QDeadlineTimer deadline(15000);
    // Polls every 20 ms, for up to 15 s, until the GUI's socket appears, which shows it has
    // claimed the running copy.
    while (!QFileInfo::exists(socket()) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(socket()));

    auto second = start(SENDORA_GUI_PATH, arguments);
    ASSERT_TRUE(second->waitForFinished(5000));
    // A normal exit with code 0 while the first copy keeps running.
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    stop(*first);
}

} // namespace
