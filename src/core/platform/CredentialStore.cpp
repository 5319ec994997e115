#include "CredentialStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <qt6keychain/keychain.h>

namespace {

CredentialStore::Result failure(const QString &error)
{
    CredentialStore::Result result;
    result.status = CredentialStore::Status::Failed;
    result.error = error;
    return result;
}

// Starts the job and waits for it in a local event loop; false (with the
// reason) when it cannot run here at all.
bool runJob(QKeychain::Job &job, QString *error)
{
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        *error = QStringLiteral("The credential store needs the program's main thread.");
        return false;
    }
    job.setAutoDelete(false);
    // A secret must never fall back to a plain file beside the program's settings.
    job.setInsecureFallback(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

CredentialStore::Result outcome(const QKeychain::Job &job)
{
    CredentialStore::Result result;
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = CredentialStore::Status::Ok;
        break;
    case QKeychain::EntryNotFound:
        result.status = CredentialStore::Status::NotFound;
        break;
    default:
        result.status = CredentialStore::Status::Failed;
        result.error = job.errorString();
        if (result.error.isEmpty())
            result.error = QStringLiteral("The credential store is not available.");
        break;
    }
    return result;
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString &service)
    : m_service(service)
{
}

CredentialStore::Result KeychainCredentialStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    QString error;
    if (!runJob(job, &error))
        return failure(error);
    Result result = outcome(job);
    if (result.ok())
        result.secret = job.textData();
    return result;
}

CredentialStore::Result KeychainCredentialStore::write(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    QString error;
    if (!runJob(job, &error))
        return failure(error);
    Result result = outcome(job);
    if (result.status == Status::NotFound)
        return failure(job.errorString());
    return result;
}

CredentialStore::Result KeychainCredentialStore::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    QString error;
    if (!runJob(job, &error))
        return failure(error);
    Result result = outcome(job);
    if (result.status == Status::NotFound)
        result.status = Status::Ok;
    return result;
}

CredentialStore::Result MemoryCredentialStore::read(const QString &key)
{
    if (!m_available)
        return failure(QStringLiteral("No credential store is available."));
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
    if (!m_available)
        return failure(QStringLiteral("No credential store is available."));
    m_secrets.insert(key, secret);
    return Result{Status::Ok, {}, {}};
}

CredentialStore::Result MemoryCredentialStore::remove(const QString &key)
{
    if (!m_available)
        return failure(QStringLiteral("No credential store is available."));
    m_secrets.remove(key);
    return Result{Status::Ok, {}, {}};
}
