#pragma once

#include <QHash>
#include <QString>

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
        /// Why the operation failed, as the store tells it.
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

/// The desktop's secret service through QtKeychain, under one service name.
/// QtKeychain works asynchronously: each operation waits for its job in a local
/// event loop, so it needs a QCoreApplication and must run on its thread.
class KeychainCredentialStore : public CredentialStore
{
public:
    explicit KeychainCredentialStore(const QString &service = QStringLiteral("Sendora"));

    const QString &service() const { return m_service; }

    Result read(const QString &key) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

private:
    QString m_service;
};

/// Secrets held in memory, for tests and throw-away data roots. Made
/// unavailable, it fails every operation as a missing secret service does.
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

private:
    bool m_available = true;
    QHash<QString, QString> m_secrets;
};
