#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

/// An FTP client for one session at a time: log on to a server, upload files
/// in binary (image) or ASCII type over a passive or an active data
/// connection, optionally protected by TLS, and log off.
///
/// Every operation is started by a call that returns at once and ends with
/// finished(), emitted once for every operation started, never from inside
/// the starting call (a call made while an operation runs is ignored). The
/// transfer itself runs on a worker thread, which hands the trail, the errors
/// and the progress to the client's thread by queued signals. abort() ends
/// the operation at once, failing; an operation that fails has
/// errorMessage(), and the error event tells the same with a number (the
/// server's reply code when the server refused, otherwise the client's own
/// number).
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
/// than that peer is refused before anything is sent over it. No proxy is
/// used, whatever the environment names.
///
/// The client may be destroyed at any time, also from a slot of its own
/// signals: a worker still running then ends on its own.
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
    /// milliseconds: nothing moving for that long ends the operation.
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

    /// Connects and logs on; succeeds when the server accepted the user.
    void logon();
    /// logon(), and when it succeeds the upload of the local file follows on
    /// the worker at once, without a word from this thread in between:
    /// finished() follows for the logon, and again for the upload, which is
    /// under way (busy()) from the logon's finished() on. A local file that
    /// cannot be sent leaves the logon alone: upload() then fails as it would.
    void logonAndUpload();
    /// Uploads the local file to the remote name in the current transfer mode;
    /// succeeds when the server confirmed the whole file. Needs a session.
    void upload();
    /// Ends the session (QUIT) and closes the connection, which finish on a
    /// worker; succeeds at once. While an operation runs, it aborts it.
    void logoff();
    /// Ends the operation in progress at once (it fails, and its connection is
    /// dropped without a word to the server) and closes the session; the
    /// client is idle afterwards and needs a new logon. The failure (error
    /// event, "Disconnected." and finished(false)) follows, queued. Without an
    /// operation it closes the session, and no finished() follows.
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
    /// The operation started last has ended.
    void finished(bool ok);

private:
    struct Operation;
    struct Result;
    struct Session;
    enum class Kind
    {
        Logon,
        Upload
    };
    /// Why an upload cannot start, as its failure tells it.
    struct Refusal
    {
        int number = 0;
        QString message;
    };
    /// Sets up the session's connection and handle for a logon; false when
    /// the logon failed before anything was sent.
    bool prepareLogon();
    /// Opens the local file for an upload of the session; its refusal when it cannot start.
    std::optional<Refusal> prepareUpload(Session &session) const;
    void start(Kind kind);
    void armWatchdog();
    void watch();
    void settle();
    void endNow(int number, const QString &message);
    void ended(const Result &result);
    void fail(int number, const QString &message);
    void failSoon(int number, const QString &message, bool disconnected = false);
    bool releaseSession();
    void closeSession();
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

    std::shared_ptr<Session> m_session;
    std::shared_ptr<Operation> m_op;
    Kind m_kind = Kind::Logon;
    QTimer m_watchdog;
    bool m_busy = false;
    QString m_errorMessage;
};
