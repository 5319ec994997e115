/*
 * Checks Ed25519 detached signatures with libcrypto against one or more public keys. publicKeys
 * reads the keys from base64 text separated by blanks. verify tries each key in turn through
 * verifyWith, and verifyFile does the same over the bytes of a file mapped into memory.
 */
#include "SignatureCheck.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>

#include <openssl/evp.h>

namespace {

// These let std::unique_ptr free the libcrypto key and context on every return path.
struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// Ed25519 is checked in a single step: DigestVerifyInit gets no digest, and DigestVerify covers
// the whole message at once. Only a result of 1 counts as valid; 0 and negative errors both give
// false.
bool verifyWith(QByteArrayView data, const QByteArray &signature, const QByteArray &key)
{
    const std::unique_ptr<EVP_PKEY, KeyDeleter> publicKey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
        size_t(key.size())));
    const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!publicKey || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return false;
    // An empty view may have no address; libcrypto wants one all the same.
    static const unsigned char none = 0;
    const auto *bytes = data.isEmpty() ? &none : reinterpret_cast<const unsigned char *>(data.data());
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), bytes, size_t(data.size())) == 1;
}

} // namespace

namespace SignatureCheck {

QList<QByteArray> publicKeys(const QString &text, QString *problem)
{
    QList<QByteArray> keys;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Entries are separated by any run of whitespace. AbortOnBase64DecodingErrors rejects any
    // character that is not base64, instead of skipping it.
    for (const QString &entry : text.split(blanks, Qt::SkipEmptyParts)) {
        const auto decoded =
            QByteArray::fromBase64Encoding(entry.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() != KeyBytes) {
            if (problem)
                *problem =
                    QStringLiteral("\"%1\" is not an Ed25519 public key (32 bytes in base64)").arg(entry);
            // A single bad entry makes the result empty, so no key from a partly wrong list is
            // ever used.
            return {};
        }
        keys.append(decoded.decoded);
    }
    if (keys.isEmpty() && problem)
        *problem = QStringLiteral("no update key is set");
    return keys;
}

bool verify(QByteArrayView data, const QByteArray &signature, const QList<QByteArray> &keys)
{
    // A signature of the wrong length is rejected before any key is built.
    if (signature.size() != SignatureBytes)
        return false;
    for (const QByteArray &key : keys) {
        if (verifyWith(data, signature, key))
            return true;
    }
    return false;
}

Result verifyFile(const QString &path, const QByteArray &signature, const QList<QByteArray> &keys)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::CannotRead;
    const qint64 size = file.size();
    // An empty file is not mapped; it is checked as an empty view. A failed mapping of a non-empty
    // file counts as CannotRead.
    const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        return Result::CannotRead;
    // The mapping lasts as long as `file` is open, which covers the call to verify.
    const QByteArrayView data(reinterpret_cast<const char *>(mapped), mapped ? size : 0);
    return verify(data, signature, keys) ? Result::Valid : Result::Invalid;
}

} // namespace SignatureCheck
