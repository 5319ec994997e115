#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace QKeychain {
class Job;
}

/// The user's store of secrets (the desktop's key ring), holding one text per
/// key. Every operation reports whether it succeeded; a store that cannot be
/// reached fails each operation with the reason in `error`.
class CredentialStore
{
public:
    enum class Status { Ok, NotFound, Failed };

    struct Result
    {
        Status status = Status::Failed;
        /// The secret read (read() with Status::Ok only).
        QString secret;
        /// Why the operation failed, in plain words.
        QString error;

        bool ok() const { return status == Status::Ok; }
        bool failed() const { return status == Status::Failed; }
    };

    virtual ~CredentialStore() = default;

    /// The secret under `key`; Status::NotFound when there is none.
    virtual Result read(const QString &key) = 0;
    /// Stores `secret` under `key`, replacing an earlier one.
    virtual Result write(const QString &key, const QString &secret) = 0;
    /// Removes the secret under `key`; a key that is not there counts as removed.
    virtual Result remove(const QString &key) = 0;
};

/// The desktop's key ring through QtKeychain, under one service name.
///
/// The key ring is asked only while the desktop runs one: without a session
/// bus, with a bus that does not answer, or with no key ring service on it,
/// every operation fails at once, so the program never starts a bus or a key
/// ring daemon of its own (SessionBus). Every wait keeps the windows painting
/// in a local event loop and lasts at most timeout(): the bus is asked on a
/// thread of its own, and QtKeychain's job (asynchronous) is waited for; a job
/// still running then is left to finish on its own (it cannot be cancelled),
/// and until it has, further operations fail at once instead of queueing
/// behind it. Needs a QCoreApplication and runs on its thread. The reasons
/// given in `error` are plain words, never the key ring's own texts.
class KeychainCredentialStore : public CredentialStore
{
public:
    /// A live key ring answers within milliseconds; one that needs longer is
    /// waiting for something the program cannot see (a prompt, a hung bus).
    static constexpr int DefaultTimeoutMs = 5000;

    explicit KeychainCredentialStore(const QString &service = QStringLiteral("Sendora"));

    const QString &service() const { return m_service; }
    int timeout() const { return m_timeoutMs; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    Result read(const QString &key) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

    /// The names a key ring service that QtKeychain uses owns on the session
    /// bus (the Secret Service, KWallet).
    static const QStringList &serviceNames();

private:
    Result run(QKeychain::Job *job);
    bool reachable(Result &failure);

    QString m_service;
    int m_timeoutMs = DefaultTimeoutMs;
    /// A bus that did not answer once is not asked again in this run.
    bool m_busSilent = false;
    /// A job that outlived its wait and is still running.
    QPointer<QKeychain::Job> m_late;
};

/// Secrets held in memory, for tests and throw-away data roots. Made
/// unavailable, it fails every operation as a missing key ring does; `calls`
/// counts the operations asked, so a test sees when the store was touched.
class MemoryCredentialStore : public CredentialStore
{
public:
    Result read(const QString &key) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

    void setAvailable(bool available) { m_available = available; }
    bool available() const { return m_available; }
    /// What the store holds, for checks.
    const QHash<QString, QString> &secrets() const { return m_secrets; }
    /// Operations asked so far (reads, writes and removals, failed ones included).
    int calls() const { return m_calls; }

private:
    Result unavailable();

    bool m_available = true;
    int m_calls = 0;
    QHash<QString, QString> m_secrets;
};
