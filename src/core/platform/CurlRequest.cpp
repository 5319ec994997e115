#include "CurlRequest_p.h"

#include "TransferLimits.h"

#include <QFile>

#include <algorithm>
#include <mutex>

#include <sys/select.h>

namespace {

/// A time-out as the messages word it: "60 s", or "300 ms" for one that is
/// no whole number of seconds.
QString durationText(std::chrono::milliseconds limit)
{
    const qint64 ms = limit.count();
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

} // namespace

QString TransferLimits::noAnswerText(int seconds)
{
    return noAnswerText(std::chrono::seconds(seconds));
}

QString TransferLimits::noAnswerText(std::chrono::milliseconds limit)
{
    return QStringLiteral("No answer from the server for %1").arg(durationText(limit));
}

QString TransferLimits::tooSlowText(int seconds)
{
    return tooSlowText(std::chrono::seconds(seconds));
}

QString TransferLimits::tooSlowText(std::chrono::milliseconds limit)
{
    return QStringLiteral("Less than %1 bytes a second moved for %2")
        .arg(MinimalRate)
        .arg(durationText(limit));
}

void CurlRequest::append(ListPtr &list, const QByteArray &line)
{
    curl_slist *grown = curl_slist_append(list.get(), line.constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

void CurlRequest::loadNetworkLayer()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlRequest::CurlRequest()
{
    loadNetworkLayer();
    m_easy.reset(curl_easy_init());
}

CurlRequest::~CurlRequest() = default;

CURLcode CurlRequest::performHere(curl_socket_t *connection)
{
    // When curl names nothing to wait on, it has a step to take at once (the
    // data connection after an FTP server's EPSV answer): it is called again
    // without a wait, and after that with short ones, never the second
    // curl_easy_perform sits out.
    constexpr long LongestWaitMs = 1000;
    constexpr long IdleWaitMs = 1;
    int idleRounds = 0;
    if (!m_multi)
        m_multi.reset(curl_multi_init());
    CURLM *multi = m_multi.get();
    CURL *easy = m_easy.get();
    if (!multi || !easy || curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0)
            break;
        long wait = LongestWaitMs;
        curl_multi_timeout(multi, &wait);
        if (wait < 0 || wait > LongestWaitMs)
            wait = LongestWaitMs;
        fd_set reading;
        fd_set writing;
        fd_set failing;
        FD_ZERO(&reading);
        FD_ZERO(&writing);
        FD_ZERO(&failing);
        int highest = -1;
        curl_multi_fdset(multi, &reading, &writing, &failing, &highest);
        if (highest >= 0)
            idleRounds = 0;
        else
            wait = std::min(wait, idleRounds++ == 0 ? 0 : IdleWaitMs);
        if (wait > 0)
            wait = std::max(1L, mayWait(wait));
        if (wait > 0 && curl_multi_poll(multi, nullptr, 0, int(wait), nullptr) != CURLM_OK) {
            result = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    // The connection is found through the multi handle only while the easy one is in it.
    if (connection && curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, connection) != CURLE_OK)
        *connection = CURL_SOCKET_BAD;
    curl_multi_remove_handle(multi, easy);
    return result;
}

void CurlRequest::setUp(const char *protocols)
{
    CURL *e = m_easy.get();
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorBuffer);
    useProxy({});
}

void CurlRequest::trust(const QString &path)
{
    const QString file = !path.isEmpty() ? path : qEnvironmentVariable("SSL_CERT_FILE");
    if (!file.isEmpty())
        curl_easy_setopt(m_easy.get(), CURLOPT_CAINFO, QFile::encodeName(file).constData());
}

void CurlRequest::useProxy(const QByteArray &proxy)
{
    // An empty text keeps curl from taking a proxy from the environment
    // (http_proxy, all_proxy and the like).
    CURL *e = m_easy.get();
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
}

void CurlRequest::leadTo(const QStringList &rules)
{
    for (const QString &rule : rules)
        append(m_connectTo, rule.toUtf8());
    if (m_connectTo)
        curl_easy_setopt(m_easy.get(), CURLOPT_CONNECT_TO, m_connectTo.get());
}

void CurlRequest::limitWaits(std::chrono::milliseconds limit)
{
    m_limitMs = limit.count() > 0 ? limit.count() : 0;
    if (m_limitMs == 0)
        return;
    const long seconds = long((m_limitMs + 999) / 1000);
    CURL *e = m_easy.get();
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(m_limitMs));
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(e, CURLOPT_ACCEPTTIMEOUT_MS, long(m_limitMs));
    // A trickle keeps a connection from ever being idle: below this rate
    // for the whole time-out, the transfer is given up as stalled.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, TransferLimits::MinimalRate);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, seconds);
}

int CurlRequest::onProgress(void *self, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                            curl_off_t upNow)
{
    return static_cast<CurlRequest *>(self)->progressed(downTotal, downNow, upTotal, upNow);
}

int CurlRequest::progressed(curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return 0;
}

void CurlRequest::followProgress()
{
    CURL *e = m_easy.get();
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlRequest::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
}

int CurlRequest::onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
{
    // The conversation is the lines and curl's notes; the data itself (a whole
    // upload) is not copied for nobody.
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    static_cast<CurlRequest *>(self)->conversation(type, QByteArray(data, qsizetype(size)));
    return 0;
}

void CurlRequest::conversation(curl_infotype, const QByteArray &) {}

void CurlRequest::followConversation()
{
    CURL *e = m_easy.get();
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &CurlRequest::onDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
}

QString CurlRequest::timeOutMessage() const
{
    // curl's own checks fire a little after the mark; a byte within the
    // time-out means the transfer was moving, only too slowly.
    const std::chrono::milliseconds limit(m_limitMs);
    const bool idle =
        !sinceActivity.isValid() || sinceActivity.hasExpired(m_limitMs - qMin<qint64>(500, m_limitMs / 2));
    return idle ? TransferLimits::noAnswerText(limit) : TransferLimits::tooSlowText(limit);
}

QString CurlRequest::curlText(CURLcode code) const
{
    return QString::fromLocal8Bit(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
}
