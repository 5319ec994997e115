#include "HttpClient.h"

#include "AnsiText.h"
#include "AnswerBuffer.h"
#include "CurlPump.h"
#include "TransferLimits.h"
#include "VisibleText.h"

#include <QPointer>
#include <QStringDecoder>

#include <curl/curl.h>

#include <optional>

namespace {

using ListPtr = CurlRequest::ListPtr;

/// The header lines of one answer together: curl bounds each line, not their number.
constexpr qint64 MaximumHeaderBytes = 256 * 1024;

/// An address split as the client sends it: the scheme, the host part as
/// written (host and optional port) and the request target from the first
/// "/" after the host on ("/" when there is none, "/?..." for a query right
/// after the host).
struct Address
{
    QByteArray scheme;
    QByteArray hostPart;
    QByteArray target;

    /// What curl connects to; the exact target is given to it separately.
    QByteArray connection() const { return scheme + "://" + hostPart + '/'; }
    QByteArray absolute() const { return scheme + "://" + hostPart + target; }
};

std::optional<Address> splitAddress(const QString &url)
{
    const QByteArray bytes = AnsiText::encode(url);
    Address a;
    for (const char *scheme : {"http", "https"}) {
        const QByteArray prefix = QByteArray(scheme) + "://";
        if (bytes.size() >= prefix.size() &&
            bytes.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0) {
            a.scheme = scheme;
            break;
        }
    }
    if (a.scheme.isEmpty())
        return std::nullopt;
    // The host part ends at the first "/", or at a "?" that starts the
    // query right after it (a form address may end in the host's name).
    const QByteArray rest = bytes.mid(a.scheme.size() + 3);
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != '/' && rest.at(end) != '?')
        ++end;
    a.hostPart = rest.first(end);
    a.target = rest.mid(end);
    if (!a.target.startsWith('/'))
        a.target.prepend('/');
    // User information in the address would make curl send an Authorization
    // line, which the client never sends; a line break in the target would
    // end the request line early and add lines of the address's making.
    if (a.hostPart.isEmpty() || a.hostPart.contains('@'))
        return std::nullopt;
    for (const char c : std::as_const(a.target)) {
        if (uchar(c) < 0x20 || uchar(c) == 0x7F)
            return std::nullopt;
    }
    return a;
}

QString curlMessage(CURLcode code, const CurlRequest &request)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpClient::unresolvedText();
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpClient::invalidUrlText();
    default:
        break;
    }
    return request.curlText(code);
}

} // namespace

/// The curl handles and the strings they point to, for one request.
struct HttpClient::Transfer : PumpedRequest
{
    HttpClient *client = nullptr;
    ListPtr headers;
    QByteArray postData;
    qint64 bytesMoved = 0;
    /// The current answer's header bytes so far, and where its body goes:
    /// memory (the client's answer buffer), or the device, counted here
    /// against its limit.
    qint64 headerBytes = 0;
    QIODevice *device = nullptr;
    AnswerBuffer deviceCount{0, 0};
    /// Why a callback ended the transfer (curl then reports a write error).
    QString failure;

    size_t refuse(const QString &message)
    {
        failure = message;
        return 0;
    }

    // The handle leaves the pump before the strings it points to go.
    ~Transfer() override { stop(); }

    void ended(CURLcode result) override { client->transferEnded(int(result)); }

    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
        t->sinceActivity.restart();
        // A status line starts every answer block: after an interim 100
        // Continue (or a proxy's CONNECT answer) the next block replaces it.
        HttpClient &c = *t->client;
        const bool statusLine = line.startsWith("HTTP/");
        if (statusLine) {
            const QList<QByteArray> parts = line.split(' ');
            c.m_statusCode = parts.size() > 1 ? parts.at(1).toInt() : 0;
            const qsizetype reason = line.indexOf(' ', line.indexOf(' ') + 1);
            c.m_reasonPhrase =
                reason < 0 ? QString() : VisibleText::of(AnsiText::decode(line.mid(reason + 1)));
            c.m_headers.clear();
            c.m_answer.clear();
            t->deviceCount.clear();
            t->headerBytes = 0;
        }
        t->headerBytes += qint64(size * count);
        if (t->headerBytes > MaximumHeaderBytes)
            return t->refuse(QStringLiteral("The answer's header lines are longer than ") +
                             sizeText(MaximumHeaderBytes));
        if (const qsizetype colon = line.indexOf(':'); colon > 0 && !statusLine) {
            const QByteArray name = line.first(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // An answer announced longer than the limit is not read at all.
            const AnswerBuffer &limits = t->device ? t->deviceCount : c.m_answer;
            bool isNumber = false;
            const qint64 length = value.toLongLong(&isNumber);
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 && isNumber &&
                !limits.announced(length))
                return t->refuse(tooLargeText(limits.maximum()));
            c.m_headers.append({name, value});
            emit c.headerReceived(name, value);
        }
        return size * count;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        HttpClient &c = *t->client;
        const qint64 n = qint64(size * count);
        t->sinceActivity.restart();
        if (t->device) {
            // Counted only (it keeps nothing): the bytes go to the device.
            if (!t->deviceCount.append(data, n))
                return t->refuse(tooLargeText(t->deviceCount.maximum()));
            if (t->device->write(data, n) != n)
                return t->refuse(QStringLiteral("Cannot write the download: ") + t->device->errorString());
            return size * count;
        }
        // Past the kept length the answer is read on and dropped.
        if (!c.m_answer.append(data, n))
            return t->refuse(tooLargeText(c.m_answer.maximum()));
        return size * count;
    }

    int progressed(curl_off_t downTotal, curl_off_t downNow, curl_off_t, curl_off_t upNow) override
    {
        const qint64 moved = qint64(downNow + upNow);
        if (moved != bytesMoved) {
            bytesMoved = moved;
            sinceActivity.restart();
            const int percent = downTotal > 0 ? int(downNow * 100 / downTotal) : 0;
            emit client->progress(percent, moved);
        }
        return 0;
    }
};

HttpClient::HttpClient(QObject *parent) : QObject(parent) {}

void HttpClient::setBodyLimits(qint64 keptBytes, qint64 maximumBytes)
{
    m_keptBytes = keptBytes;
    m_maximumBytes = maximumBytes;
}

void HttpClient::setBodyDevice(QIODevice *device, qint64 maximumBytes)
{
    m_bodyDevice = device;
    m_deviceMaximumBytes = maximumBytes;
}

QString HttpClient::sizeText(qint64 bytes)
{
    constexpr qint64 MiB = 1024 * 1024;
    if (bytes >= MiB && bytes % MiB == 0)
        return QString::number(bytes / MiB) + QStringLiteral(" MiB");
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QString::number(bytes / 1024) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

QString HttpClient::tooLargeText(qint64 maximumBytes)
{
    return QStringLiteral("The answer is longer than %1; the transfer was ended").arg(sizeText(maximumBytes));
}

QString HttpClient::encodedAddress(const QString &address)
{
    // What a browser does with a typed address: blanks and control
    // characters at its ends go, and the characters that cannot stand in a
    // request line are percent-encoded (text beyond ASCII by its byte in the
    // program's code page); "%" and every delimiter stay. A control
    // character inside stays too: the request refuses such an address as
    // invalid rather than send a request line of its making.
    qsizetype begin = 0;
    qsizetype end = address.size();
    while (begin < end && address.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && address.at(end - 1).unicode() <= 0x20)
        --end;
    QString out;
    out.reserve(end - begin);
    for (const QChar c : QStringView(address).sliced(begin, end - begin)) {
        const char16_t u = c.unicode();
        if (u < 0x80 && u != 0x20 && !QStringView(u"\"<>`{}").contains(c)) {
            out += c;
            continue;
        }
        for (const char byte : AnsiText::encode(QString(c)))
            out += QLatin1Char('%') + QString::number(uchar(byte), 16).toUpper().rightJustified(2, u'0');
    }
    return out;
}

HttpClient::~HttpClient()
{
    delete m_transfer;
}

QByteArray HttpClient::requestText(bool isPost) const
{
    const std::optional<Address> address = splitAddress(m_url);
    if (!address)
        return {};
    const bool viaProxy = !m_proxy.isEmpty();
    const bool secure = address->scheme == "https";
    QByteArray text = QByteArray(isPost ? "POST " : "GET ") +
                      (viaProxy && !secure ? address->absolute() : address->target) + " HTTP/1.1\r\n";
    text += "Host: " + address->hostPart + "\r\n";
    if (viaProxy && !m_proxyUserName.isEmpty())
        text += "Proxy-Authorization: Basic (hidden)\r\n";
    if (isPost) {
        text += "Connection: close\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                QByteArray::number(m_postData.size()) + "\r\n\r\n" + m_postData;
    } else {
        text += "Accept: */*\r\nConnection: close\r\n\r\n";
    }
    return text;
}

void HttpClient::setProxyCredentials(const QString &userName, const QString &password)
{
    m_proxyUserName = userName;
    m_proxyPassword = password;
}

void HttpClient::ensureNetworkLayer()
{
    CurlRequest::loadNetworkLayer();
}

QByteArray HttpClient::header(const QByteArray &name) const
{
    for (auto it = m_headers.crbegin(); it != m_headers.crend(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            return it->second;
    }
    return {};
}

QString HttpClient::bodyText() const
{
    return decodeBody(header("Content-Type"), m_answer.bytes());
}

QString HttpClient::decodeBody(const QByteArray &contentType, const QByteArray &body)
{
    // "text/html; charset=utf-8", the name possibly quoted.
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray p = parameter.trimmed();
        if (p.size() > 8 && p.first(8).compare("charset=", Qt::CaseInsensitive) == 0) {
            QStringDecoder declared(p.mid(8).replace('"', "").constData());
            if (declared.isValid())
                return declared.decode(body);
        }
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? AnsiText::decode(body) : text;
}

bool HttpClient::startGet()
{
    return startRequest(false);
}

bool HttpClient::startPost()
{
    return startRequest(true);
}

void HttpClient::cancel()
{
    if (!m_busy || m_endQueued)
        return;
    m_cancelRequested = true;
    // Out of the pump at once; the transfer itself goes from the event loop
    // (cancel may come from a slot that curl's callback runs).
    if (m_transfer)
        m_transfer->stop();
    endLater(canceledText());
}

void HttpClient::endLater(const QString &message)
{
    m_endQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, message, request = m_request] {
            if (m_busy && request == m_request)
                end(message);
        },
        Qt::QueuedConnection);
}

void HttpClient::end(const QString &message)
{
    delete m_transfer;
    m_transfer = nullptr;
    m_busy = false;
    m_endQueued = false;
    m_errorMessage = message;
    if (message.isEmpty()) {
        emit finished(true);
        return;
    }
    QPointer<HttpClient> alive(this);
    emit errorOccurred(message);
    if (alive)
        emit finished(false);
}

bool HttpClient::startRequest(bool isPost)
{
    // A request in progress cannot be joined by another on this client.
    if (m_busy)
        return false;
    m_busy = true;
    ++m_request;
    m_statusCode = 0;
    m_reasonPhrase.clear();
    m_headers.clear();
    m_answer = AnswerBuffer(m_keptBytes, m_maximumBytes);
    m_errorMessage.clear();
    m_cancelRequested = false;
    m_endQueued = false;

    const std::optional<Address> address = splitAddress(m_url);
    if (!address) {
        endLater(invalidUrlText());
        return true;
    }

    auto transfer = std::make_unique<Transfer>();
    Transfer &t = *transfer;
    t.client = this;
    t.device = m_bodyDevice;
    t.deviceCount = AnswerBuffer(0, m_deviceMaximumBytes);
    if (!t.valid()) {
        endLater(QStringLiteral("Out of memory"));
        return true;
    }
    CURL *e = t.easy();
    const bool viaProxy = !m_proxy.isEmpty();
    const bool secure = address->scheme == "https";
    curl_easy_setopt(e, CURLOPT_URL, address->connection().constData());
    // The exact target: curl would cut a "#..." off a form's data and rebuild
    // the query. Through a proxy a plain request names the whole address; a
    // secure one goes through a CONNECT tunnel and names only the target.
    curl_easy_setopt(e, CURLOPT_REQUEST_TARGET,
                     (viaProxy && !secure ? address->absolute() : address->target).constData());
    t.setUp("http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));

    // The proxy is the one set here and nothing else.
    t.useProxy(AnsiText::encode(m_proxy));
    if (viaProxy) {
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!m_proxyUserName.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, AnsiText::encode(m_proxyUserName).constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, AnsiText::encode(m_proxyPassword).constData());
        }
    }

    t.trust(m_caFile);
    t.leadTo(m_connectTo);

    // Header lines given with an empty value remove curl's own; the others
    // follow Host (and Proxy-Authorization) in the order listed.
    if (isPost) {
        t.postData = m_postData;
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.postData.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postData.constData());
        CurlRequest::append(t.headers, "Accept:");
        CurlRequest::append(t.headers, "Expect:");
        CurlRequest::append(t.headers, "Connection: close");
        CurlRequest::append(t.headers, "Content-Type: application/x-www-form-urlencoded");
        CurlRequest::append(t.headers, "Content-Length: " + QByteArray::number(t.postData.size()));
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        CurlRequest::append(t.headers, "Connection: close");
    }
    if (!m_userAgent.isEmpty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, AnsiText::encode(m_userAgent).constData());
    CurlRequest::append(t.headers, "Proxy-Connection:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers.get());

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    t.followProgress();
    t.limitWaits(m_timeOut);

    if (!t.start()) {
        endLater(QStringLiteral("Out of memory"));
        return true;
    }
    m_transfer = transfer.release();
    emit sending();
    return true;
}

void HttpClient::transferEnded(int code)
{
    const auto result = CURLcode(code);
    // The time-out limits each wait, not the whole transfer: it counts from
    // the last byte that moved.
    Transfer &t = *m_transfer;
    if (result == CURLE_OK && m_statusCode == 0) {
        long code = 0;
        curl_easy_getinfo(t.easy(), CURLINFO_RESPONSE_CODE, &code);
        m_statusCode = int(code);
    }
    QString message;
    if (result != CURLE_OK) {
        message = !t.failure.isEmpty()                 ? t.failure
                  : result == CURLE_OPERATION_TIMEDOUT ? t.timeOutMessage()
                                                       : VisibleText::of(curlMessage(result, t));
    }
    end(message);
}
