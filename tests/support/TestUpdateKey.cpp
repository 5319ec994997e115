/*
 * Drives the bash sign-update script through QProcess: keygen writes key.pem into this object's
 * temporary folder and prints the public key, and sign writes the archive into a throwaway folder
 * and reads back the .sig file the script leaves next to it.
 */
#include "TestUpdateKey.h"

#include <QFile>
#include <QProcess>

namespace {

const QString Script = QStringLiteral(SENDORA_TEST_SUPPORT_DIR "/../../scripts/sign-update");

/// The script's standard output, or nothing when it failed.
QByteArray run(const QStringList &arguments)
{
    QProcess script;
    script.start(QStringLiteral("bash"), QStringList{Script} + arguments);
    // A timeout, crash or nonzero exit all give empty output, which made() and sign() read as
    // failure.
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit ||
        script.exitCode() != 0)
        return {};
    return script.readAllStandardOutput();
}

} // namespace

TestUpdateKey::TestUpdateKey()
{
    // trimmed drops the trailing newline; the key stays empty when keygen failed.
    m_publicKey =
        QString::fromLatin1(run({QStringLiteral("keygen"), m_dir.filePath(QStringLiteral("key.pem"))}))
            .trimmed();
}

QByteArray TestUpdateKey::sign(const QByteArray &archive) const
{
    // A fresh folder per call, removed on return, after the signature has been read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("snsites.zip"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        return {};
    file.close();
    // A run counts as done only when it printed something; its output itself is not used.
    if (run({QStringLiteral("sign"), m_dir.filePath(QStringLiteral("key.pem")), path}).isEmpty())
        return {};
    QFile signature(path + QStringLiteral(".sig"));
    return signature.open(QIODevice::ReadOnly) ? signature.readAll() : QByteArray();
}
