#include "platform/WorkerThread.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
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
