#include "BackgroundWrites.h"

#include "WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>

struct BackgroundWrites::State
{
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    /// A worker is taking writes from the queue.
    bool draining = false;
    /// The caller waits: the worker stops after the write in hand.
    bool handOver = false;
    std::exception_ptr failure;

    /// Runs the queued writes until none is left or the caller takes over.
    void drain()
    {
        std::unique_lock lock(mutex);
        writeQueued(lock);
        draining = false;
        idle.notify_all();
    }

    /// Runs the queued writes in order, with `lock` held between them.
    void writeQueued(std::unique_lock<std::mutex> &lock)
    {
        while (!queue.empty() && !handOver) {
            std::function<void()> write = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            std::exception_ptr failed;
            try {
                write();
            } catch (...) {
                failed = std::current_exception();
            }
            lock.lock();
            if (failed && !failure)
                failure = failed;
        }
    }
};

BackgroundWrites::BackgroundWrites(Priority priority)
    : m_state(std::make_shared<State>()), m_priority(priority)
{
}

BackgroundWrites::~BackgroundWrites()
{
    wait();
}

void BackgroundWrites::add(std::function<void()> write)
{
    State &s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        s.queue.push_back(std::move(write));
        if (s.draining)
            return;
        s.draining = true;
    }
    try {
        if (m_priority == Priority::Behind)
            WorkerThread::runBehind([state = m_state] { state->drain(); });
        else
            WorkerThread::run([state = m_state] { state->drain(); });
    } catch (const std::system_error &) {
        s.drain();
    }
}

void BackgroundWrites::wait()
{
    // The worker ends the write in hand and the caller writes the rest: it
    // waits for them now, and the worker may be behind other work or at a low
    // priority on a busy machine.
    State &s = *m_state;
    std::unique_lock lock(s.mutex);
    s.handOver = true;
    s.idle.wait(lock, [&s] { return !s.draining; });
    s.handOver = false;
    s.writeQueued(lock);
}

void BackgroundWrites::check()
{
    std::exception_ptr failure;
    {
        std::lock_guard lock(m_state->mutex);
        failure = std::exchange(m_state->failure, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void BackgroundWrites::finish()
{
    wait();
    check();
}

void BackgroundWrites::settle()
{
    wait();
    std::lock_guard lock(m_state->mutex);
    m_state->failure = nullptr;
}
