#pragma once

#include <exception>
#include <functional>
#include <memory>

/// Files written behind the caller's back, one after the other in the order
/// given, on a worker thread: making a file can take milliseconds on a busy
/// disk, and a run need not wait for a report page before its next site.
///
/// A write reports a failure by throwing (a FileError); the first failure is
/// kept and thrown again by the next check() or finish() on the caller's side.
class BackgroundWrites
{
public:
    enum class Priority
    {
        /// On a worker of the pool, as any work.
        Normal,
        /// On the thread for work that may wait (WorkerThread::runBehind):
        /// writes nobody waits for until the end of a run.
        Behind
    };

    explicit BackgroundWrites(Priority priority = Priority::Normal);
    /// Waits for the writes still queued (as finish() does); a failure among
    /// them is dropped.
    ~BackgroundWrites();
    BackgroundWrites(const BackgroundWrites &) = delete;
    BackgroundWrites &operator=(const BackgroundWrites &) = delete;

    /// Queues `write`; when no worker thread can be had, it runs at once.
    void add(std::function<void()> write);
    /// Throws the first failure of the writes done so far, once.
    void check();
    /// Waits for every write queued, then check(). The worker ends the write
    /// in hand; those queued after it are written on the caller's thread.
    void finish();
    /// The same, forgetting a failure among them.
    void settle();

private:
    struct State;
    void wait();

    std::shared_ptr<State> m_state;
    Priority m_priority;
};
