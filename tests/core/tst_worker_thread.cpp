#include "platform/WorkerThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace {

/// Polls `done` until it holds or ten seconds have passed; `done` as it is then.
bool eventually(const std::function<bool()> &done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

} // namespace

// Work blocks its thread for as long as a server keeps it waiting: work handed
// over meanwhile starts at once on another thread, and the threads are kept
// for the next work instead of being made again for each piece.
TEST(WorkerThread, WorkNeverWaitsForABusyThreadAndThreadsAreKept)
{
    std::atomic<bool> release{false};
    std::atomic<int> blocked{0};
    std::atomic<bool> quickDone{false};
    std::mutex mutex;
    std::set<std::thread::id> firstThreads;

    for (int i = 0; i < 3; ++i) {
        WorkerThread::run([&] {
            {
                std::lock_guard lock(mutex);
                firstThreads.insert(std::this_thread::get_id());
            }
            ++blocked;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    WorkerThread::run([&] { quickDone = true; });
    ASSERT_TRUE(eventually([&] { return quickDone && blocked == 3; })) << "work waited behind blocked work";
    EXPECT_EQ(WorkerThread::running(), 3);
    release = true;
    ASSERT_TRUE(eventually([] { return WorkerThread::running() == 0; }));
    EXPECT_EQ(firstThreads.size(), 3u);

    // The next pieces run on threads made before: the process has no more
    // threads than it had.
    const auto threadCount = [] {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = threadCount();
    for (int i = 0; i < 3; ++i) {
        std::atomic<bool> done{false};
        WorkerThread::run([&done] { done = true; });
        ASSERT_TRUE(eventually([&done] { return done.load(); }));
        EXPECT_LE(threadCount(), before) << "a thread was made again";
    }
}

namespace {

/// Counts the queued calls that reach an object.
class CallCounter : public QObject
{
public:
    int calls = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return QObject::event(event);
    }
};

/// A link to a receiver on the test's thread, with an application for the
/// queued calls.
class WorkerLinkTest : public ::testing::Test
{
protected:
    WorkerLinkTest()
    {
        static int argc = 1;
        static char name[] = "worker_link_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = std::make_unique<QCoreApplication>(argc, argv);
    }

    std::unique_ptr<QCoreApplication> app;
    CallCounter receiver;
    WorkerLink link{&receiver};
};

} // namespace

// News handed over while earlier news still waits goes with it, in order: the
// receiver's thread is woken once for a burst. A call that cuts the link drops
// the ones after it.
TEST_F(WorkerLinkTest, ABurstArrivesInOrderInOneDeliveryAndACutDropsTheRest)
{
    QStringList heard;
    std::thread worker([&] {
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(link.post([&heard, i] { heard << QString::number(i); }));
    });
    worker.join();
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(receiver.calls, 1);

    heard.clear();
    link.post([&] {
        heard << QStringLiteral("cut");
        link.cut();
    });
    link.post([&heard] { heard << QStringLiteral("after"); });
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(heard, QStringList{QStringLiteral("cut")});
    EXPECT_FALSE(link.post([&heard] { heard << QStringLiteral("late"); }));
}

// Held news wakes nobody: it goes with the next call posted, in order, or,
// when none comes, once it has waited as long as the worker allows.
TEST_F(WorkerLinkTest, HeldNewsGoesWithTheNextPostOrOnceItHasWaited)
{
    QStringList heard;
    EXPECT_TRUE(link.hold([&heard] { heard << QStringLiteral("line 1"); }));
    EXPECT_TRUE(link.hold([&heard] { heard << QStringLiteral("line 2"); }));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(receiver.calls, 0);
    EXPECT_TRUE(link.post([&heard] { heard << QStringLiteral("end"); }));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(heard,
              (QStringList{QStringLiteral("line 1"), QStringLiteral("line 2"), QStringLiteral("end")}));
    EXPECT_EQ(receiver.calls, 1);

    // Nothing held: the worker waits as long as it wanted.
    EXPECT_EQ(link.flushHeld(50, 1000), 1000);
    heard.clear();
    link.hold([&heard] { heard << QStringLiteral("late line"); });
    const long left = link.flushHeld(50, 1000);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, 50);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(heard.isEmpty());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(link.flushHeld(50, 1000), 1000);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(heard, QStringList{QStringLiteral("late line")});
    EXPECT_EQ(receiver.calls, 2);

    link.hold([&heard] { heard << QStringLiteral("dropped"); });
    link.cut();
    EXPECT_EQ(link.flushHeld(0, 1000), 1000);
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(heard, QStringList{QStringLiteral("late line")});
    EXPECT_FALSE(link.hold([] {}));
}

// A closed link takes no more calls, but those handed over, held ones too,
// still arrive in order.
TEST_F(WorkerLinkTest, AClosedLinkDeliversWhatItHadAndTakesNothingMore)
{
    QStringList heard;
    link.post([&heard] { heard << QStringLiteral("posted"); });
    link.hold([&heard] { heard << QStringLiteral("held"); });
    link.close();
    EXPECT_FALSE(link.post([&heard] { heard << QStringLiteral("late"); }));
    EXPECT_FALSE(link.hold([&heard] { heard << QStringLiteral("late held"); }));
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("posted"), QStringLiteral("held")}));
}
