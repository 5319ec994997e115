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
    BackgroundWrites();
    /// Waits for the writes still queued; a failure among them is dropped.
    ~BackgroundWrites();
    BackgroundWrites(const BackgroundWrites &) = delete;
    BackgroundWrites &operator=(const BackgroundWrites &) = delete;

    /// Queues `write`; when no worker thread can be had, it runs at once.
    void add(std::function<void()> write);
    /// Throws the first failure of the writes done so far, once.
    void check();
    /// Waits for every write queued, then check().
    void finish();
    /// Waits for every write queued and forgets a failure among them.
    void settle();

private:
    struct State;
    void wait();

    std::shared_ptr<State> m_state;
};
