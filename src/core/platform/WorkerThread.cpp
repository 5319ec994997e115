#include "WorkerThread.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>

namespace {

/// Work that notices its cancel flag ends within about a second; this is how
/// long the end of the application waits for it before it lets the rest go.
constexpr auto ExitWait = std::chrono::milliseconds(3000);
/// A thread with no work for this long ends; a run hands its threads work
/// every few milliseconds, so they are made once, not once per transfer.
constexpr auto IdleEnd = std::chrono::seconds(10);

/// The threads and the work waiting for them. Made once and never freed: a
/// thread left running at the end of the program may still reach it.
struct Pool
{
    std::mutex mutex;
    std::condition_variable workArrived;
    std::condition_variable workEnded;
    std::deque<std::function<void()>> queue;
    /// Threads waiting for work.
    int idle = 0;
    /// Threads alive.
    int threads = 0;
    /// Work handed over and not yet returned.
    int unfinished = 0;
    /// The application is going: idle threads end.
    bool closing = false;
    bool routineAdded = false;
};

Pool &pool()
{
    static Pool *made = new Pool;
    return *made;
}

void serve()
{
    Pool &p = pool();
    std::unique_lock lock(p.mutex);
    for (;;) {
        ++p.idle;
        const bool hasWork =
            p.workArrived.wait_for(lock, IdleEnd, [&p] { return !p.queue.empty() || p.closing; });
        --p.idle;
        if (!hasWork || p.queue.empty()) {
            --p.threads;
            p.workEnded.notify_all();
            return;
        }
        std::function<void()> work = std::move(p.queue.front());
        p.queue.pop_front();
        lock.unlock();
        work();
        // What the work holds goes before the next work comes.
        work = nullptr;
        lock.lock();
        --p.unfinished;
        p.workEnded.notify_all();
    }
}

/// Called as the application object goes: the idle threads end, and the
/// busy ones are waited for a little; one still running after the wait is
/// left alone.
void waitForWorkers()
{
    Pool &p = pool();
    std::unique_lock lock(p.mutex);
    p.routineAdded = false;
    p.closing = true;
    p.workArrived.notify_all();
    p.workEnded.wait_for(lock, ExitWait, [&p] { return p.unfinished == 0 && p.threads == p.idle; });
    p.closing = false;
}

} // namespace

namespace WorkerThread {

void run(std::function<void()> work)
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    if (!p.routineAdded && QCoreApplication::instance()) {
        p.routineAdded = true;
        qAddPostRoutine(waitForWorkers);
    }
    p.queue.push_back(std::move(work));
    ++p.unfinished;
    // Work never waits for a busy thread: what blocks may block for minutes.
    if (p.idle < int(p.queue.size())) {
        try {
            std::thread(serve).detach();
        } catch (const std::system_error &) {
            // No thread to be had: the work is given back to the caller.
            p.queue.pop_back();
            --p.unfinished;
            throw;
        }
        ++p.threads;
    }
    p.workArrived.notify_one();
}

int running()
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    return p.unfinished;
}

} // namespace WorkerThread

bool WorkerLink::post(std::function<void()> call)
{
    std::lock_guard lock(m_mutex);
    if (!m_receiver)
        return false;
    // The receiver cannot go while the lock is held: its owner cuts the link
    // before destroying it. A call still queued when it goes is dropped by Qt.
    QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
    return true;
}

void WorkerLink::cut()
{
    std::lock_guard lock(m_mutex);
    m_receiver = nullptr;
}
