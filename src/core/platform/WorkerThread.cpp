#include "WorkerThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <set>

namespace {

/// Work that notices its cancel flag ends within about a second; this is how
/// long the end of the application waits for it before it lets the rest go.
constexpr int ExitWaitMs = 3000;

struct Registry
{
    std::mutex mutex;
    std::set<QThread *> threads;
    bool routineAdded = false;
};

Registry &registry()
{
    static Registry made;
    return made;
}

/// Called as the application object goes: its event loop frees no thread any
/// more, so the finished ones are freed here; a thread still running after the
/// wait is left alone (never destroyed while it runs).
void waitForWorkers()
{
    Registry &r = registry();
    std::set<QThread *> threads;
    {
        std::lock_guard lock(r.mutex);
        threads.swap(r.threads);
        r.routineAdded = false;
    }
    const QDeadlineTimer deadline(ExitWaitMs);
    for (QThread *thread : threads) {
        if (thread->wait(deadline))
            delete thread;
    }
}

} // namespace

namespace WorkerThread {

void run(std::function<void()> work)
{
    Registry &r = registry();
    QThread *thread = QThread::create(std::move(work));
    {
        std::lock_guard lock(r.mutex);
        r.threads.insert(thread);
        if (!r.routineAdded && QCoreApplication::instance()) {
            r.routineAdded = true;
            qAddPostRoutine(waitForWorkers);
        }
    }
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        Registry &r = registry();
        {
            std::lock_guard lock(r.mutex);
            if (r.threads.erase(thread) == 0)
                return; // freed by waitForWorkers
        }
        thread->deleteLater();
    });
    thread->start();
}

int running()
{
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    int count = 0;
    for (QThread *thread : r.threads)
        count += thread->isRunning() ? 1 : 0;
    return count;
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
