#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

/// Servers on 127.0.0.1 for the transport tests. Each starts in its
/// constructor on a free port and is stopped by its process id when it goes;
/// started() is false (with the reason in problem()) when it could not start.
class LoopbackServer
{
public:
    virtual ~LoopbackServer();
    bool started() const { return m_port != 0; }
    const QString &problem() const { return m_problem; }
    quint16 port() const { return m_port; }

protected:
    LoopbackServer() = default;
    /// Starts a Python server script of tests/support with its working folder
    /// and `arguments`; it prints "PORT n" once it listens. `what` names it in problem().
    void startScript(const char *script, const QStringList &arguments, const QString &what);
    QProcess m_process;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QString m_problem;
};

/// http_test_server.py: keeps every request byte for byte and answers by the
/// target's path (see the script for the paths). With a certificate and key it
/// speaks TLS.
class RecordingHttpServer : public LoopbackServer
{
public:
    explicit RecordingHttpServer(const QString &certificateFile = {}, const QString &keyFile = {});

    /// "http://127.0.0.1:PORT" + path.
    QString url(const QString &path) const;
    /// The bytes of the n-th request received (counting from 1); empty when
    /// it did not come within a few seconds.
    QByteArray request(int n = 1) const;
    /// The number of requests received so far.
    int requestCount() const;
    /// Serves `bytes` at the path "/files/" + name (and "/files-cut/" + name:
    /// the first half, then the connection closes).
    void serveFile(const QString &name, const QByteArray &bytes) const;
};

/// ftp_test_server.py (pyftpdlib): one user whose logon directory is
/// /users/USER, with /users/USER/incoming and /pub/incoming made; files are
/// stored as the data connection carries them, ASCII uploads too. A refused
/// logon is answered at once. With a certificate and key it offers TLS.
class FtpTestServer : public LoopbackServer
{
public:
    /// What the data connection of an upload does after its first 64 KiB.
    enum class Data
    {
        Normal,
        Drop,  // reset, and "426" on the control connection
        Stall, // the server stops reading
    };
    struct Options
    {
        QString user = QStringLiteral("ann");
        QString password = QStringLiteral("s3cret-word");
        Data data = Data::Normal;
        QString certificateFile;
        QString keyFile;
        /// Note every command's verb (commands()).
        bool logCommands = false;
        /// Accepts connections and never greets.
        bool silent = false;
        /// Active data connections come from this address (127.0.0.2, say),
        /// not from the control connection's.
        QString activeFrom;
        /// The reply that confirms an upload ("226") comes this late.
        int finalReplyDelayMs = 0;
    };
    FtpTestServer() : FtpTestServer(Options()) {}
    explicit FtpTestServer(const Options &options);

    /// "127.0.0.1:PORT", as an engine's FTP_SERVER names it.
    QString address() const;
    /// The server's root directory (the logon directory is users/USER in it).
    QString root() const { return m_dir.filePath(QStringLiteral("root")); }
    /// The bytes of a stored file, by its path from the root; empty when missing.
    QByteArray stored(const QString &path) const;
    /// Every file under the root, by its path from the root, sorted.
    QStringList files() const;
    /// The verbs of the commands received so far ("USER", "PASS", ...), with logCommands.
    QStringList commands() const;
};

/// health_test_server.py: answers by the path (see the script) and notes
/// every request's method, path and body size. With a certificate and key it
/// speaks TLS; with a delay it waits before every answer; a silent one
/// accepts connections and never says a word.
class HealthTestServer : public LoopbackServer
{
public:
    struct Options
    {
        QString certificateFile;
        QString keyFile;
        int delayMs = 0;
        bool silent = false;
        /// Listen on 127.0.0.1 to 127.0.0.N, on the one port.
        int hosts = 1;
    };
    HealthTestServer() : HealthTestServer(Options()) {}
    explicit HealthTestServer(const Options &options);

    /// "http://127.0.0.1:PORT" + path.
    QString url(const QString &path) const;
    /// "127.0.0.1:PORT", as an engine's FTP_SERVER names a server.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    /// The requests received, one "METHOD PATH BODYBYTES" line each.
    QStringList requests() const;
};

/// A certificate authority made with openssl when created, and the
/// certificates it issues for a host name, valid for some days (a negative
/// number gives a certificate that expired that many days ago).
class TestCertificateAuthority
{
public:
    TestCertificateAuthority();
    bool made() const { return m_made; }
    /// The authority's certificate, to trust.
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }

    struct Issued
    {
        QString certificateFile;
        QString keyFile;
    };
    /// A certificate for `hostName` signed by this authority; empty files when openssl failed.
    Issued issue(const QString &hostName, int days);

private:
    QTemporaryDir m_dir;
    bool m_made = false;
    int m_issued = 0;
};

/// tinyproxy on a free port, optionally demanding basic authorization.
class TinyProxy : public LoopbackServer
{
public:
    explicit TinyProxy(const QString &userName = {}, const QString &password = {});
};

/// A self-signed certificate with a key for one host name (its subject
/// alternative name), made with openssl when created; no key is kept anywhere else.
class TestCertificate
{
public:
    explicit TestCertificate(const QString &hostName);
    bool made() const { return m_made; }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key.pem")); }

private:
    QTemporaryDir m_dir;
    bool m_made = false;
};

/// A loopback port on which nothing listens (it was free a moment ago).
quint16 unusedLoopbackPort();
