#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

/// Work that blocks its thread (a library call that compresses or waits on
/// the network) runs on a worker thread, so the program's thread stays free
/// for the window and the run's decisions.
///
/// Work never waits for a busy worker: a thread is made when none is idle,
/// and a thread idle for a while ends. As the application object goes, the
/// work still running is waited for a little (it is expected to notice its
/// cancel flag); what runs on after that is left alone.
namespace WorkerThread {

/// Runs `work` on a worker thread and returns at once. Throws
/// std::system_error when no thread can be made (the work is not run).
void run(std::function<void()> work);

/// Runs `work` on the one thread for work that may wait for a processor
/// (pages written behind a run), after the work handed to it before, and
/// returns at once. That thread runs at the lowest priority (nice 19): it
/// takes a processor the program's other threads and other programs leave
/// free, and yields one to a thread that needs it for a moment, yet never
/// starves. Throws std::system_error when the thread cannot be made (the
/// work is not run).
void runBehind(std::function<void()> work);

/// The pieces of work handed to run() that have not returned yet.
int running();

} // namespace WorkerThread

/// The way back from a worker to the object of the program's thread that
/// started it: calls handed over are queued to that object's thread and run
/// there in the order given, unless the link was cut meanwhile. The object
/// cuts the link when it no longer wants the worker's news (it aborted the
/// work) and before it is destroyed; the worker may outlive it.
///
/// Calls handed over while earlier ones still wait go with them: a burst of
/// news (the lines of a server's answer) wakes the object's thread once.
/// News that may wait a little (protocol lines for a log) can be held: it
/// goes with the next call posted, or once it has waited long enough, so a
/// quick conversation wakes the object's thread once, at its end.
class WorkerLink
{
public:
    explicit WorkerLink(QObject *receiver);
    WorkerLink(const WorkerLink &) = delete;
    WorkerLink &operator=(const WorkerLink &) = delete;

    /// How long held news waits at most for a call to go with (protocol
    /// lines for a log: the window shows them this much later at worst).
    static constexpr long HoldMs = 20;

    /// Queues `call` to the receiver's thread; false when the link is cut or closed.
    bool post(std::function<void()> call);
    /// Queues `call` after the calls before it without waking the
    /// receiver's thread: it goes with the next post(), or from flushHeld().
    bool hold(std::function<void()> call);
    /// Sends the calls held for `holdMs` or longer. Returns how long the
    /// worker may wait before it has to call again: `wantedMs`, or less
    /// while calls are held (-1 for `wantedMs` means no limit).
    long flushHeld(long holdMs, long wantedMs);
    /// No call is taken any more; those handed over (held ones too) still go.
    void close();
    /// No call goes over the link any more, queued ones neither.
    void cut();

private:
    struct Queue;
    static void deliver(const std::shared_ptr<Queue> &queue);

    std::shared_ptr<Queue> m_queue;
};
