#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class MailMessage;

/// An SMTP client for one message at a time: connects to the mail server,
/// greets it (EHLO, HELO when that is refused), secures the connection as
/// set, logs in when a user name is set, and hands over the message from its
/// sender to its one recipient.
///
/// A sending runs on a thread of its own (curl waits for the server's reply
/// to the end of the message blocking): startSend() returns at once, the
/// events come in order through the event loop, and finished() tells the end,
/// once per started sending; the QUIT that closes the connection after a
/// message goes out as the client hears the end, without waiting for the
/// answer. cancel() ends it at once. The time-out limits every wait: a
/// server that stops answering fails after it, and so does one that takes the
/// message at less than the minimal rate.
///
/// How a sending ends (finished() follows each):
/// - sent: the server took the message (`sent`), true;
/// - a refused recipient: `addressRejected`, false;
/// - a network or TLS failure, a refused login, the time-out or cancel:
///   `errorOccurred` with the message (after `canceled` for cancel), false;
/// - any other refusal by the server (the sender, the message): no event,
///   false, refused() set and the server's reply in errorMessage().
///
/// Certificates are verified. A password is never sent over a connection that
/// is not encrypted unless the security is None: with a user name, "STARTTLS
/// if offered" insists on STARTTLS. The client may be destroyed by a slot of
/// finished(), not by one of a signal emitted while the message goes out.
class SmtpClient : public QObject
{
    Q_OBJECT

public:
    enum class Security
    {
        None = 0,
        StartTlsIfOffered = 1,
        StartTlsRequired = 2,
        /// TLS from the first byte, usually on port 465.
        Tls = 3
    };
    static constexpr int DefaultPort = 25;
    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 65535;
    static constexpr Security DefaultSecurity = Security::StartTlsIfOffered;
    /// A stored number outside the four gives the default.
    static Security securityFromNumber(int number);

    explicit SmtpClient(QObject *parent = nullptr);
    ~SmtpClient() override;

    void setHost(const QString &host) { m_host = host; }
    const QString &host() const { return m_host; }
    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    void setSecurity(Security security) { m_security = security; }
    Security security() const { return m_security; }
    /// No login while the user name is empty.
    void setCredentials(const QString &userName, const QString &password);
    const QString &userName() const { return m_userName; }
    /// The longest wait, in whole seconds (60 as created) or in milliseconds
    /// (a reply and the minimal rate are waited for in whole seconds, a part
    /// of one counted as one).
    void setTimeOut(int seconds) { m_timeOut = std::chrono::seconds(seconds); }
    void setTimeOut(std::chrono::milliseconds limit) { m_timeOut = limit; }
    /// The longest wait in whole seconds, a part of one counted as one.
    int timeOut() const { return int((m_timeOut.count() + 999) / 1000); }
    /// The certificate authorities trusted: when empty, those of the file the
    /// environment variable SSL_CERT_FILE names, else the system's.
    void setCaFile(const QString &path) { m_caFile = path; }

    /// Starts sending the message from its sender address to its recipient.
    /// False (and no finished()) only while a sending is in progress.
    bool startSend(const MailMessage &message);
    /// Ends the sending in progress at once with "Operation has been
    /// canceled"; its events and finished(false) follow from the event loop.
    void cancel();
    bool busy() const { return m_busy; }

    /// Why the last sending failed: a message of the connection, or the
    /// server's reply to what it refused.
    const QString &errorMessage() const { return m_errorMessage; }
    /// The last sending was refused by the server (see above).
    bool refused() const { return m_refused; }

    static QString canceledText() { return QStringLiteral("Operation has been canceled"); }

signals:
    /// The connection to the server is being opened.
    void opening();
    /// The server greeted; the sender and recipient go out next.
    void preparing();
    /// The message itself is going out.
    void sending();
    /// The part of the message handed over so far, 0 to 100.
    void progress(int percent);
    /// The server took the message.
    void sent();
    /// The connection is being closed (QUIT).
    void closing();
    /// The connection is gone.
    void closed();
    /// cancel() ended the sending; errorOccurred follows.
    void canceled();
    void errorOccurred(const QString &message);
    /// The server refused the recipient.
    void addressRejected(const QString &address);
    /// The sending started ended: true when the server took the message.
    void finished(bool ok);

private:
    struct Link;
    struct Ending;
    struct Transfer;
    /// A sending that could not start: its end from the event loop.
    void failLater(const QString &message);
    /// Ends the sending going on from the event loop, unless another has begun by then.
    void endLater(const Ending &ending);
    void end(const Ending &ending);

    QString m_host;
    int m_port = DefaultPort;
    Security m_security = DefaultSecurity;
    QString m_userName;
    QString m_password;
    std::chrono::milliseconds m_timeOut = std::chrono::seconds(60);
    QString m_caFile;

    bool m_busy = false;
    bool m_cancelRequested = false;
    bool m_endQueued = false;
    quint64 m_sending = 0;
    std::shared_ptr<Link> m_link;
    QString m_errorMessage;
    bool m_refused = false;
};
