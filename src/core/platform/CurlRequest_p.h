#pragma once

#include "CurlHandles.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>

class QObject;

/// What the network clients share of libcurl: one easy handle, the settings
/// every client makes alike (protocols, certificate authorities, proxy
/// policy, time-outs), and the words of its end.
///
/// A client's transfer derives from it and hears curl through the hooks it
/// overrides: progressed() once the progress is followed, conversation() once
/// the conversation is. A PumpedRequest (CurlPump.h) runs it on the thread's
/// curl pump; a worker thread may run the easy handle with curl_easy_perform.
class CurlRequest
{
public:
    using EasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;
    using MultiPtr = std::unique_ptr<CURLM, CurlMultiDeleter>;
    using ListPtr = CurlListPtr;

    /// Appends a line to a curl list (the list stays as it was when out of memory).
    static void append(ListPtr &list, const QByteArray &line);

    /// Loads the network layer once per process.
    static void loadNetworkLayer();

    /// Loads the network layer and makes the easy handle.
    CurlRequest();
    virtual ~CurlRequest();
    CurlRequest(const CurlRequest &) = delete;
    CurlRequest &operator=(const CurlRequest &) = delete;

    /// Runs the transfer to its end on the calling thread, a worker's, and
    /// returns curl's code. The connection stays in this request's cache for
    /// the next call, as curl_easy_perform keeps it. Unlike curl_easy_perform
    /// it never sits out a whole second while curl has a step to take but no
    /// socket to wait on (curl 7.88 does so, now and then, between an FTP
    /// server's EPSV answer and the data connection). `connection`, when
    /// given, receives the connection's socket at the end (CURL_SOCKET_BAD
    /// when curl closed it).
    CURLcode performHere(curl_socket_t *connection = nullptr);

    /// The easy handle was made: false when out of memory.
    bool valid() const { return bool(m_easy); }
    CURL *easy() const { return m_easy.get(); }

    /// What every client sets: only `protocols` (curl's list, "http,https"),
    /// no signals, curl's words of a failure into errorBuffer, and no proxy
    /// (never one from the environment) until useProxy() names one.
    void setUp(const char *protocols);
    /// The certificate authorities trusted: those of `path`; when it is
    /// empty, those of the file the environment variable SSL_CERT_FILE names
    /// (OpenSSL's convention for a private set); else the system's.
    void trust(const QString &path);
    /// The proxy as curl takes it ("host:port"); empty for none. No host
    /// bypasses it, and nothing is taken from the environment.
    void useProxy(const QByteArray &proxy);
    /// Host names led to other addresses ("host:port:connect-host:connect-port").
    void leadTo(const QStringList &rules);
    /// Bounds every wait by `limit` (nothing for 0): the connection, each
    /// reply of a server to a command, a server's connection back (active
    /// FTP), and the data, which must move at TransferLimits::MinimalRate at
    /// least. curl counts a reply's wait and the rate in whole seconds: a limit
    /// between them is rounded up there; a pumped request's watchdog keeps it
    /// to the millisecond.
    void limitWaits(std::chrono::milliseconds limit);
    /// progressed() hears curl's progress, which also lets the transfer be
    /// ended from there.
    void followProgress();
    /// conversation() hears the lines that go out and come in (commands,
    /// replies, headers) and curl's notes; never the data itself.
    void followConversation();

    /// The message of a transfer ended by its time-out: no answer at all when
    /// nothing moved for the whole time, else too slow.
    QString timeOutMessage() const;
    /// curl's words for `code`: what it wrote into the error buffer, else its
    /// text for the code.
    QString curlText(CURLcode code) const;

    qint64 limitMs() const { return m_limitMs; }

    /// Restarted by every byte that moves; the time-out counts from it.
    QElapsedTimer sinceActivity;
    char errorBuffer[CURL_ERROR_SIZE] = {};

protected:
    virtual int progressed(curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow);
    virtual void conversation(curl_infotype type, const QByteArray &data);
    /// performHere() is about to wait up to `wantedMs` for the network (-1:
    /// until curl's own limit); returns how long it may (news held for the
    /// program's thread goes out in time).
    virtual long mayWait(long wantedMs) { return wantedMs; }

private:
    static int onProgress(void *self, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                          curl_off_t upNow);
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self);

    EasyPtr m_easy;
    ListPtr m_connectTo;
    qint64 m_limitMs = 0;
    /// performHere()'s multi handle and connection cache; it goes first, so
    /// its connections are closed while the easy handle still stands.
    MultiPtr m_multi;
};
