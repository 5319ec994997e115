#include "platform/BackgroundWrites.h"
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
#include <stdexcept>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

/// Polls `done` until it holds or ten seconds have passed; `done` as it is then.
bool eventually(const std::function<bool()> &done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

/// The nice value of the calling thread.
int threadNice()
{
    return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
}

} // namespace

// Work that may wait for a processor runs in the order handed over on one
// thread of its own, at the lowest priority; neither the caller nor the
// pool's workers lose theirs.
TEST(WorkerThread, WorkBehindRunsInOrderOnOneThreadAtTheLowestPriority)
{
    const int callerNice = threadNice();
    std::mutex mutex;
    std::vector<int> order;
    std::set<std::thread::id> threads;
    std::vector<int> nices;
    for (int i = 0; i < 5; ++i) {
        WorkerThread::runBehind([&, i] {
            const int nice = threadNice();
            std::lock_guard lock(mutex);
            order.push_back(i);
            threads.insert(std::this_thread::get_id());
            nices.push_back(nice);
        });
    }
    std::atomic<int> poolNice{-100};
    WorkerThread::run([&poolNice] { poolNice = threadNice(); });
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return order.size() == 5 && poolNice != -100;
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_FALSE(threads.count(std::this_thread::get_id()));
    EXPECT_EQ(nices, (std::vector<int>(5, 19)));
    EXPECT_EQ(threadNice(), callerNice);
    EXPECT_EQ(poolNice, callerNice);
}

// Writes queued behind the one in hand when the caller waits for them are
// written on the caller's thread, in order: the caller does not wait for a
// low-priority thread to come round to them.
TEST(BackgroundWrites, TheCallerWritesWhatIsQueuedBehindTheWriteInHand)
{
    std::mutex mutex;
    std::vector<std::pair<int, std::thread::id>> written;
    const auto record = [&](int n) {
        std::lock_guard lock(mutex);
        written.emplace_back(n, std::this_thread::get_id());
    };
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    BackgroundWrites writes(BackgroundWrites::Priority::Behind);
    writes.add([&] {
        started = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        record(1);
    });
    ASSERT_TRUE(eventually([&] { return started.load(); }));
    writes.add([&] { record(2); });
    writes.add([&] { throw std::runtime_error("cannot write 3"); });
    writes.add([&] { record(4); });

    std::thread::id caller;
    std::atomic<bool> finished{false};
    bool threw = false;
    std::thread waiter([&] {
        caller = std::this_thread::get_id();
        try {
            writes.finish();
        } catch (const std::runtime_error &) {
            threw = true;
        }
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(finished) << "finish() returned before the write in hand ended";
    release = true;
    waiter.join();
    EXPECT_TRUE(threw);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written.at(0).first, 1);
    EXPECT_NE(written.at(0).second, caller);
    EXPECT_EQ(written.at(1), std::make_pair(2, caller));
    EXPECT_EQ(written.at(2), std::make_pair(4, caller));
}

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
