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
    std::exception_ptr failure;

    /// Runs the queued writes until none is left.
    void drain()
    {
        std::unique_lock lock(mutex);
        while (!queue.empty()) {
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
        draining = false;
        idle.notify_all();
    }
};

BackgroundWrites::BackgroundWrites() : m_state(std::make_shared<State>()) {}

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
        WorkerThread::run([state = m_state] { state->drain(); });
    } catch (const std::system_error &) {
        s.drain();
    }
}

void BackgroundWrites::wait()
{
    State &s = *m_state;
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&s] { return !s.draining; });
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
