#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

/// An update key pair made when created, with the maker's script
/// (scripts/sign-update) in a temporary folder; no key is kept anywhere else.
class TestUpdateKey
{
public:
    TestUpdateKey();
    bool made() const { return !m_publicKey.isEmpty(); }
    /// The public key as UPDATEKEY takes it (32 raw bytes in base64).
    const QString &publicKey() const { return m_publicKey; }
    /// The detached signature of `archive`, as the script writes it; empty on failure.
    QByteArray sign(const QByteArray &archive) const;

private:
    QTemporaryDir m_dir;
    QString m_publicKey;
};
