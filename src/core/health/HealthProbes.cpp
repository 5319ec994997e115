/*
 * Runs the individual health probes over libcurl and the system resolver and turns each outcome
 * into a HealthResult with a state, a shown target and a one-line detail. formAddress asks a form
 * handler by HEAD (GET when HEAD is refused), formDrift fetches the site's page and compares its
 * form with the names the script sends, ftpLogon logs on and changes folder without transferring,
 * and mailRecipient checks an address's syntax and its domain's mail records. The HTTP and FTP
 * probes share Exchange, which collects through curl callbacks what arrived within fixed bounds
 * and polls the caller's stop flag; common and httpRequest set up each easy handle, and
 * curlProblem words a curl failure.
 */
#include "HealthProbes.h"

#include "FormFields.h"
#include "platform/CurlHandles.h"
#include "platform/HttpClient.h"

#include <QFile>
#include <QList>
#include <QLocale>
#include <QPair>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>

#include <cstring>
#include <memory>

namespace HealthProbes {

namespace {

/// The longest text of a server that a detail carries.
constexpr qsizetype MaxServerText = 200;
/// Header lines kept of one answer block.
constexpr int MaxHeaders = 100;
// Redirects followed when a request follows them; more end the request with a curl error.
constexpr int MaxRedirects = 5;

// Reads at most four bytes per kept character, enough for any UTF-8 text of MaxServerText
// characters, then trims and cuts: a 300-character reply becomes its first 200 characters plus
// "...". visibleText is applied last, to the cut text.
QString serverText(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes.left(MaxServerText * 4)).trimmed();
    if (text.size() > MaxServerText)
        text = text.left(MaxServerText) + QStringLiteral("...");
    return visibleText(text);
}

// Only the target passes through visibleText here; callers prepare the server text in a detail
// themselves with serverText or visibleText.
HealthResult result(HealthState state, const QString &target, const QString &detail)
{
    HealthResult r;
    r.state = state;
    r.target = visibleText(target);
    r.detail = detail;
    return r;
}

using EasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;

/// One request or session of a probe: what arrived, within bounds.
struct Exchange
{
    // The caller's stop flag; it must be set before the handle runs, since onProgress reads it
    // without a check.
    const std::atomic_bool *stop = nullptr;
    // curl writes its failure message here, so the buffer must outlive the transfer, which living
    // in the Exchange ensures.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // curl keeps pointers to these lists until the transfer ends, so they belong to the Exchange
    // and not to the function that builds them: slot 0 holds the connect-to rules, slot 1 the
    // request headers.
    CurlListPtr lists[3];

    // HTTP: the last answer block and as much body as wanted.
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qsizetype bodyLimit = 0; // 0: no body wanted, the transfer ends at its first byte
    // Set when the body outgrew bodyLimit, either while arriving or because the announced size
    // exceeded it; formDrift then reports the page as too large.
    bool bodyCut = false;
    // Any body byte at all, counted also during redirects, so a head-only request can tell a
    // transfer it ended from one that failed.
    bool bodyArrived = false;

    // FTP: the greeting, the last reply and the last command (a password masked).
    QByteArray greeting;
    QByteArray lastReply;
    QByteArray lastCommand;
    // Set once QUIT has been sent; replies after it no longer replace lastReply.
    bool quitting = false;

    // Searches from the end, so of repeated headers the last one wins; names match in any letter
    // case and a missing header gives empty bytes.
    QByteArray header(const QByteArray &name) const
    {
        for (auto it = headers.crbegin(); it != headers.crend(); ++it) {
            if (it->first.compare(name, Qt::CaseInsensitive) == 0)
                return it->second;
        }
        return {};
    }
    QString status_text() const
    {
        return QString::number(status) +
               (reason.isEmpty() ? QString() : QLatin1Char(' ') + serverText(reason));
    }

    // Each status line starts a new answer block and clears the headers, so after redirects or
    // interim answers only the final block remains. For "HTTP/1.1 404 Not Found" status is 404 and
    // reason "Not Found"; for "HTTP/2 200" the reason is empty. Lines without a colon, such as the
    // blank end line, are skipped, values are cut to 8192 bytes and at most MaxHeaders are kept.
    // It always returns the full size, so curl never aborts here.
    static size_t onHeader(char *data, size_t size, size_t count, void *self)
    {
        auto *x = static_cast<Exchange *>(self);
        const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
        if (line.startsWith("HTTP/")) {
            const QList<QByteArray> parts = line.split(' ');
            x->status = parts.size() > 1 ? parts.at(1).toInt() : 0;
            const qsizetype reason = line.indexOf(' ', line.indexOf(' ') + 1);
            x->reason = reason < 0 ? QByteArray() : line.mid(reason + 1);
            x->headers.clear();
        } else if (const qsizetype colon = line.indexOf(':'); colon > 0 && x->headers.size() < MaxHeaders) {
            x->headers.append({line.first(colon).trimmed(), line.mid(colon + 1).trimmed().left(8192)});
        }
        return size * count;
    }

    // Returning less than the size given makes curl end the transfer with a write error;
    // httpRequest then treats that error as success when the head was all that was wanted or when
    // the body was cut.
    static size_t onBody(char *data, size_t size, size_t count, void *self)
    {
        auto *x = static_cast<Exchange *>(self);
        const qsizetype n = qsizetype(size * count);
        x->bodyArrived = x->bodyArrived || n > 0;
        // An answer to a redirect is not the page.
        if (x->status >= 300 && x->status < 400)
            return size * count;
        if (x->bodyLimit == 0)
            return 0; // only the head was wanted: end the transfer here
        // The whole chunk is refused when it would pass the limit: with a 1 MiB limit and
        // 1,040,000 bytes held, a 16,384-byte chunk ends the transfer and the body stays short of
        // the limit.
        if (x->body.size() + n > x->bodyLimit) {
            x->bodyCut = true;
            return 0;
        }
        x->body.append(data, n);
        return size * count;
    }

    // A nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, which curlProblem words as
    // "Stopped"; common turns progress callbacks on for this.
    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<Exchange *>(self)->stop->load() ? 1 : 0;
    }

    // Sees the FTP dialogue only because ftpLogon turns verbose mode on. The first incoming header
    // line is kept as the greeting; outgoing commands are kept cut to 64 bytes, with a PASS
    // command shown without its password. Each piece is capped at 4096 bytes.
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        auto *x = static_cast<Exchange *>(self);
        const QByteArray text = QByteArray(data, qsizetype(std::min<size_t>(size, 4096))).trimmed();
        // The reply that tells why a session failed is the one before QUIT.
        if (type == CURLINFO_HEADER_IN) {
            if (x->greeting.isEmpty())
                x->greeting = text;
            if (!x->quitting)
                x->lastReply = text;
        } else if (type == CURLINFO_HEADER_OUT) {
            x->lastCommand = text.startsWith("PASS ") ? QByteArray("PASS") : text.left(64);
            x->quitting = x->quitting || text == "QUIT";
        }
        return 0;
    }
};

// curl_slist_append returns the head of the grown list, or null and leaves the list as it was. The
// old head is released before reset because the grown list still contains it and must not be
// freed; a line that cannot be added is dropped.
void append(CurlListPtr &list, const QByteArray &line)
{
    if (curl_slist *grown = curl_slist_append(list.get(), line.constData())) {
        (void)list.release();
        list.reset(grown);
    }
}

/// What every probe sets: no signals, the stop flag, the test seams.
void common(CURL *e, Exchange &x, const ProbeSettings &s)
{
    // Signals are off so curl's timeouts can be used from worker threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, x.errorBuffer);
    // Progress callbacks are off by default in curl; they must be on for the stop flag to be
    // polled.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Exchange::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &x);
    // The connection is closed after the transfer instead of being kept for reuse.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    if (!s.caFile.isEmpty())
        curl_easy_setopt(e, CURLOPT_CAINFO, QFile::encodeName(s.caFile).constData());
    // Each connect-to rule is handed to curl unchanged; with none the option is not set.
    for (const QString &rule : s.connectTo)
        append(x.lists[0], rule.toUtf8());
    if (x.lists[0])
        curl_easy_setopt(e, CURLOPT_CONNECT_TO, x.lists[0].get());
}

// The common failures get their own wording; any other code shows curl's error buffer, or curl's
// generic text for the code when the buffer is empty. host is used only in the resolve and
// certificate cases.
QString curlProblem(CURLcode rc, const Exchange &x, int timeOutSeconds, const QString &host)
{
    const QString buffer = serverText(QByteArray(x.errorBuffer));
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Host name not found: %1").arg(visibleText(host));
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Proxy host name not found");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Cannot connect (%1)")
            .arg(buffer.isEmpty() ? QStringLiteral("refused") : buffer);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("No answer within %1 s").arg(timeOutSeconds);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Certificate not valid for %1: %2").arg(visibleText(host), buffer);
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Stopped");
    default:
        break;
    }
    return buffer.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : buffer;
}

// What a request leaves beyond the Exchange: curl's result, the first certificate's expiry text
// for https, and the address the request ended at after redirects.
struct Request
{
    CURLcode rc = CURLE_OK;
    QString expireDate;
    QString effectiveUrl;
};

// Only http and https addresses with a host pass; ftp, mailto and relative text fail.
bool isHttpAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

/// One HTTP request of a probe through the program's proxy.
Request httpRequest(const ProbeSettings &s, Exchange &x, const QUrl &url, bool head, bool follow)
{
    Request r;
    HttpClient::ensureNetworkLayer();
    const EasyPtr easy(curl_easy_init());
    CURL *e = easy.get();
    if (!e) {
        r.rc = CURLE_OUT_OF_MEMORY;
        return r;
    }
    common(e, x, s);
    curl_easy_setopt(e, CURLOPT_URL, url.toEncoded().constData());
    // Only http and https are allowed, redirect targets included.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // HTTP/1.1 is asked for explicitly, so curl does not negotiate HTTP/2.
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // Certificate details are collected so the expiry date can be read after the transfer.
    curl_easy_setopt(e, CURLOPT_CERTINFO, 1L);
    if (head)
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(MaxRedirects));
    // With a body limit, a server that announces a larger body fails at once with
    // CURLE_FILESIZE_EXCEEDED instead of sending it.
    if (x.bodyLimit > 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(x.bodyLimit));
    // The proxy is always set, an empty one included, and the no-proxy list is emptied, so only
    // the program's settings decide the proxy and none is taken from the environment.
    curl_easy_setopt(e, CURLOPT_PROXY, s.proxy.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    if (!s.proxy.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        // The proxy's CONNECT answers are kept out of onHeader, so they do not count as the
        // server's status.
        curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!s.proxyUserName.isEmpty()) {
            curl_easy_setopt(e, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, s.proxyUserName.toUtf8().constData());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, s.proxyPassword.toUtf8().constData());
        }
    }
    append(x.lists[1], "Connection: close");
    // A header with nothing after the colon removes a header curl would add by itself.
    append(x.lists[1], "Proxy-Connection:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, x.lists[1].get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Exchange::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Exchange::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &x);
    // The same limit bounds connecting and the whole request; a setting below one second counts as
    // one, and e.g. 30 s gives 30000 ms for both.
    const long limitMs = long(std::max(1, s.httpTimeOutSeconds)) * 1000;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limitMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limitMs);

    r.rc = curl_easy_perform(e);
    // Ending the transfer at the first byte of a body that was not wanted is
    // no failure: the head has arrived.
    if (r.rc == CURLE_FILESIZE_EXCEEDED)
        x.bodyCut = true;
    // A write error counts as success when only the head was wanted and a body byte had started,
    // or when the body was cut at bodyLimit; a size beyond MAXFILESIZE counts as a cut body.
    if ((r.rc == CURLE_WRITE_ERROR && ((x.bodyLimit == 0 && x.bodyArrived) || x.bodyCut)) ||
        r.rc == CURLE_FILESIZE_EXCEEDED)
        r.rc = CURLE_OK;
    // When onHeader saw no status line, curl's own response code is used.
    if (x.status == 0) {
        long code = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
        x.status = int(code);
    }
    char *effective = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        r.effectiveUrl = QString::fromUtf8(effective);
    curl_certinfo *certificates = nullptr;
    if (curl_easy_getinfo(e, CURLINFO_CERTINFO, &certificates) == CURLE_OK && certificates &&
        certificates->num_of_certs > 0) {
        // Only the first certificate of the chain is searched for its expiry line.
        for (curl_slist *field = certificates->certinfo[0]; field; field = field->next) {
            if (std::strncmp(field->data, "Expire date:", 12) == 0)
                r.expireDate = QString::fromLatin1(field->data + 12).trimmed();
        }
    }
    return r;
}

} // namespace

// The expiry text is normalised first: simplified() closes the double blank before a one-digit day
// and " GMT" is dropped, so the text fits the C-locale format. The time is taken as UTC and whole
// days are counted by integer division, which cuts toward zero: 29 days and 23 hours give 29, an
// expiry 12 hours ago gives 0. Unreadable text, an empty one included, gives no value.
std::optional<qint64> daysLeft(const QString &expireDate, const QDateTime &now)
{
    // "Dec 15 20:00:00 2027 GMT" (a one-digit day is padded with a blank).
    const QString simplified = expireDate.simplified().remove(QLatin1String(" GMT"));
    QDateTime expires = QLocale::c().toDateTime(simplified, QStringLiteral("MMM d HH:mm:ss yyyy"));
    if (!expires.isValid())
        return std::nullopt;
    expires.setTimeSpec(Qt::UTC);
    return now.secsTo(expires) / 86400;
}

HealthResult formAddress(const ProbeSettings &s, const QString &address, const std::atomic_bool &stop)
{
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    if (!isHttpAddress(url))
        return result(HealthState::Fail, address,
                      QStringLiteral("Invalid URL: not an http:// or https:// address"));

    Exchange head;
    head.stop = &stop;
    // HEAD without following redirects, so a redirect of the handler itself is seen and judged
    // below.
    Request r = httpRequest(s, head, url, true, false);
    Exchange *answer = &head;
    Exchange get;
    QString method = QStringLiteral("HEAD");
    // A server that refuses HEAD is asked by GET; only the head of its answer is read.
    if (r.rc == CURLE_OK && (head.status == 405 || head.status == 501)) {
        get.stop = &stop;
        // The expiry read during HEAD is kept in case the GET yields none.
        const QString expire = r.expireDate;
        // get has bodyLimit 0, so onBody ends the transfer at the first body byte and httpRequest
        // counts that as success.
        r = httpRequest(s, get, url, false, false);
        if (r.expireDate.isEmpty())
            r.expireDate = expire;
        answer = &get;
        method = QStringLiteral("GET");
    }
    if (r.rc != CURLE_OK)
        return result(HealthState::Fail, address,
                      curlProblem(r.rc, *answer, s.httpTimeOutSeconds, url.host()));

    const int status = answer->status;
    const QString statusText = answer->status_text() + QStringLiteral(" to ") + method;
    HealthState state = HealthState::Ok;
    QString detail = statusText;
    // A redirect is Warn when it stays on the host and Fail when it leads to another; the Location
    // is resolved against the handler's address, so a relative one counts as the same host.
    if (status >= 300 && status < 400) {
        const QByteArray location = answer->header("Location");
        const QUrl target = url.resolved(QUrl(QString::fromUtf8(location), QUrl::TolerantMode));
        const bool otherHost = target.host().compare(url.host(), Qt::CaseInsensitive) != 0;
        state = otherHost ? HealthState::Fail : HealthState::Warn;
        detail = QStringLiteral("%1: redirects to %2%3")
                     .arg(statusText, serverText(location),
                          otherHost ? QStringLiteral(" (another host); a post is not redirected")
                                    : QStringLiteral("; a post is not redirected"));
    } else if (status == 404 || status == 410) {
        state = HealthState::Fail;
        detail = statusText + QStringLiteral(": the form handler is gone");
    } else if (status == 405) {
        detail = statusText + QStringLiteral(": a form handler that takes posts only");
    } else if (status >= 400 || status < 200) {
        state = HealthState::Warn;
    }
    // Only https addresses get the certificate check, and only when the expiry text parsed; below
    // 30 days std::max raises the state to Warn in the enum's order without lowering a worse one.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        if (const std::optional<qint64> days = daysLeft(r.expireDate, QDateTime::currentDateTimeUtc())) {
            if (*days < 30) {
                state = std::max(state, HealthState::Warn);
                detail += QStringLiteral("; the certificate expires in %1 days").arg(*days);
            } else {
                detail += QStringLiteral("; certificate valid for %1 more days").arg(*days);
            }
        }
    }
    return result(state, address, detail);
}

HealthResult formDrift(const ProbeSettings &s, const QString &pageUrl, const QList<FormHandler> &handlers,
                       const std::atomic_bool &stop)
{
    const QUrl url(pageUrl.trimmed(), QUrl::TolerantMode);
    // Every reason the page cannot be read or parsed yields Warn; only missing required fields
    // fail this probe.
    if (!isHttpAddress(url))
        return result(
            HealthState::Warn, pageUrl,
            QStringLiteral("The site's web page is no http:// or https:// address: form not checked"));
    Exchange x;
    x.stop = &stop;
    x.bodyLimit = FormFields::MaxPageBytes;
    // The page is fetched with redirects followed and the body capped at MaxPageBytes.
    const Request r = httpRequest(s, x, url, false, true);
    if (r.rc != CURLE_OK)
        return result(HealthState::Warn, pageUrl,
                      QStringLiteral("The web page was not read (%1): form not checked")
                          .arg(curlProblem(r.rc, x, s.httpTimeOutSeconds, url.host())));
    if (x.bodyCut)
        return result(HealthState::Warn, pageUrl,
                      QStringLiteral("The page cannot be parsed: it is larger than %1 KiB")
                          .arg(FormFields::MaxPageBytes / 1024));
    // Any status of 300 or more, after redirects were followed, leaves the form unchecked.
    if (x.status >= 300)
        return result(HealthState::Warn, pageUrl,
                      QStringLiteral("The web page answered %1: form not checked").arg(x.status_text()));
    const QByteArray contentType = x.header("Content-Type");
    // A missing Content-Type does not stop the check; a present one must mention html.
    if (!contentType.isEmpty() && !contentType.toLower().contains("html"))
        return result(HealthState::Warn, pageUrl,
                      QStringLiteral("The page cannot be parsed: it is no HTML page (Content-Type %1)")
                          .arg(serverText(contentType)));

    // The body is decoded by HttpClient::decodeBody with the help of the Content-Type and handed
    // to the parser as UTF-8; relative actions resolve against the address the redirects ended at.
    const QByteArray utf8 = HttpClient::decodeBody(contentType, x.body).toUtf8();
    const FormFields::Page page =
        FormFields::parse(utf8, r.effectiveUrl.isEmpty() ? url.toString() : r.effectiveUrl);
    if (!page.parsed)
        return result(HealthState::Warn, pageUrl,
                      QStringLiteral("The page cannot be parsed: ") + page.problem);
    if (page.forms.isEmpty())
        return result(HealthState::Ok, pageUrl, QStringLiteral("The page has no form: nothing to compare"));
    const FormFields::Form *form = nullptr;
    const FormHandler *handler = nullptr;
    // Handlers are tried in their order and, for each, the forms in page order; the !form guard
    // keeps the first match, so the new-submission handler wins over the update one when both
    // appear.
    for (const FormHandler &h : handlers) {
        for (const FormFields::Form &f : page.forms) {
            if (!form && FormFields::sameHandler(f.action, h.address)) {
                form = &f;
                handler = &h;
            }
        }
    }
    // The message names only the first handler even when several were tried; with no handlers it
    // names none.
    if (!form)
        return result(HealthState::Ok, pageUrl,
                      QStringLiteral("No form on the page posts to %1: nothing to compare")
                          .arg(visibleText(handlers.isEmpty() ? QString() : handlers.first().address)));

    const FormFields::Drift drift = FormFields::compare(*form, handler->sentNames);
    if (drift.none())
        return result(
            HealthState::Ok, pageUrl,
            QStringLiteral("The form has every field the script sends (%1 fields)").arg(form->fields.size()));
    QStringList parts;
    if (!drift.gone.isEmpty())
        parts << QStringLiteral("the form no longer has fields the script sends: %1")
                     .arg(visibleText(drift.gone.join(QStringLiteral(", "))));
    if (!drift.requiredUnsent.isEmpty())
        parts << QStringLiteral("the form requires fields the script does not send: %1")
                     .arg(visibleText(drift.requiredUnsent.join(QStringLiteral(", "))));
    // parts is never empty here, since drift.none() was false, so detail has a first letter to
    // raise: "the form no longer has..." becomes "The form no longer has...".
    QString detail = parts.join(QStringLiteral("; "));
    detail[0] = detail.at(0).toUpper();
    // Missing required fields fail the probe; fields that are only gone warn.
    return result(drift.requiredUnsent.isEmpty() ? HealthState::Warn : HealthState::Fail, pageUrl, detail);
}

HealthResult ftpLogon(const ProbeSettings &s, const QString &server, const QString &user,
                      const QString &password, const QString &remotePath, const std::atomic_bool &stop)
{
    if (server.trimmed().isEmpty())
        return result(HealthState::Fail, server, QStringLiteral("No FTP server is set"));
    // The folder is remotePath up to and including its last slash; the file name after it is not
    // used. "/pub/incoming/file.txt" gives "/pub/incoming/", and "file.txt" gives an empty folder,
    // the logon folder.
    const qsizetype slash = remotePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : remotePath.left(slash + 1);
    const QStringList segments = folder.split(QLatin1Char('/'));
    // A ".." segment anywhere in the folder is refused before any connection.
    if (segments.contains(QLatin1String("..")))
        return result(HealthState::Fail, server,
                      QStringLiteral("The remote path %1 leads out of its folder (\"..\")")
                          .arg(visibleText(remotePath)));
    // The server, user and folder must hold no control characters, checked before they go into the
    // URL and the logon.
    for (const QChar c : server + user + folder) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return result(HealthState::Fail, server,
                          QStringLiteral("The server, user name or remote path holds a control character"));
    }
    // Each segment is percent-encoded and the slashes are kept: "/pub/incoming/" splits into "",
    // "pub", "incoming", "" and joins back to "/pub/incoming/".
    QByteArray path;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            path += '/';
        path += QUrl::toPercentEncoding(segments.at(i));
    }
    // A folder from the root is asked for as such ("CWD /pub/incoming").
    if (folder.startsWith(QLatin1Char('/')))
        path = "%2F" + path.mid(1);
    const QByteArray address = "ftp://" + server.trimmed().toUtf8() + '/' + path;

    HttpClient::ensureNetworkLayer();
    Exchange x;
    x.stop = &stop;
    const EasyPtr easy(curl_easy_init());
    CURL *e = easy.get();
    if (!e)
        return result(HealthState::Fail, server, QStringLiteral("Out of memory"));
    common(e, x, s);
    curl_easy_setopt(e, CURLOPT_URL, address.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    // FTP never goes through the program's HTTP proxy.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, password.toUtf8().constData());
    // No transfer and no listing: the logon, the folder change and QUIT.
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    // One CWD with the whole folder, not one per segment.
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    if (s.ftpTls)
        curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // Verbose mode is what feeds onDebug the replies and commands.
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Exchange::onDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &x);
    const long limitMs = long(std::max(1, s.ftpTimeOutSeconds)) * 1000;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limitMs);
    // Each single server reply must also come within the time-out, counted in whole seconds.
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, s.ftpTimeOutSeconds)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limitMs);
    const CURLcode rc = curl_easy_perform(e);

    const QString shownUser = visibleText(user);
    const QString shownFolder = folder.isEmpty() ? QStringLiteral("the logon folder") : visibleText(folder);
    const QString reply = serverText(x.lastReply);
    switch (rc) {
    case CURLE_OK:
        return result(HealthState::Ok, server,
                      QStringLiteral("Logged on as %1 and changed into %2; greeting: %3")
                          .arg(shownUser, shownFolder, serverText(x.greeting)));
    case CURLE_LOGIN_DENIED:
        return result(HealthState::Fail, server,
                      QStringLiteral("Logon refused for %1: %2").arg(shownUser, reply));
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_COULDNT_SET_TYPE:
        return result(HealthState::Fail, server,
                      QStringLiteral("Cannot change into %1: %2").arg(shownFolder, reply));
    // A time-out, an empty answer or an unreadable reply before any greeting means the server
    // never greeted within the limit; after the greeting a time-out names the last command sent,
    // and the other two fall through to the general wording.
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        if (x.greeting.isEmpty())
            return result(HealthState::Fail, server,
                          QStringLiteral("The server did not greet within %1 s").arg(s.ftpTimeOutSeconds));
        if (rc == CURLE_OPERATION_TIMEDOUT)
            return result(HealthState::Fail, server,
                          QStringLiteral("No answer from the server within %1 s (after %2)")
                              .arg(s.ftpTimeOutSeconds)
                              .arg(serverText(x.lastCommand)));
        break;
    default:
        break;
    }
    // The last reply is added except when the connection or the name lookup failed.
    QString detail = curlProblem(rc, x, s.ftpTimeOutSeconds, server);
    if (!reply.isEmpty() && rc != CURLE_COULDNT_CONNECT && rc != CURLE_COULDNT_RESOLVE_HOST)
        detail += QStringLiteral("; last reply: ") + reply;
    return result(HealthState::Fail, server, detail);
}

std::optional<QString> malformedMailAddress(const QString &raw)
{
    const QString address = raw.trimmed();
    if (address.isEmpty())
        return QStringLiteral("no address is set");
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return QStringLiteral("it holds a blank, a control character or a character beyond ASCII");
    }
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return QStringLiteral("it has no \"@\"");
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (local.isEmpty())
        return QStringLiteral("nothing stands before the \"@\"");
    if (local.size() > 64)
        return QStringLiteral("the part before the \"@\" is longer than 64 characters");
    static const QString atext = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    if (local.startsWith(QLatin1Char('.')) || local.endsWith(QLatin1Char('.')) ||
        local.contains(QLatin1String("..")))
        return QStringLiteral("the part before the \"@\" has a misplaced dot");
    for (const QChar c : local) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && !atext.contains(c))
            return QStringLiteral("the part before the \"@\" holds the character %1").arg(c);
    }
    if (domain.isEmpty())
        return QStringLiteral("no domain follows the \"@\"");
    // An address literal in brackets is accepted when it is an IPv4 address or "IPv6:" followed by
    // an IPv6 address; the in6_addr buffer is large enough for either.
    if (domain.startsWith(QLatin1Char('[')) && domain.endsWith(QLatin1Char(']'))) {
        in6_addr buffer{};
        const QByteArray literal = domain.mid(1, domain.size() - 2).toLatin1();
        if (inet_pton(AF_INET, literal.constData(), &buffer) == 1 ||
            (literal.startsWith("IPv6:") && inet_pton(AF_INET6, literal.mid(5).constData(), &buffer) == 1))
            return std::nullopt;
        return QStringLiteral("the address literal after the \"@\" is no IP address");
    }
    if (domain.size() > 253)
        return QStringLiteral("the domain is longer than 253 characters");
    // At least two labels are needed, so a bare "localhost" fails; each label holds 1 to 63
    // letters, digits or hyphens and neither starts nor ends with a hyphen.
    const QStringList labels = domain.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return QStringLiteral("the domain %1 has no dot").arg(domain);
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) ||
            label.endsWith(QLatin1Char('-')))
            return QStringLiteral("the domain %1 is no host name").arg(domain);
        for (const QChar c : label) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
                return QStringLiteral("the domain %1 holds the character %2").arg(domain, c);
        }
    }
    return std::nullopt;
}

namespace {

// Found: records of the asked type exist; NoData: the name exists without them; NoDomain: the name
// does not exist; NoAnswer: no usable answer, a resolver that did not start included.
enum class Lookup
{
    Found,
    NoData,
    NoDomain,
    NoAnswer
};

/// One query of the resolver with its own state, so threads do not share it.
struct Resolver
{
    struct __res_state state
    {
    };
    bool ready = false;

    // retrans is the wait per try in seconds and retry allows a single try; a nameServer setting
    // "host:port" replaces the system's servers with that one IPv4 server, on port 53 when the
    // port is missing or 0.
    explicit Resolver(const ProbeSettings &s)
    {
        ready = res_ninit(&state) == 0;
        if (!ready)
            return;
        state.retrans = std::max(1, s.dnsTimeOutSeconds);
        state.retry = 1;
        if (!s.nameServer.isEmpty()) {
            const QString host = s.nameServer.section(QLatin1Char(':'), 0, 0);
            const int port = s.nameServer.section(QLatin1Char(':'), 1, 1).toInt();
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(quint16(port ? port : 53));
            inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
            state.nsaddr_list[0] = address;
            state.nscount = 1;
        }
    }
    ~Resolver()
    {
        if (ready)
            res_nclose(&state);
    }

    /// The answer records of one type (the exchange names of MX records).
    Lookup query(const QByteArray &domain, int type, QStringList *exchanges = nullptr)
    {
        if (!ready)
            return Lookup::NoAnswer;
        unsigned char answer[4096];
        const int length = res_nquery(&state, domain.constData(), ns_c_in, type, answer, sizeof answer);
        if (length < 0) {
            // On failure the resolver's own h_errno tells a missing name from a missing record
            // type; anything else, timeouts included, is NoAnswer.
            switch (state.res_h_errno) {
            case HOST_NOT_FOUND:
                return Lookup::NoDomain;
            case NO_DATA:
                return Lookup::NoData;
            default:
                return Lookup::NoAnswer;
            }
        }
        ns_msg message;
        if (ns_initparse(answer, length, &message) < 0)
            return Lookup::NoAnswer;
        const int count = ns_msg_count(message, ns_s_an);
        int matching = 0;
        // Records of other types in the answer, such as a CNAME leading to the asked type, are
        // skipped and not counted.
        for (int i = 0; i < count; ++i) {
            ns_rr record;
            if (ns_parserr(&message, ns_s_an, i, &record) < 0 || ns_rr_type(record) != type)
                continue;
            ++matching;
            // MX data is a two-byte preference followed by the compressed exchange name, hence the
            // offset of 2; names are appended in answer order, not by preference.
            if (exchanges && type == ns_t_mx && ns_rr_rdlen(record) > 2) {
                char name[NS_MAXDNAME];
                if (dn_expand(ns_msg_base(message), ns_msg_end(message), ns_rr_rdata(record) + 2, name,
                              sizeof name) >= 0)
                    exchanges->append(QString::fromLatin1(name));
            }
        }
        return matching > 0 ? Lookup::Found : Lookup::NoData;
    }
};

} // namespace

HealthResult mailRecipient(const ProbeSettings &s, const QString &address)
{
    if (const std::optional<QString> problem = malformedMailAddress(address))
        return result(HealthState::Fail, address, QStringLiteral("Malformed address: ") + *problem);
    const QString domain = address.trimmed().mid(address.trimmed().lastIndexOf(QLatin1Char('@')) + 1);
    // An address literal has no domain to look up and passes on its syntax alone.
    if (domain.startsWith(QLatin1Char('[')))
        return result(HealthState::Ok, address,
                      QStringLiteral("Well formed; the domain is an address literal"));
    const QString notChecked = QStringLiteral("Well formed; domain not checked: no name server answered");
    Resolver resolver(s);
    // The domain is converted to its ASCII form for the query; an empty result fails the address.
    const QByteArray name = QUrl::toAce(domain);
    if (name.isEmpty())
        return result(HealthState::Fail, address,
                      QStringLiteral("Malformed address: the domain is no host name"));
    QStringList exchanges;
    // An unreachable name server does not fail the address: NoAnswer yields Ok with notChecked.
    switch (resolver.query(name, ns_t_mx, &exchanges)) {
    case Lookup::Found:
        // A single MX whose exchange is empty or "." is the null MX of a domain that accepts no
        // mail.
        if (exchanges.size() == 1 && (exchanges.first().isEmpty() || exchanges.first() == QLatin1String(".")))
            return result(HealthState::Fail, address,
                          QStringLiteral("The domain %1 takes no mail (null MX)").arg(domain));
        // The first MX in answer order is shown, which need not be the preferred one.
        return result(HealthState::Ok, address,
                      QStringLiteral("Well formed; mail server %1").arg(visibleText(exchanges.value(0))));
    case Lookup::NoDomain:
        return result(HealthState::Fail, address, QStringLiteral("The domain %1 does not exist").arg(domain));
    case Lookup::NoAnswer:
        return result(HealthState::Ok, address, notChecked);
    case Lookup::NoData:
        break;
    }
    // Without an MX, an A record, or else an AAAA record, still makes the domain a mail
    // destination; a missing name or record on a query moves on to the next, and no answer at all
    // ends with notChecked.
    for (const int type : {int(ns_t_a), int(ns_t_aaaa)}) {
        switch (resolver.query(name, type)) {
        case Lookup::Found:
            return result(HealthState::Ok, address,
                          QStringLiteral("Well formed; the domain has no MX record but an address record"));
        case Lookup::NoAnswer:
            return result(HealthState::Ok, address, notChecked);
        default:
            break;
        }
    }
    return result(
        HealthState::Fail, address,
        QStringLiteral("The domain %1 has no mail server (neither an MX nor an address record)").arg(domain));
}

} // namespace HealthProbes
