#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// Ed25519 detached signatures, checked with OpenSSL's libcrypto: how the
/// program knows that an engine archive was made by the maker. The maker
/// signs the archive's bytes as they are (`openssl pkeyutl -sign -rawin`,
/// scripts/sign-update); the signature is the 64 raw bytes that gives.
namespace SignatureCheck {

constexpr int KeyBytes = 32;
constexpr int SignatureBytes = 64;

/// The public keys of `text`: one or more raw 32-byte Ed25519 public keys in
/// base64, separated by blanks. Empty, with the reason in `problem`, when
/// there is none or an entry is not such a key.
QList<QByteArray> publicKeys(const QString &text, QString *problem);

enum class Result
{
    /// One of the keys made this signature of these bytes.
    Valid,
    /// No key did (or the signature is not 64 bytes).
    Invalid,
    /// The file could not be read.
    CannotRead,
};

/// Checks `signature` over the bytes of the file at `path` against each key.
/// The file is mapped, not read into the program's memory.
Result verifyFile(const QString &path, const QByteArray &signature, const QList<QByteArray> &keys);
/// The same for bytes in memory.
bool verify(QByteArrayView data, const QByteArray &signature, const QList<QByteArray> &keys);

} // namespace SignatureCheck
