#include "CredentialStore.h"

#include "SessionBus.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

CredentialStore::Result failure(const QString &error)
{
    CredentialStore::Result result;
    result.status = CredentialStore::Status::Failed;
    result.error = error;
    return result;
}

// What a finished job left behind, copied before QtKeychain deletes it.
struct JobOutcome
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

CredentialStore::Result resultOf(const JobOutcome &outcome)
{
    CredentialStore::Result result;
    switch (outcome.error) {
    case QKeychain::NoError:
        result.status = CredentialStore::Status::Ok;
        result.secret = outcome.text;
        break;
    case QKeychain::EntryNotFound:
        result.status = CredentialStore::Status::NotFound;
        break;
    // The key ring's own texts name D-Bus objects and collections: the user
    // gets plain words instead.
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        result.error = QStringLiteral("The desktop key ring refused access.");
        break;
    default:
        result.error = QStringLiteral("The desktop key ring could not be used.");
        break;
    }
    return result;
}

// The key ring's jobs run on one thread of the program's, which turns its own
// event loop: the key ring's connection is made there once and keeps
// answering there. The thread lives as long as the program.
QObject *keyRingWorker()
{
    static QObject *const worker = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("key ring"));
        auto *object = new QObject;
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return worker;
}

// Asks the bus; the question ends by its own time-out.
SessionBus::Answer askBus(const QByteArray &address, int timeoutMs)
{
    if (address.isEmpty())
        return {};
    return SessionBus::ask(address, KeychainCredentialStore::serviceNames(), timeoutMs);
}

} // namespace

/// What a job's thread hands back: its outcome once it has finished.
struct KeychainCredentialStore::Call
{
    std::mutex mutex;
    std::condition_variable ended;
    JobOutcome outcome;

    bool done()
    {
        std::lock_guard lock(mutex);
        return outcome.finished;
    }
};

KeychainCredentialStore::KeychainCredentialStore(const QString &service) : m_service(service) {}

const QStringList &KeychainCredentialStore::serviceNames()
{
    static const QStringList names{QStringLiteral("org.freedesktop.secrets"),
                                   QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd")};
    return names;
}

bool KeychainCredentialStore::reachable(Result &result)
{
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        result = failure(QStringLiteral("The key ring can only be used from the program's main thread."));
        return false;
    }
    if (m_late && !m_late->done()) {
        result = failure(QStringLiteral("The desktop key ring has not answered an earlier request yet."));
        return false;
    }
    if (m_busSilent) {
        result = failure(QStringLiteral("The desktop session bus does not answer."));
        return false;
    }
    // QtKeychain itself would start a bus when there is none, and D-Bus would
    // start a key ring daemon for a name nobody owns; both would outlive the
    // program. Only a key ring the desktop runs is used.
    const SessionBus::Answer bus = askBus(SessionBus::address(), m_timeoutMs);
    switch (bus.reach) {
    case SessionBus::Reach::Answered:
        if (!bus.owned.isEmpty())
            return true;
        result = failure(QStringLiteral("No desktop key ring is running."));
        return false;
    case SessionBus::Reach::Silent:
        m_busSilent = true;
        result = failure(QStringLiteral("The desktop session bus does not answer."));
        return false;
    case SessionBus::Reach::NoAddress:
    case SessionBus::Reach::Unknown:
    case SessionBus::Reach::Unreachable:
        break;
    }
    result = failure(QStringLiteral("There is no desktop session bus."));
    return false;
}

CredentialStore::Result KeychainCredentialStore::run(std::function<QKeychain::Job *()> make)
{
    auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        keyRingWorker(),
        [call, make = std::move(make)] {
            QKeychain::Job *job = make();
            // A secret must never fall back to a plain file beside the program's settings.
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, job, [call](QKeychain::Job *finished) {
                {
                    std::lock_guard lock(call->mutex);
                    call->outcome.finished = true;
                    call->outcome.error = finished->error();
                    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                        call->outcome.text = read->textData();
                }
                call->ended.notify_all();
            });
            job->start();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(call->mutex);
    if (!call->ended.wait_for(lock, std::chrono::milliseconds(m_timeoutMs),
                              [&call] { return call->outcome.finished; })) {
        m_late = call;
        return failure(QStringLiteral("The desktop key ring did not answer in time."));
    }
    return resultOf(call->outcome);
}

CredentialStore::Result KeychainCredentialStore::read(const QString &key)
{
    Result result;
    if (!reachable(result))
        return result;
    return run([service = m_service, key] {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
}

CredentialStore::Result KeychainCredentialStore::write(const QString &key, const QString &secret)
{
    Result result;
    if (!reachable(result))
        return result;
    result = run([service = m_service, key, secret] {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(secret);
        return job;
    });
    if (result.status == Status::NotFound)
        return failure(QStringLiteral("The desktop key ring could not be used."));
    return result;
}

CredentialStore::Result KeychainCredentialStore::remove(const QString &key)
{
    Result result;
    if (!reachable(result))
        return result;
    result = run([service = m_service, key] {
        auto *job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (result.status == Status::NotFound)
        result.status = Status::Ok;
    return result;
}

CredentialStore::Result MemoryCredentialStore::unavailable()
{
    return failure(QStringLiteral("No desktop key ring is running."));
}

CredentialStore::Result MemoryCredentialStore::read(const QString &key)
{
    ++m_calls;
    if (!m_available)
        return unavailable();
    Result result;
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd()) {
        result.status = Status::NotFound;
    } else {
        result.status = Status::Ok;
        result.secret = *it;
    }
    return result;
}

CredentialStore::Result MemoryCredentialStore::write(const QString &key, const QString &secret)
{
    ++m_calls;
    if (!m_available)
        return unavailable();
    m_secrets.insert(key, secret);
    return Result{Status::Ok, {}, {}};
}

CredentialStore::Result MemoryCredentialStore::remove(const QString &key)
{
    ++m_calls;
    if (!m_available)
        return unavailable();
    m_secrets.remove(key);
    return Result{Status::Ok, {}, {}};
}
