#pragma once

#include "AnswerBuffer.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

/// An HTTP/1.1 client for one request at a time: a GET or a form POST to an
/// "http://" or "https://" address, directly or through an HTTP proxy (with
/// basic proxy authorization; secure addresses go through it by CONNECT).
///
/// A request runs on the thread's curl pump: startGet() and startPost()
/// return at once, and finished() tells its end, once per started request,
/// always from the event loop. cancel() ends it at once. The time-out limits
/// every wait (name lookup, connection, each read): a server that stops
/// answering fails after it, and so does one whose answer trickles in at less
/// than the minimal rate for that long.
///
/// Whatever a server sends, memory stays small: the answer's body is kept up
/// to a length (what a report shows; the rest is read and dropped, and
/// bodyCut() tells), and the request fails once the answer passes a hard
/// limit (at once when its Content-Length announces more). A download can
/// stream the body into a file instead, with a limit of its own.
///
/// What goes on the wire: the request line, "Host" (the origin host, with its
/// port when it is not the scheme's default), "Proxy-Authorization" when a
/// proxy user name is set, "Accept: */*" for a GET, "Connection: close", and for
/// a POST "Content-Type: application/x-www-form-urlencoded" and
/// "Content-Length"; "User-Agent" only when one is set; nothing else. Redirects are not followed.
///
/// The client may be destroyed by a slot of finished() or errorOccurred(),
/// not by one of a signal emitted while the transfer runs (sending(),
/// progress(), headerReceived()).
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    /// The address of the next request. Text beyond ASCII goes out in the
    /// program's 8-bit code page, byte for byte.
    void setUrl(const QString &url) { m_url = url; }
    const QString &url() const { return m_url; }
    /// The body of the next POST, sent as it is.
    void setPostData(const QByteArray &data) { m_postData = data; }
    /// The proxy as host, a colon and port; empty for none.
    void setProxy(const QString &hostAndPort) { m_proxy = hostAndPort; }
    const QString &proxy() const { return m_proxy; }
    /// Basic proxy authorization; sent only while a proxy and a user name are set.
    void setProxyCredentials(const QString &userName, const QString &password);
    const QString &proxyUserName() const { return m_proxyUserName; }
    /// The "User-Agent" line of the next requests; none is sent while empty
    /// (as created).
    void setUserAgent(const QString &agent) { m_userAgent = agent; }
    /// The longest wait, in whole seconds (90 as created) or in milliseconds.
    void setTimeOut(int seconds) { m_timeOut = std::chrono::seconds(seconds); }
    void setTimeOut(std::chrono::milliseconds limit) { m_timeOut = limit; }
    /// The longest wait in whole seconds, a part of one counted as one.
    int timeOut() const { return int((m_timeOut.count() + 999) / 1000); }

    /// How much of an answer's body memory keeps (the rest is read and
    /// dropped; bodyCut() tells), and the length past which the request fails.
    static constexpr qint64 DefaultKeptBytes = 1024 * 1024;
    static constexpr qint64 DefaultMaximumBytes = 16 * 1024 * 1024;
    void setBodyLimits(qint64 keptBytes, qint64 maximumBytes);
    qint64 keptBytes() const { return m_keptBytes; }
    qint64 maximumBytes() const { return m_maximumBytes; }
    /// The body of the next requests goes to `device` (open for writing)
    /// instead of memory, and the request fails once it passes `maximumBytes`;
    /// nullptr goes back to memory. The client does not own the device.
    void setBodyDevice(QIODevice *device, qint64 maximumBytes);

    // Test seams: the certificate authorities trusted for secure addresses
    // (the system's when empty), and host names led to other addresses
    // ("host:port:connect-host:connect-port", as curl takes them).
    void setCaFile(const QString &path) { m_caFile = path; }
    void setConnectTo(const QStringList &rules) { m_connectTo = rules; }

    /// `address` as a browser sends a typed one: without blanks and control
    /// characters at its ends, and with the characters that cannot stand in a
    /// request line (blanks, quotes, angle brackets, text beyond ASCII and the
    /// like) percent-encoded. Control characters inside stay (and make the
    /// address invalid).
    static QString encodedAddress(const QString &address);

    /// Loads the network layer once per process; every request does it too.
    static void ensureNetworkLayer();

    /// Starts the request, which reads the whole answer; finished(true) when
    /// an answer was read completely, whatever its status; errorOccurred and
    /// finished(false) with errorMessage() on an invalid address, a lookup,
    /// connection or read failure, the time-out or cancel. False (and no
    /// finished()) only while a request is in progress.
    bool startGet();
    bool startPost();
    /// The request startGet() or startPost() would send now, as text: the request line,
    /// the header lines and for a POST the body; the proxy password shows as
    /// "(hidden)". Empty for an address the client refuses (a dry run).
    QByteArray requestText(bool isPost) const;

    /// Ends the request in progress at once with "Operation has been
    /// canceled"; its errorOccurred and finished(false) follow from the event loop.
    void cancel();
    bool busy() const { return m_busy; }

    // The answer of the last request (after 100 Continue, the final one).
    int statusCode() const { return m_statusCode; }
    /// The reason phrase of the answer's status line ("Not Found").
    const QString &reasonPhrase() const { return m_reasonPhrase; }
    /// The answer's body as received (de-chunked), up to keptBytes(); empty
    /// when it went to a device.
    const QByteArray &body() const { return m_answer.bytes(); }
    /// The body was longer than keptBytes(): body() holds its start only.
    bool bodyCut() const { return m_answer.cut(); }
    /// The value of the answer's last header line of that name (any letter
    /// case), without surrounding blanks; empty when there is none.
    QByteArray header(const QByteArray &name) const;
    /// The body as text: in the character set the Content-Type line names,
    /// else in UTF-8 when it is valid UTF-8, else in the program's 8-bit code page.
    QString bodyText() const;
    /// The same rule for any body and Content-Type value.
    static QString decodeBody(const QByteArray &contentType, const QByteArray &body);
    const QString &errorMessage() const { return m_errorMessage; }

    static QString invalidUrlText() { return QStringLiteral("Invalid URL"); }
    static QString canceledText() { return QStringLiteral("Operation has been canceled"); }
    static QString unresolvedText() { return QStringLiteral("Error resolving remote host"); }
    /// The request failed because the answer passed `maximumBytes`.
    static QString tooLargeText(qint64 maximumBytes);
    /// A length in bytes as the messages word it ("16 MiB", "1500 bytes").
    static QString sizeText(qint64 bytes);

signals:
    /// A request is about to go out.
    void sending();
    /// Bytes sent and received so far, and the percentage of a body whose
    /// length the answer told (0 while unknown).
    void progress(int percent, qint64 bytes);
    /// One header line of the answer, as it arrives.
    void headerReceived(const QByteArray &name, const QByteArray &value);
    /// The request failed with this message; finished(false) follows.
    void errorOccurred(const QString &message);
    /// The request started ended: true when an answer was read completely.
    void finished(bool ok);

private:
    struct Transfer;
    bool startRequest(bool isPost);
    /// curl's result (a CURLcode) of the transfer.
    void transferEnded(int result);
    /// Ends the request from the event loop with `message` (empty: success).
    void endLater(const QString &message);
    void end(const QString &message);

    QString m_url;
    QByteArray m_postData;
    QString m_proxy;
    QString m_proxyUserName;
    QString m_proxyPassword;
    QString m_userAgent;
    std::chrono::milliseconds m_timeOut = std::chrono::seconds(90);
    QString m_caFile;
    QStringList m_connectTo;
    qint64 m_keptBytes = DefaultKeptBytes;
    qint64 m_maximumBytes = DefaultMaximumBytes;
    QIODevice *m_bodyDevice = nullptr;
    qint64 m_deviceMaximumBytes = 0;

    bool m_busy = false;
    bool m_cancelRequested = false;
    bool m_endQueued = false;
    quint64 m_request = 0;
    Transfer *m_transfer = nullptr;

    int m_statusCode = 0;
    QString m_reasonPhrase;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    AnswerBuffer m_answer{DefaultKeptBytes, DefaultMaximumBytes};
    QString m_errorMessage;
};
