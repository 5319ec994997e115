#include "CredentialStore.h"

#include "SessionBus.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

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

// Asks the bus on a thread of its own while this one goes on painting; the
// question ends by its own time-out, so the thread always ends too.
SessionBus::Answer askBus(const QByteArray &address, int timeoutMs)
{
    if (address.isEmpty())
        return {};
    SessionBus::Answer answer;
    std::unique_ptr<QThread> thread(QThread::create([&answer, &address, timeoutMs] {
        answer = SessionBus::ask(address, KeychainCredentialStore::serviceNames(), timeoutMs);
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    return answer;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service)
    : m_service(service)
{
}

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
    if (m_late) {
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

CredentialStore::Result KeychainCredentialStore::run(QKeychain::Job *job)
{
    // A secret must never fall back to a plain file beside the program's settings.
    job->setInsecureFallback(false);
    // QtKeychain deletes the job once it has finished, also one that finishes
    // after the wait below has given up on it.
    job->setAutoDelete(true);
    auto outcome = std::make_shared<JobOutcome>();
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job *finished) {
        outcome->finished = true;
        outcome->error = finished->error();
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
            outcome->text = read->textData();
    });

    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->finished) {
        timeout.start(m_timeoutMs);
        // Paint events and timers go on; the user's input waits.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!outcome->finished) {
        m_late = job;
        return failure(QStringLiteral("The desktop key ring did not answer in time."));
    }
    return resultOf(*outcome);
}

CredentialStore::Result KeychainCredentialStore::read(const QString &key)
{
    Result result;
    if (!reachable(result))
        return result;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    return run(job);
}

CredentialStore::Result KeychainCredentialStore::write(const QString &key, const QString &secret)
{
    Result result;
    if (!reachable(result))
        return result;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    result = run(job);
    if (result.status == Status::NotFound)
        return failure(QStringLiteral("The desktop key ring could not be used."));
    return result;
}

CredentialStore::Result KeychainCredentialStore::remove(const QString &key)
{
    Result result;
    if (!reachable(result))
        return result;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    result = run(job);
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
