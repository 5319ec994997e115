#include "FtpClient.h"

#include "CurlRequest_p.h"
#include "VisibleText.h"

#include "TransferLimits.h"
#include "WorkerThread.h"
#include <QElapsedTimer>
#include <QFile>

#include <curl/curl.h>

#include <atomic>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

constexpr int DefaultPort = 21;
constexpr long UploadBufferSize = 256 * 1024;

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

namespace {

/// Progress goes to the program's thread at most this often; the last count
/// of an upload always does.
constexpr qint64 ProgressEveryMs = 50;

qint64 steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// `text` with the password masked. A password of a few letters cannot be
/// told from ordinary words: it is left alone.
QString maskedText(const QString &password, QString text)
{
    if (password.size() >= 4)
        text.replace(password, QStringLiteral("********"));
    return text;
}

} // namespace

/// One operation of the client (logon, upload, logoff) as its worker and the
/// program's thread share it. The worker hands its news over the link; news
/// of an operation the client no longer waits for is dropped.
struct FtpClient::Operation
{
    explicit Operation(FtpClient *c) : link(c), client(c) {}

    WorkerLink link;
    FtpClient *const client;
    std::atomic<bool> cancelled{false};
    /// When a byte or a reply last moved (steadyMs), for the watchdog.
    std::atomic<qint64> lastActivity{steadyMs()};

    void touch() { lastActivity = steadyMs(); }

    /// Runs `call` on the client's thread while the client waits for this operation.
    static void deliver(const std::shared_ptr<Operation> &op, std::function<void(FtpClient &)> call)
    {
        op->link.post(forClient(op, std::move(call)));
    }
    /// The same for news that may wait a little (held by the link).
    static void hold(const std::shared_ptr<Operation> &op, std::function<void(FtpClient &)> call)
    {
        op->link.hold(forClient(op, std::move(call)));
    }

private:
    static std::function<void()> forClient(const std::shared_ptr<Operation> &op,
                                           std::function<void(FtpClient &)> call)
    {
        return [op, call = std::move(call)] {
            FtpClient &c = *op->client;
            if (c.m_op == op)
                call(c);
        };
    }
};

/// What a worker found at the end of a logon or an upload.
struct FtpClient::Result
{
    CURLcode code = CURLE_OK;
    long reply = 0;
    QByteArray lastReply;
    QString timeOut;
    bool broken = false;
    QByteArray foreignPeer;
    QByteArray serverPeer;
    /// A logon's upload went on at once on its worker.
    bool uploadFollows = false;
};

/// The curl handle of one session (from logon to logoff) and the state of the
/// operation in progress, which only its worker touches. The connection stays
/// in the handle's cache between operations, so an upload goes over the
/// logon's connection.
struct FtpClient::Session : CurlRequest
{
    QByteArray server; // host:port
    QString password;  // masked in the trail
    bool tls = false;
    /// The operation in progress; set before its worker starts.
    std::shared_ptr<Operation> op;

    QFile file;
    QByteArray text; // the lines of an ASCII upload
    qsizetype textSent = 0;
    /// The upload set up by the client's thread: its address, and whether
    /// it goes right after the logon on the logon's worker.
    QByteArray uploadUrl;
    bool ascii = false;
    bool uploadFollows = false;
    bool started = false;
    bool finished = false;
    qint64 bytesSent = 0;
    qint64 bytesPosted = 0;
    qint64 bytesRead = 0;
    qint64 size = 0;
    QElapsedTimer sinceProgress;
    QByteArray lastReply;

    // The TLS request's answer, for the note that the session goes on in the clear.
    bool tlsStarted = false;
    bool tlsNoted = false;

    /// The address an active data connection came from when it was not the
    /// server's: the connection was refused before any data went over it.
    QByteArray foreignPeer;
    QByteArray serverPeer;

    /// Lets a session go on the calling thread (curl's closing of the
    /// connection, QUIT and its answer, runs where the last holder lets go).
    static void release(std::shared_ptr<Session> &&session) { session.reset(); }

    void post(std::function<void(FtpClient &)> call) { Operation::deliver(op, std::move(call)); }

    void trail(Direction direction, const QByteArray &text)
    {
        const QString line = VisibleText::of(maskedText(password, QString::fromUtf8(text)));
        // The lines go with the operation's next news, or once they have waited WorkerLink::HoldMs.
        Operation::hold(op, [direction, line](FtpClient &c) { emit c.trail(direction, line); });
    }

    void postProgress()
    {
        bytesPosted = bytesSent;
        sinceProgress.start();
        post([bytes = bytesSent](FtpClient &c) { emit c.transferProgress(bytes); });
    }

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

    void conversation(curl_infotype type, const QByteArray &text) override
    {
        switch (type) {
        case CURLINFO_HEADER_OUT:
            for (const QByteArray &line : trailLines(text)) {
                if (line.left(5).compare("PASS ", Qt::CaseInsensitive) == 0) {
                    trail(Direction::Client, "PASS ********");
                    continue;
                }
                if (line.left(5).compare("USER ", Qt::CaseInsensitive) == 0 && tls && !tlsStarted &&
                    !tlsNoted) {
                    tlsNoted = true;
                    trail(Direction::Info, "The server does not offer TLS; the session goes on without it.");
                }
                trail(Direction::Client, line);
            }
            break;
        case CURLINFO_HEADER_IN:
            sinceActivity.restart();
            op->touch();
            for (const QByteArray &line : trailLines(text)) {
                lastReply = line;
                if (line.startsWith("234"))
                    tlsStarted = true;
                trail(Direction::Server, line);
            }
            break;
        case CURLINFO_TEXT:
            for (const QByteArray &line : trailLines(text)) {
                if (!isNoise(line.trimmed()))
                    trail(Direction::Info, line.trimmed());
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
            s->post([](FtpClient &c) { emit c.transferStarted(); });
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
            s->post([](FtpClient &c) { emit c.transferEnded(); });
        }
        return size_t(n);
    }

    long mayWait(long wantedMs) override { return op->link.flushHeld(WorkerLink::HoldMs, wantedMs); }

    int progressed(curl_off_t, curl_off_t, curl_off_t, curl_off_t upNow) override
    {
        op->link.flushHeld(WorkerLink::HoldMs, 0);
        if (started && qint64(upNow) != bytesSent) {
            bytesSent = qint64(upNow);
            sinceActivity.restart();
            op->touch();
            if (sinceProgress.hasExpired(ProgressEveryMs))
                postProgress();
        }
        return op->cancelled ? 1 : 0;
    }

    /// The state of a new operation.
    void reset()
    {
        started = false;
        finished = false;
        bytesSent = 0;
        bytesPosted = 0;
        bytesRead = 0;
        lastReply.clear();
        foreignPeer.clear();
        errorBuffer[0] = 0;
    }

    /// Points the handle at the upload set up by the client; only while no
    /// operation runs on it.
    void aimUpload()
    {
        CURL *e = easy();
        curl_easy_setopt(e, CURLOPT_URL, uploadUrl.constData());
        curl_easy_setopt(e, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, ascii ? 1L : 0L);
    }

    /// A logon or an upload, on its worker; a logon's upload follows at once
    /// when the client set one up.
    static void perform(std::shared_ptr<Session> session)
    {
        Session &s = *session;
        for (bool follow = true; follow;) {
            s.sinceActivity.start();
            s.sinceProgress.start();
            Result r;
            curl_socket_t socket = CURL_SOCKET_BAD;
            r.code = s.performHere(&socket);
            if (s.started && s.bytesSent != s.bytesPosted)
                s.postProgress();
            follow = std::exchange(s.uploadFollows, false) && r.code == CURLE_OK && !s.op->cancelled;
            if (!follow) {
                s.file.close();
                s.text.clear();
            }
            curl_easy_getinfo(s.easy(), CURLINFO_RESPONSE_CODE, &r.reply);
            r.lastReply = s.lastReply;
            if (r.code == CURLE_OPERATION_TIMEDOUT || r.code == CURLE_FTP_ACCEPT_TIMEOUT)
                r.timeOut = s.timeOutMessage();
            r.broken = socket == CURL_SOCKET_BAD;
            r.foreignPeer = s.foreignPeer;
            r.serverPeer = s.serverPeer;
            r.uploadFollows = follow;
            s.post([r](FtpClient &c) { c.ended(r); });
            if (follow) {
                s.reset();
                s.aimUpload();
            }
        }
        // The client may have let the session go meanwhile: then it ends here.
        release(std::move(session));
    }
};

FtpClient::FtpClient(QObject *parent) : QObject(parent)
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &FtpClient::watch);
}

FtpClient::~FtpClient()
{
    if (m_op) {
        m_op->cancelled = true;
        m_op->link.cut();
    }
    releaseSession();
}

QString FtpClient::masked(QString text) const
{
    return maskedText(m_password, std::move(text));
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

void FtpClient::fail(int number, const QString &message)
{
    m_errorMessage = VisibleText::of(masked(message));
    // The event gives the number once: "530" and "Login incorrect.".
    QString description = m_errorMessage;
    const QString code = QString::number(number) + QLatin1Char(' ');
    if (description.startsWith(code))
        description.remove(0, code.size());
    emit errorOccurred(number, description);
}

void FtpClient::failSoon(int number, const QString &message, bool disconnected)
{
    QMetaObject::invokeMethod(
        this,
        [this, number, message, disconnected] {
            fail(number, message);
            if (disconnected)
                emit trail(Direction::Info, disconnectedText());
            emit finished(false);
        },
        Qt::QueuedConnection);
}

bool FtpClient::releaseSession()
{
    if (!m_session)
        return false;
    // curl's closing runs on a worker, so that no wait of curl's can hold this thread.
    WorkerThread::run([session = std::move(m_session)]() mutable { Session::release(std::move(session)); });
    m_session.reset();
    return true;
}

void FtpClient::closeSession()
{
    if (releaseSession())
        emit trail(Direction::Info, disconnectedText());
}

void FtpClient::logon()
{
    if (!m_busy && prepareLogon())
        start(Kind::Logon);
}

void FtpClient::logonAndUpload()
{
    if (m_busy || !prepareLogon())
        return;
    m_session->uploadFollows = !prepareUpload(*m_session);
    start(Kind::Logon);
}

bool FtpClient::prepareLogon()
{
    closeSession();
    m_errorMessage.clear();

    const std::optional<QByteArray> server = serverPart(m_host);
    if (!server) {
        failSoon(CURLE_URL_MALFORMAT, QStringLiteral("Invalid server name: ") + m_host);
        return false;
    }
    if (hasLineBreak(m_user) || hasLineBreak(m_password)) {
        failSoon(CURLE_LOGIN_DENIED, QStringLiteral("The user name or the password holds a line break."));
        return false;
    }

    auto session = std::make_shared<Session>();
    Session &s = *session;
    s.server = *server;
    s.password = m_password;
    s.tls = m_tls;
    if (!s.easy()) {
        failSoon(CURLE_OUT_OF_MEMORY, QStringLiteral("Out of memory"));
        return false;
    }
    CURL *e = s.easy();
    s.setUp("ftp");
    curl_easy_setopt(e, CURLOPT_USERNAME, m_user.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    // The settings' proxy serves HTTP only; curl would otherwise take one for
    // FTP from the environment (ftp_proxy, all_proxy).
    curl_easy_setopt(e, CURLOPT_PROXY, "");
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
    m_session = std::move(session);

    // The logon alone: the server's directory, without a listing.
    curl_easy_setopt(e, CURLOPT_URL, QByteArray("ftp://" + s.server + '/').constData());
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    return true;
}

void FtpClient::upload()
{
    if (m_busy)
        return;
    m_errorMessage.clear();
    if (!m_session)
        return failSoon(421, notLoggedOnText());
    if (const std::optional<Refusal> refusal = prepareUpload(*m_session))
        return failSoon(refusal->number, refusal->message);
    m_session->aimUpload();
    start(Kind::Upload);
}

std::optional<FtpClient::Refusal> FtpClient::prepareUpload(Session &s) const
{
    // curl would drop the ".." and store the file elsewhere than named.
    if (hasParentSegment(m_remoteFile))
        return Refusal{CURLE_URL_MALFORMAT, parentSegmentText(m_remoteFile)};
    s.file.close();
    s.file.setFileName(m_localFile);
    if (!s.file.open(QIODevice::ReadOnly))
        return Refusal{CURLE_READ_ERROR, QStringLiteral("Cannot open file ") + m_localFile};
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
    s.ascii = m_mode == TransferMode::Ascii;
    s.uploadUrl = "ftp://" + s.server + '/' + urlPath(m_remoteFile);
    return std::nullopt;
}

void FtpClient::logoff()
{
    if (m_busy) {
        abort();
        return;
    }
    // QUIT and the server's word go on a worker behind the caller: the session
    // is over for it at once, and nothing the server says then changes that.
    // A server that never answers holds the worker up to the time-out only.
    const bool hadSession = releaseSession();
    QMetaObject::invokeMethod(
        this,
        [this, hadSession] {
            if (hadSession)
                emit trail(Direction::Info, disconnectedText());
            emit finished(true);
        },
        Qt::QueuedConnection);
}

void FtpClient::abort()
{
    if (m_busy) {
        endNow(AbortedNumber, abortedText());
        return;
    }
    closeSession();
}

void FtpClient::start(Kind kind)
{
    Session &s = *m_session;
    auto op = std::make_shared<Operation>(this);
    s.op = op;
    s.reset();
    m_op = op;
    m_kind = kind;
    m_busy = true;
    armWatchdog();
    WorkerThread::run([session = m_session]() mutable { Session::perform(std::move(session)); });
}

void FtpClient::armWatchdog()
{
    const qint64 limit = m_timeOut.count();
    if (limit > 0)
        m_watchdog.start(int(std::min<qint64>(limit, std::numeric_limits<int>::max())));
}

void FtpClient::watch()
{
    if (!m_op)
        return;
    const qint64 limit = m_timeOut.count();
    const qint64 idle = steadyMs() - m_op->lastActivity;
    if (idle < limit) {
        m_watchdog.start(int(limit - idle));
        return;
    }
    endNow(CURLE_OPERATION_TIMEDOUT, TransferLimits::noAnswerText(m_timeOut));
}

void FtpClient::settle()
{
    m_op.reset();
    m_busy = false;
    m_watchdog.stop();
}

void FtpClient::endNow(int number, const QString &message)
{
    // The worker may sit in a wait of curl's: it notices the flag (curl asks
    // its progress at least once a second), drops its connection, ends on its
    // own and frees what it holds; whatever it reports after this is dropped.
    const std::shared_ptr<Operation> op = m_op;
    op->cancelled = true;
    op->link.cut();
    settle();
    releaseSession();
    failSoon(number, message, true);
}

void FtpClient::ended(const Result &r)
{
    if (r.uploadFollows) {
        // The logon succeeded and its worker went on with the upload: the
        // client waits for that now.
        m_kind = Kind::Upload;
        m_errorMessage.clear();
        armWatchdog();
        emit finished(true);
        return;
    }
    const bool isUpload = m_kind == Kind::Upload;
    settle();
    if (r.code == CURLE_ABORTED_BY_CALLBACK && !r.foreignPeer.isEmpty()) {
        fail(CURLE_FTP_ACCEPT_FAILED,
             QStringLiteral("The data connection came from %1, not from the server at %2; it was refused and "
                            "nothing was sent.")
                 .arg(QString::fromLatin1(r.foreignPeer), QString::fromLatin1(r.serverPeer)));
        closeSession();
        emit finished(false);
        return;
    }
    if (r.code == CURLE_OK) {
        emit finished(true);
        return;
    }
    if (r.code == CURLE_ABORTED_BY_CALLBACK) {
        fail(AbortedNumber, abortedText());
        closeSession();
        emit finished(false);
        return;
    }
    int number = int(r.code);
    QString message = QString::fromUtf8(curl_easy_strerror(r.code));
    if (r.reply >= 400 && r.lastReply.startsWith(QByteArray::number(r.reply))) {
        number = int(r.reply);
        message = QString::fromUtf8(r.lastReply);
    } else if (!r.timeOut.isEmpty()) {
        message = r.timeOut;
    }
    fail(number, message);
    // A session whose connection broke cannot go on.
    if (r.broken || !isUpload)
        closeSession();
    emit finished(false);
}
