/*
 * Starts the Python SMTP test server with command-line flags built from Options, then reads back
 * what it saved in the folder m_dir: message-N.eml files, their message-N.json envelopes and
 * commands.log. message polls until the numbered file appears, and envelope and parsed first wait
 * through message, so they never read a message that is not there yet. parsed hands the saved file
 * to mail_reader.py and returns its JSON output.
 */
#include "TestMailServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestMailServer::TestMailServer(const Options &options)
{
    QStringList arguments;
    // The certificate and key go with both StartTls and Tls, so either mode needs both files set.
    if (options.security != Security::Plain) {
        arguments << QStringLiteral("--security")
                  << (options.security == Security::Tls ? QStringLiteral("tls") : QStringLiteral("starttls"))
                  << QStringLiteral("--cert") << options.certificateFile << QStringLiteral("--key")
                  << options.keyFile;
    }
    // Passed as one "user:password" value, e.g. "ann" and "pw" give "ann:pw"; no login is asked
    // for when the user name is empty.
    if (!options.userName.isEmpty())
        arguments << QStringLiteral("--auth") << options.userName + QLatin1Char(':') + options.password;
    if (options.stall != Stall::None) {
        arguments << QStringLiteral("--stall")
                  << (options.stall == Stall::Greeting ? QStringLiteral("greeting") : QStringLiteral("data"));
    }
    // The script takes seconds, so 1500 ms becomes "1.5"; zero or a negative value leaves the flag
    // out.
    if (options.dataDelayMs > 0)
        arguments << QStringLiteral("--data-delay") << QString::number(options.dataDelayMs / 1000.0);
    startScript("smtp_test_server.py", arguments, QStringLiteral("the mail server"));
}

QByteArray TestMailServer::message(int n, int waitMs) const
{
    // The server renames a message into place once it is complete.
    const QString path = m_dir.filePath(QStringLiteral("message-%1.eml").arg(n));
    // Polls every 20 ms; on timeout the file is still missing, open fails and readFile gives an
    // empty array.
    const QDeadlineTimer deadline(waitMs);
    while (!QFile::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    return readFile(path);
}

int TestMailServer::messageCount() const
{
    // Counts only files matching the pattern, so a message not yet renamed into place is not
    // counted.
    return int(QDir(m_dir.path()).entryList({QStringLiteral("message-*.eml")}, QDir::Files).size());
}

QJsonObject TestMailServer::envelope(int n) const
{
    // Waits up to the default 5 s for the message, which also rules out reading an envelope for a
    // number never accepted.
    if (message(n).isEmpty())
        return {};
    return QJsonDocument::fromJson(readFile(m_dir.filePath(QStringLiteral("message-%1.json").arg(n))))
        .object();
}

QJsonObject TestMailServer::parsed(int n) const
{
    if (message(n).isEmpty())
        return {};
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SENDORA_TEST_SUPPORT_DIR "/mail_reader.py"),
                  m_dir.filePath(QStringLiteral("message-%1.eml").arg(n))});
    // A 30 s timeout or a nonzero exit gives an empty object, as does output that is not a JSON
    // object.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

QString TestMailServer::commands() const
{
    return QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("commands.log"))));
}
