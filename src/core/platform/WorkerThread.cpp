#include "WorkerThread.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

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

/// The thread for work that may wait, and its queue. Made once and never
/// freed, like the pool.
struct BehindThread
{
    std::mutex mutex;
    std::condition_variable workArrived;
    std::deque<std::function<void()>> queue;
    bool made = false;

    void serve()
    {
        // Only this thread: Linux keeps a nice value per thread.
        ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), 19);
        std::unique_lock lock(mutex);
        for (;;) {
            workArrived.wait(lock, [this] { return !queue.empty(); });
            std::function<void()> work = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
        }
    }
};

BehindThread &behindThread()
{
    static BehindThread *made = new BehindThread;
    return *made;
}

} // namespace

namespace WorkerThread {

void runBehind(std::function<void()> work)
{
    BehindThread &t = behindThread();
    std::lock_guard lock(t.mutex);
    t.queue.push_back(std::move(work));
    if (!t.made) {
        try {
            std::thread([&t] { t.serve(); }).detach();
        } catch (const std::system_error &) {
            t.queue.pop_back();
            throw;
        }
        t.made = true;
    }
    t.workArrived.notify_one();
}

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

struct WorkerLink::Queue
{
    std::mutex mutex;
    QObject *receiver = nullptr;
    std::vector<std::function<void()>> calls;
    /// A delivery is queued to the receiver's thread and has not run yet.
    bool scheduled = false;
    /// close() was called: no call is taken any more.
    bool closed = false;
    /// When the oldest call that waits for no delivery was held.
    std::chrono::steady_clock::time_point heldSince;

    /// Queues a delivery of every call waiting; called with the lock held.
    void schedule(const std::shared_ptr<Queue> &self)
    {
        if (scheduled || calls.empty())
            return;
        scheduled = true;
        // The receiver cannot go while the lock is held: its owner cuts the link
        // before destroying it. A delivery still queued when it goes is dropped by Qt.
        QMetaObject::invokeMethod(
            receiver, [self] { deliver(self); }, Qt::QueuedConnection);
    }
};

WorkerLink::WorkerLink(QObject *receiver) : m_queue(std::make_shared<Queue>())
{
    m_queue->receiver = receiver;
}

bool WorkerLink::post(std::function<void()> call)
{
    Queue &q = *m_queue;
    std::lock_guard lock(q.mutex);
    if (!q.receiver || q.closed)
        return false;
    q.calls.push_back(std::move(call));
    q.schedule(m_queue);
    return true;
}

bool WorkerLink::hold(std::function<void()> call)
{
    Queue &q = *m_queue;
    std::lock_guard lock(q.mutex);
    if (!q.receiver || q.closed)
        return false;
    if (q.calls.empty() || q.scheduled)
        q.heldSince = std::chrono::steady_clock::now();
    q.calls.push_back(std::move(call));
    return true;
}

long WorkerLink::flushHeld(long holdMs, long wantedMs)
{
    Queue &q = *m_queue;
    std::lock_guard lock(q.mutex);
    if (!q.receiver || q.scheduled || q.calls.empty())
        return wantedMs;
    const auto held =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - q.heldSince)
            .count();
    if (held >= holdMs) {
        q.schedule(m_queue);
        return wantedMs;
    }
    const long left = long(holdMs - held);
    return wantedMs < 0 ? left : std::min(wantedMs, left);
}

void WorkerLink::deliver(const std::shared_ptr<Queue> &queue)
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(queue->mutex);
        calls.swap(queue->calls);
        queue->scheduled = false;
    }
    for (std::function<void()> &call : calls) {
        // A call may cut the link: the ones after it are dropped.
        {
            std::lock_guard lock(queue->mutex);
            if (!queue->receiver)
                return;
        }
        call();
    }
}

void WorkerLink::close()
{
    Queue &q = *m_queue;
    std::lock_guard lock(q.mutex);
    q.closed = true;
    if (q.receiver)
        q.schedule(m_queue);
}

void WorkerLink::cut()
{
    // The calls dropped go after the lock: what they hold may own this link.
    const std::shared_ptr<Queue> queue = m_queue;
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(queue->mutex);
    queue->receiver = nullptr;
    dropped.swap(queue->calls);
}
