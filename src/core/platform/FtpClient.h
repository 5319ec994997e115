#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>

/// An FTP client for one session at a time: log on to a server, upload files
/// in binary (image) or ASCII type over a passive or an active data
/// connection, optionally protected by TLS, and log off.
///
/// Every operation blocks its caller but not the user interface: while it
/// waits, the client lets the application process pending events, so a slot
/// may call abort() (the Skip and Cancel buttons) and the operation ends
/// within a few hundredths of a second, failing. An operation returns false
/// with errorMessage() when it fails; the error event tells the same with a
/// number (the server's reply code when the server refused, otherwise the
/// client's own number).
///
/// The protocol trail goes out as it happens: the commands sent (a "PASS"
/// command with its argument masked), the server's replies and the client's
/// own notes. The login password appears in no trail line and no error text.
///
/// The time-out bounds every wait: the connection, the server's greeting and
/// each reply, the server's connection back in active mode, and the data,
/// which must keep moving at the minimal rate (a data connection the server
/// stops reading fails after it). A remote name with a ".." segment is refused
/// before anything is sent: the file lands only where the name says.
///
/// Data connections go only to and from the server: in passive mode the
/// client connects to the control connection's peer, whatever address the
/// server's reply names; in active mode a connection from any other address
/// than that peer is refused before anything is sent over it.
///
/// The client must not be destroyed by a slot that runs during its own operation.
class FtpClient : public QObject
{
    Q_OBJECT

public:
    enum class Direction
    {
        Client,
        Server,
        Info
    };
    enum class TransferMode
    {
        Binary,
        Ascii
    };

    explicit FtpClient(QObject *parent = nullptr);
    ~FtpClient() override;

    /// The server as a host name or address, optionally followed by ":" and a
    /// port ("ftp.example.com", "ftp.example.com:2121", "[::1]:2121"); port 21
    /// when none is given.
    void setHost(const QString &host) { m_host = host; }
    const QString &host() const { return m_host; }
    void setUser(const QString &user) { m_user = user; }
    void setPassword(const QString &password) { m_password = password; }
    /// Passive data connections (the client connects to the server) or active
    /// ones (the server connects back); active as created.
    void setPassive(bool passive) { m_passive = passive; }
    bool passive() const { return m_passive; }
    /// Asks the server for TLS (AUTH TLS) before the logon; a server that does
    /// not offer it is used in the clear, with an "INFO" trail line saying so.
    void setTls(bool tls) { m_tls = tls; }
    bool tls() const { return m_tls; }
    /// The longest wait, in whole seconds (60 as created; 0 for none) or in
    /// milliseconds (a reply and the minimal rate are waited for in whole
    /// seconds, a part of one counted as one).
    void setTimeOut(int seconds) { m_timeOut = std::chrono::seconds(seconds); }
    void setTimeOut(std::chrono::milliseconds limit) { m_timeOut = limit; }
    /// The longest wait in whole seconds, a part of one counted as one.
    int timeOut() const { return int((m_timeOut.count() + 999) / 1000); }

    /// The file to upload and its name on the server: relative to the logon
    /// directory, or from the root when it begins with "/". No directory is created.
    void setLocalFile(const QString &path) { m_localFile = path; }
    void setRemoteFile(const QString &name) { m_remoteFile = name; }
    const QString &remoteFile() const { return m_remoteFile; }
    /// Binary as created. An ASCII upload sends the file's lines ending in CR
    /// LF whether they end in CR LF or LF locally.
    void setTransferMode(TransferMode mode) { m_mode = mode; }

    // Test seams: the certificate authorities trusted for TLS (the system's
    // when empty), and host names led to other addresses
    // ("host:port:connect-host:connect-port", as curl takes them).
    void setCaFile(const QString &path) { m_caFile = path; }
    void setConnectTo(const QStringList &rules) { m_connectTo = rules; }

    /// Connects and logs on; true when the server accepted the user.
    bool logon();
    /// Uploads the local file to the remote name in the current transfer mode;
    /// true when the server confirmed the whole file. Needs a session.
    bool upload();
    /// Ends the session (QUIT) and closes the connection; does nothing without one.
    void logoff();
    /// Ends the operation in progress at once (it fails, and its connection is
    /// dropped without a word to the server) and closes the session; the
    /// client is idle afterwards and needs a new logon.
    void abort();

    bool busy() const { return m_busy; }
    bool loggedOn() const { return m_session != nullptr; }
    const QString &errorMessage() const { return m_errorMessage; }

    static QString abortedText() { return QStringLiteral("Operation aborted."); }
    static QString notLoggedOnText() { return QStringLiteral("Not logged on."); }
    static QString disconnectedText() { return QStringLiteral("Disconnected."); }
    /// The refusal of a remote name that climbs out of its folder.
    static QString parentSegmentText(const QString &remote);
    /// True when `remote` has a ".." segment (between "/" or "\\").
    static bool hasParentSegment(const QString &remote);

    /// The error number of an aborted operation. Other failures that are not
    /// the server's refusal carry curl's code (below 100); an upload without a
    /// session carries 421, as a server says it has closed the session.
    static constexpr int AbortedNumber = 301;

signals:
    /// One line of the protocol trail, without its line end.
    void trail(FtpClient::Direction direction, const QString &message);
    /// An operation failed: the server's reply code or the client's own
    /// number, and the description.
    void errorOccurred(int number, const QString &description);
    /// The data of an upload starts to flow.
    void transferStarted();
    /// The bytes of the current upload sent so far.
    void transferProgress(qint64 bytes);
    /// The data of an upload has all been sent.
    void transferEnded();

private:
    struct Session;
    bool perform(bool isUpload);
    bool fail(int number, const QString &message);
    void closeSession();
    void emitTrail(Direction direction, const QByteArray &text);
    QString masked(QString text) const;

    QString m_host;
    QString m_user;
    QString m_password;
    bool m_passive = false;
    bool m_tls = false;
    std::chrono::milliseconds m_timeOut = std::chrono::seconds(60);
    QString m_localFile;
    QString m_remoteFile;
    TransferMode m_mode = TransferMode::Binary;
    QString m_caFile;
    QStringList m_connectTo;

    Session *m_session = nullptr;
    bool m_busy = false;
    bool m_abortRequested = false;
    QString m_errorMessage;
};
