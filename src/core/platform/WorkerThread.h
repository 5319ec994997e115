#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <mutex>

/// Work that blocks its thread (a library call that compresses or waits on
/// the network) runs on a thread of its own, so the program's thread stays
/// free for the window and the run's decisions.
///
/// A started thread is freed by the program's event loop once its work has
/// returned; the threads still running when the application object goes are
/// waited for a little (their work is expected to notice its cancel flag),
/// and never destroyed while they run.
namespace WorkerThread {

/// Runs `work` on a new thread and returns at once.
void run(std::function<void()> work);

/// The threads started by run() that have not finished yet.
int running();

} // namespace WorkerThread

/// The way back from a worker to the object of the program's thread that
/// started it: calls handed over are queued to that object's thread and run
/// there in the order given, unless the link was cut meanwhile. The object
/// cuts the link when it no longer wants the worker's news (it aborted the
/// work) and before it is destroyed; the worker may outlive it.
class WorkerLink
{
public:
    explicit WorkerLink(QObject *receiver) : m_receiver(receiver) {}
    WorkerLink(const WorkerLink &) = delete;
    WorkerLink &operator=(const WorkerLink &) = delete;

    /// Queues `call` to the receiver's thread; false when the link is cut.
    bool post(std::function<void()> call);
    /// No call goes over the link any more.
    void cut();

private:
    std::mutex m_mutex;
    QObject *m_receiver = nullptr;
};
