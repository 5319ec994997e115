#include "LoopbackServers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// This limit, in milliseconds, applies to waiting for a script's port line and for tinyproxy to
// accept connections.
const int StartMs = 10000;

sockaddr_in loopback(quint16 port)
{
    // The address is zeroed first. Port and address are in network byte order.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Probes whether something listens on the port. The socket is closed at once, whatever the
// outcome.
bool accepts(quint16 port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    const sockaddr_in address = loopback(port);
    const bool connected = ::connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

} // namespace

// Binding to port 0 makes the kernel choose a free port, which getsockname reads back before the
// socket is closed. Returns 0 when socket, bind or getsockname fails.
quint16 unusedLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

LoopbackServer::~LoopbackServer()
{
    // The kill and a wait of up to 5 s keep the server from outliving the object.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void LoopbackServer::startScript(const char *script, const QStringList &arguments, const QString &what)
{
    // Separate channels keep the script's errors out of the standard output where its port line is
    // read.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The script's first argument is this object's temporary folder; the server-specific arguments
    // follow it.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(SENDORA_TEST_SUPPORT_DIR "/") + QString::fromLatin1(script),
                                m_dir.path()} +
                        arguments);
    const QDeadlineTimer deadline(StartMs);
    QByteArray printed;
    // Reads in 100 ms steps until a newline arrives, the deadline passes or the script exits.
    while (!printed.contains('\n') && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        printed += m_process.readAllStandardOutput();
    }
    // For "PORT 8021\n", mid(5) gives "8021\n", which trims to 8021. Any other first output sets
    // no port.
    if (printed.startsWith("PORT "))
        m_port = quint16(printed.mid(5).trimmed().toUInt());
    // The problem text holds both what the script printed and its standard error.
    if (!m_port)
        m_problem = what + QStringLiteral(" did not start: ") +
                    QString::fromLocal8Bit(printed + m_process.readAllStandardError());
}

RecordingHttpServer::RecordingHttpServer(const QString &certificateFile, const QString &keyFile)
{
    QStringList arguments;
    // The key file is passed only together with a certificate.
    if (!certificateFile.isEmpty())
        arguments << QStringLiteral("--tls") << certificateFile << keyFile;
    startScript("http_test_server.py", arguments, QStringLiteral("the test server"));
}

QString RecordingHttpServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}

QByteArray RecordingHttpServer::request(int n) const
{
    // The server keeps a request before it answers; a client that gave up
    // early may still be a moment ahead of it.
    QFile file(m_dir.filePath(QStringLiteral("request-%1.bin").arg(n)));
    // Waits up to 5 s, in 20 ms steps, for the file. If it never appears, the result is empty.
    const QDeadlineTimer deadline(5000);
    while (!file.exists() && !deadline.hasExpired())
        QThread::msleep(20);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int RecordingHttpServer::requestCount() const
{
    // Counts the request files the server has written so far.
    return int(QDir(m_dir.path()).entryList({QStringLiteral("request-*.bin")}, QDir::Files).size());
}

void RecordingHttpServer::serveFile(const QString &name, const QByteArray &bytes) const
{
    // The "files" folder is created when first needed. A file that cannot be opened is silently
    // not written.
    QDir(m_dir.path()).mkpath(QStringLiteral("files"));
    QFile file(m_dir.path() + QStringLiteral("/files/") + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

FtpTestServer::FtpTestServer(const Options &options)
{
    // The script serves the folder "root" of its working folder.
    QStringList arguments{QStringLiteral("--user"), options.user, QStringLiteral("--password"),
                          options.password, QStringLiteral("--data")};
    // Any Data value other than Drop or Stall is passed as "normal".
    arguments << (options.data == Data::Drop    ? QStringLiteral("drop")
                  : options.data == Data::Stall ? QStringLiteral("stall")
                                                : QStringLiteral("normal"));
    if (!options.certificateFile.isEmpty())
        arguments << QStringLiteral("--tls") << options.certificateFile << options.keyFile;
    if (options.logCommands)
        arguments << QStringLiteral("--log");
    if (options.silent)
        arguments << QStringLiteral("--silent");
    if (!options.activeFrom.isEmpty())
        arguments << QStringLiteral("--active-from") << options.activeFrom;
    // The delay is passed only when it is positive, and the host count only when it is above 1.
    if (options.finalReplyDelayMs > 0)
        arguments << QStringLiteral("--final-delay") << QString::number(options.finalReplyDelayMs);
    startScript("ftp_test_server.py", arguments, QStringLiteral("the FTP server"));
}

QStringList FtpTestServer::commands() const
{
    // Empty lines are dropped. With no log file, for example when logCommands is off, the list is
    // empty.
    QFile file(m_dir.filePath(QStringLiteral("commands.log")));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
               : QStringList();
}

HealthTestServer::HealthTestServer(const Options &options)
{
    QStringList arguments;
    if (!options.certificateFile.isEmpty())
        arguments << QStringLiteral("--tls") << options.certificateFile << options.keyFile;
    if (options.delayMs > 0)
        arguments << QStringLiteral("--delay") << QString::number(options.delayMs);
    if (options.silent)
        arguments << QStringLiteral("--silent");
    if (options.hosts > 1)
        arguments << QStringLiteral("--hosts") << QString::number(options.hosts);
    startScript("health_test_server.py", arguments, QStringLiteral("the health test server"));
}

QString HealthTestServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + path;
}

QStringList HealthTestServer::requests() const
{
    QFile file(m_dir.filePath(QStringLiteral("requests.log")));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
               : QStringList();
}

namespace {

// True only if openssl ended within 30 s, exited normally and returned 0.
bool runOpenssl(const QStringList &arguments)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority()
{
    // Makes a self-signed CA with an unencrypted P-256 key in ca.key, valid for 30 days. A failure
    // is kept in m_made.
    m_made = runOpenssl(
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
         QStringLiteral("/CN=Sendora Test CA"), QStringLiteral("-keyout"),
         m_dir.filePath(QStringLiteral("ca.key")), QStringLiteral("-out"), certificateFile()});
}

TestCertificateAuthority::Issued TestCertificateAuthority::issue(const QString &hostName, int days)
{
    // The pre-increment gives each issued certificate its own stem: issued-1, then issued-2.
    const QString stem = m_dir.filePath(QStringLiteral("issued-%1").arg(++m_issued));
    const Issued issued{stem + QStringLiteral(".pem"), stem + QStringLiteral(".key")};
    QFile extensions(stem + QStringLiteral(".ext"));
    // The extension file carries the subjectAltName for the host. If it cannot be written, an
    // empty Issued is returned.
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=DNS:" + hostName.toUtf8() + '\n') < 0)
        return {};
    extensions.close();
    // The first call makes the key and a signing request, and the second has the CA sign it.
    // Short-circuiting skips both when the CA was never made. -CAcreateserial creates the serial
    // file on the first signing.
    const bool ok =
        m_made &&
        runOpenssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                    QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=") + hostName,
                    QStringLiteral("-keyout"), issued.keyFile, QStringLiteral("-out"),
                    stem + QStringLiteral(".csr")}) &&
        runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    stem + QStringLiteral(".csr"), QStringLiteral("-CA"), certificateFile(),
                    QStringLiteral("-CAkey"), m_dir.filePath(QStringLiteral("ca.key")),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QString::number(days),
                    QStringLiteral("-extfile"), stem + QStringLiteral(".ext"), QStringLiteral("-out"),
                    issued.certificateFile});
    return ok ? issued : Issued{};
}

QString FtpTestServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QByteArray FtpTestServer::stored(const QString &path) const
{
    // The path is relative to the served root; a missing file gives empty bytes.
    QFile file(root() + QLatin1Char('/') + path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList FtpTestServer::files() const
{
    QStringList found;
    // Hidden files are included. Paths are relative to the root and sorted, for example
    // "users/ann/incoming/tool.zip".
    QDirIterator it(root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root()).relativeFilePath(it.next()));
    found.sort();
    return found;
}

TinyProxy::TinyProxy(const QString &userName, const QString &password)
{
    // tinyproxy is told its port through the config, so a free port is chosen before it starts.
    const quint16 port = unusedLoopbackPort();
    QByteArray config = "Port " + QByteArray::number(port) +
                        "\nListen 127.0.0.1\nTimeout 60\nAllow 127.0.0.1\nLogLevel Critical\n"
                        "DisableViaHeader Yes\n";
    if (!userName.isEmpty())
        config += "BasicAuth " + userName.toUtf8() + ' ' + password.toUtf8() + '\n';
    const QString configFile = m_dir.filePath(QStringLiteral("tinyproxy.conf"));
    QFile file(configFile);
    // A short write counts as failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        m_problem = QStringLiteral("cannot write ") + configFile;
        return;
    }
    file.close();
    // -d keeps tinyproxy in the foreground, so QProcess keeps hold of it.
    m_process.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), configFile});
    const QDeadlineTimer deadline(StartMs);
    // Tries to connect every 20 ms until the port accepts, the process exits or 10 s pass.
    while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        if (accepts(port)) {
            m_port = port;
            return;
        }
        QThread::msleep(20);
    }
    m_problem = QStringLiteral("tinyproxy did not start: ") + QString::fromLocal8Bit(m_process.readAll());
}

TestCertificate::TestCertificate(const QString &hostName)
{
    // Makes one self-signed certificate with the host as both CN and subjectAltName, valid for 2
    // days.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=") + hostName, QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:") + hostName, QStringLiteral("-keyout"), keyFile(),
                   QStringLiteral("-out"), certificateFile()});
    // Success also requires that the certificate file exists.
    m_made = openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit &&
             openssl.exitCode() == 0 && QFile::exists(certificateFile());
}
