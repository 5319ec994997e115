#include "FtpClient.h"

#include "CurlRequest_p.h"
#include "VisibleText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <curl/curl.h>

#include <memory>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

const QString Masked = QStringLiteral("********");
constexpr int DefaultPort = 21;
constexpr long UploadBufferSize = 256 * 1024;
/// While curl itself waits (for the server's word after an upload, say), its
/// progress callback still comes about once a second; the window is let
/// through from there when the loop has not run for this long.
constexpr qint64 StarvedMs = 100;

/// The server part of an address: the host as a URL names it and the port;
/// nothing for text that is no host name or address.
std::optional<QByteArray> serverPart(const QString &text)
{
    const QByteArray server = text.trimmed().toUtf8();
    QByteArray host = server;
    int port = DefaultPort;
    const auto setPort = [&port](const QByteArray &digits) {
        bool ok = false;
        port = digits.toInt(&ok);
        return ok && port > 0 && port < 65536;
    };
    if (server.startsWith('[')) {
        const qsizetype close = server.indexOf(']');
        if (close < 0)
            return std::nullopt;
        host = server.first(close + 1);
        const QByteArray rest = server.mid(close + 1);
        if (!rest.isEmpty() && (!rest.startsWith(':') || !setPort(rest.mid(1))))
            return std::nullopt;
    } else if (server.count(':') > 1) {
        host = '[' + server + ']'; // an IPv6 address without a port
    } else if (const qsizetype colon = server.indexOf(':'); colon >= 0) {
        host = server.first(colon);
        if (!setPort(server.mid(colon + 1)))
            return std::nullopt;
    }
    if (host.isEmpty() || host == "[]")
        return std::nullopt;
    for (const char c : std::as_const(host)) {
        if (uchar(c) <= 0x20 || uchar(c) == 0x7F || QByteArrayView("/?#@\\%").contains(c))
            return std::nullopt;
    }
    return host + ':' + QByteArray::number(port);
}

/// Text that would end a command line early and add one of its own making.
bool hasLineBreak(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

/// The remote name as the path of an address: every byte but the unreserved
/// ones and "/" percent-encoded, so that curl sends the name exactly.
QByteArray urlPath(const QString &remote)
{
    return remote.toUtf8().toPercentEncoding("/");
}

/// curl's notes about its own bookkeeping, and one that curl 7.88 writes in
/// active mode although nothing failed; they tell the user nothing.
bool isNoise(const QByteArray &line)
{
    for (const char *prefix :
         {"Found bundle for host", "ftp_perform ends with SECONDARY", "Remembering we are in dir",
          "Request has same path as previous transfer", "sa_addr inet_ntop() failed"}) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

/// The lines of a piece of the trail, without their line ends.
QList<QByteArray> trailLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    for (QByteArray line : text.split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

/// The address text of a socket's peer ("127.0.0.1", "::1"); an IPv4 address
/// mapped into IPv6 reads as the IPv4 one, as curl names it.
QByteArray peerAddress(curl_socket_t socket)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (getpeername(socket, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr))
            inet_ntop(AF_INET, &v6->sin6_addr.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    }
    return QByteArray(text);
}

} // namespace

/// The curl handles of one session (from logon to logoff) and the state of
/// the operation in progress. The connection lives in the multi handle's
/// cache between operations, so an upload goes over the logon's connection.
struct FtpClient::Session : CurlRequest
{
    FtpClient *client = nullptr;
    QByteArray server; // host:port

    // The operation in progress.
    QFile file;
    QByteArray text; // the lines of an ASCII upload
    qsizetype textSent = 0;
    bool started = false;
    bool finished = false;
    qint64 bytesSent = 0;
    qint64 bytesRead = 0;
    qint64 size = 0;
    QByteArray lastReply;
    QElapsedTimer sinceEvents;
    // sinceActivity is restarted by every reply and every byte sent; it tells
    // a server that went silent from one that took the data too slowly.

    // The TLS request's answer, for the note that the session goes on in the clear.
    bool tlsStarted = false;
    bool tlsNoted = false;

    /// The address an active data connection came from when it was not the
    /// server's: the connection was refused before any data went over it.
    QByteArray foreignPeer;
    QByteArray serverPeer;

    /// curl hands over the data connection it accepted in active mode before
    /// it sends anything on it: one from another address than the control
    /// connection's peer is refused. Whoever reaches the listening port
    /// first would otherwise receive the file.
    static int onSocket(void *self, curl_socket_t socket, curlsocktype purpose)
    {
        if (purpose != CURLSOCKTYPE_ACCEPT)
            return CURL_SOCKOPT_OK;
        auto *s = static_cast<Session *>(self);
        char *primary = nullptr;
        curl_easy_getinfo(s->easy(), CURLINFO_PRIMARY_IP, &primary);
        QByteArray server(primary ? primary : "");
        if (server.startsWith("::ffff:") && server.contains('.'))
            server.remove(0, 7);
        const QByteArray peer = peerAddress(socket);
        if (!server.isEmpty() && peer == server)
            return CURL_SOCKOPT_OK;
        s->foreignPeer = peer.isEmpty() ? QByteArray("an unknown address") : peer;
        s->serverPeer = server;
        return CURL_SOCKOPT_ERROR;
    }

    // The handle leaves the multi handle before the file it reads from goes.
    ~Session() override { stop(); }

    void beforeEvents() override { sinceEvents.restart(); }

    void conversation(curl_infotype type, const QByteArray &text) override
    {
        FtpClient &c = *client;
        switch (type) {
        case CURLINFO_HEADER_OUT:
            for (const QByteArray &line : trailLines(text)) {
                if (line.left(5).compare("PASS ", Qt::CaseInsensitive) == 0) {
                    c.emitTrail(Direction::Client, "PASS " + Masked.toLatin1());
                    continue;
                }
                if (line.left(5).compare("USER ", Qt::CaseInsensitive) == 0 && c.m_tls && !tlsStarted &&
                    !tlsNoted) {
                    tlsNoted = true;
                    c.emitTrail(Direction::Info,
                                "The server does not offer TLS; the session goes on without it.");
                }
                c.emitTrail(Direction::Client, line);
            }
            break;
        case CURLINFO_HEADER_IN:
            sinceActivity.restart();
            for (const QByteArray &line : trailLines(text)) {
                lastReply = line;
                if (line.startsWith("234"))
                    tlsStarted = true;
                c.emitTrail(Direction::Server, line);
            }
            break;
        case CURLINFO_TEXT:
            for (const QByteArray &line : trailLines(text)) {
                if (!isNoise(line.trimmed()))
                    c.emitTrail(Direction::Info, line.trimmed());
            }
            break;
        default:
            break;
        }
    }

    static size_t onRead(char *buffer, size_t size, size_t count, void *self)
    {
        auto *s = static_cast<Session *>(self);
        if (!s->started) {
            s->started = true;
            emit s->client->transferStarted();
        }
        const qint64 room = qint64(size * count);
        qint64 n = 0;
        if (s->file.isOpen()) {
            n = s->file.read(buffer, room);
            if (n < 0)
                return CURL_READFUNC_ABORT;
        } else {
            n = std::min(room, qint64(s->text.size() - s->textSent));
            memcpy(buffer, s->text.constData() + s->textSent, size_t(n));
            s->textSent += n;
        }
        s->bytesRead += n;
        // curl stops asking once it has the size it was told.
        if ((n == 0 || s->bytesRead >= s->size) && !s->finished) {
            s->finished = true;
            emit s->client->transferEnded();
        }
        return size_t(n);
    }

    int progressed(curl_off_t, curl_off_t, curl_off_t, curl_off_t upNow) override
    {
        FtpClient &c = *client;
        if (started && qint64(upNow) != bytesSent) {
            bytesSent = qint64(upNow);
            sinceActivity.restart();
            emit c.transferProgress(bytesSent);
        }
        if (!c.m_abortRequested && sinceEvents.hasExpired(StarvedMs)) {
            sinceEvents.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return c.m_abortRequested ? 1 : 0;
    }
};

FtpClient::FtpClient(QObject *parent) : QObject(parent) {}

FtpClient::~FtpClient()
{
    delete m_session;
}

QString FtpClient::masked(QString text) const
{
    // A password of a few letters cannot be told from ordinary words.
    if (m_password.size() >= 4)
        text.replace(m_password, Masked);
    return text;
}

void FtpClient::emitTrail(Direction direction, const QByteArray &text)
{
    emit trail(direction, VisibleText::of(masked(QString::fromUtf8(text))));
}

bool FtpClient::hasParentSegment(const QString &remote)
{
    QString path = remote;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList segments = path.split(QLatin1Char('/'));
    return segments.contains(QStringLiteral(".."));
}

QString FtpClient::parentSegmentText(const QString &remote)
{
    return QStringLiteral("The remote name \"%1\" climbs out of its folder with \"..\"; nothing was sent.")
        .arg(VisibleText::of(remote));
}

bool FtpClient::fail(int number, const QString &message)
{
    m_errorMessage = VisibleText::of(masked(message));
    // The event gives the number once: "530" and "Login incorrect.".
    QString description = m_errorMessage;
    const QString code = QString::number(number) + QLatin1Char(' ');
    if (description.startsWith(code))
        description.remove(0, code.size());
    emit errorOccurred(number, description);
    return false;
}

void FtpClient::closeSession()
{
    if (!m_session)
        return;
    Session *session = m_session;
    m_session = nullptr;
    delete session;
    emit trail(Direction::Info, disconnectedText());
}

bool FtpClient::logon()
{
    if (m_busy)
        return false;
    closeSession();
    m_errorMessage.clear();
    m_abortRequested = false;

    const std::optional<QByteArray> server = serverPart(m_host);
    if (!server)
        return fail(CURLE_URL_MALFORMAT, QStringLiteral("Invalid server name: ") + m_host);
    if (hasLineBreak(m_user) || hasLineBreak(m_password))
        return fail(CURLE_LOGIN_DENIED, QStringLiteral("The user name or the password holds a line break."));

    auto session = std::make_unique<Session>();
    Session &s = *session;
    s.client = this;
    s.server = *server;
    if (!s.valid())
        return fail(CURLE_OUT_OF_MEMORY, QStringLiteral("Out of memory"));
    CURL *e = s.easy();
    s.setUp("ftp");
    curl_easy_setopt(e, CURLOPT_USERNAME, m_user.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    // The remote name goes to STOR as it is: relative to the logon directory,
    // or from the root when it begins with "/"; no directory is made.
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(e, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_NONE));
    // Active mode: the server connects back to the address of the control
    // connection. Passive mode connects to the control connection's peer,
    // never to the address a PASV reply names (a server could point the data
    // connection anywhere with it).
    curl_easy_setopt(e, CURLOPT_FTPPORT, m_passive ? nullptr : "-");
    curl_easy_setopt(e, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    s.limitWaits(m_timeOut);
    if (m_tls) {
        curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl_easy_setopt(e, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    }
    s.trust(m_caFile);
    s.leadTo(m_connectTo);
    s.followConversation();
    curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &Session::onSocket);
    curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, &s);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Session::onRead);
    curl_easy_setopt(e, CURLOPT_READDATA, &s);
    s.followProgress();
    curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, UploadBufferSize);
    m_session = session.release();

    // The logon alone: the server's directory, without a listing.
    curl_easy_setopt(e, CURLOPT_URL, QByteArray("ftp://" + s.server + '/').constData());
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    return perform(false);
}

bool FtpClient::upload()
{
    if (m_busy)
        return false;
    m_errorMessage.clear();
    if (!m_session)
        return fail(421, notLoggedOnText());
    // curl would drop the ".." and store the file elsewhere than named.
    if (hasParentSegment(m_remoteFile))
        return fail(CURLE_URL_MALFORMAT, parentSegmentText(m_remoteFile));
    Session &s = *m_session;
    s.file.close();
    s.file.setFileName(m_localFile);
    if (!s.file.open(QIODevice::ReadOnly))
        return fail(CURLE_READ_ERROR, QStringLiteral("Cannot open file ") + m_localFile);
    s.text.clear();
    s.textSent = 0;
    qint64 size = s.file.size();
    if (m_mode == TransferMode::Ascii) {
        // curl turns every LF of an ASCII upload into CR LF: lines that end in
        // CR LF already are handed over with LF alone, or they would go out
        // as CR CR LF.
        s.text = s.file.readAll();
        s.file.close();
        s.text.replace("\r\n", "\n");
        size = s.text.size();
    }
    s.size = size;
    CURL *e = s.easy();
    curl_easy_setopt(e, CURLOPT_URL,
                     QByteArray("ftp://" + s.server + '/' + urlPath(m_remoteFile)).constData());
    curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, m_mode == TransferMode::Ascii ? 1L : 0L);
    const bool done = perform(true);
    if (m_session) {
        m_session->file.close();
        m_session->text.clear();
    }
    return done;
}

void FtpClient::logoff()
{
    if (m_busy) {
        abort();
        return;
    }
    closeSession();
}

void FtpClient::abort()
{
    if (m_busy) {
        m_abortRequested = true;
        if (m_session)
            m_session->wakeUp();
        return;
    }
    closeSession();
}

bool FtpClient::perform(bool isUpload)
{
    Session &s = *m_session;
    s.started = false;
    s.finished = false;
    s.bytesSent = 0;
    s.bytesRead = 0;
    s.lastReply.clear();
    s.foreignPeer.clear();
    s.errorBuffer[0] = 0;
    if (!s.start())
        return fail(CURLE_OUT_OF_MEMORY, QStringLiteral("Out of memory"));
    m_busy = true;
    m_abortRequested = false;

    s.sinceEvents.start();
    // curl's own limits end a wait that is too long: they tell which one.
    const CurlRequest::Outcome outcome = s.wait(this, m_abortRequested, false);
    if (outcome.destroyed)
        return false;
    const std::optional<CURLcode> result = outcome.result;
    m_busy = false;

    // Taking the handle off before curl finished the operation drops the
    // connection without waiting for the server.
    s.stop();
    if (result == CURLE_ABORTED_BY_CALLBACK && !s.foreignPeer.isEmpty() && !m_abortRequested) {
        fail(CURLE_FTP_ACCEPT_FAILED,
             QStringLiteral("The data connection came from %1, not from the server at %2; it was refused and "
                            "nothing was sent.")
                 .arg(QString::fromLatin1(s.foreignPeer), QString::fromLatin1(s.serverPeer)));
        closeSession();
        return false;
    }
    if (m_abortRequested || result == CURLE_ABORTED_BY_CALLBACK) {
        m_abortRequested = false;
        fail(AbortedNumber, abortedText());
        closeSession();
        return false;
    }
    if (*result == CURLE_OK)
        return true;

    long reply = 0;
    curl_easy_getinfo(s.easy(), CURLINFO_RESPONSE_CODE, &reply);
    int number = int(*result);
    QString message = QString::fromUtf8(curl_easy_strerror(*result));
    if (reply >= 400 && s.lastReply.startsWith(QByteArray::number(reply))) {
        number = int(reply);
        message = QString::fromUtf8(s.lastReply);
    } else if (*result == CURLE_OPERATION_TIMEDOUT || *result == CURLE_FTP_ACCEPT_TIMEOUT) {
        message = s.timeOutMessage();
    }
    // A session whose connection broke cannot go on.
    curl_socket_t socket = CURL_SOCKET_BAD;
    const bool broken =
        curl_easy_getinfo(s.easy(), CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD;
    fail(number, message);
    if (broken || !isUpload)
        closeSession();
    return false;
}
