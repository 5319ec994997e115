#pragma once

#include "CurlRequest_p.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <memory>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
class PumpedRequest;

/// The curl transfers of one thread in one multi handle, moved by the
/// thread's event loop: curl names the sockets it waits on and the time it
/// wants to be called back, a pair of socket notifiers per socket and one
/// single-shot timer call it then. Nothing here waits or polls.
///
/// A finished transfer leaves the multi handle before its request hears of
/// it, so the request's end may delete it, or start or stop any other
/// request. curl's own callbacks never call back into the multi handle: a
/// request stopped from inside one of them (a slot of a signal emitted from
/// there) leaves the multi handle once curl has returned.
class CurlPump : public QObject
{
    Q_OBJECT

public:
    /// The pump of the calling thread, made on first use.
    static CurlPump &forThisThread();
    ~CurlPump() override;

    /// The transfers in the multi handle now.
    int running() const { return int(m_requests.size()); }

private:
    friend class PumpedRequest;
    CurlPump();

    bool add(PumpedRequest *request);
    void remove(PumpedRequest *request);

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *socketData);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void dispatchFinished();

    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };
    struct Entry
    {
        PumpedRequest *request = nullptr;
        quint64 serial = 0;
    };

    CurlRequest::MultiPtr m_multi;
    QTimer m_timer;
    std::unordered_map<curl_socket_t, Watch> m_sockets;
    QHash<CURL *, Entry> m_requests;
    quint64 m_serial = 0;
    /// Inside curl_multi_socket_action, and the handles to take out after it.
    bool m_inCurl = false;
    std::vector<CURL *> m_leaving;
};

/// A curl request run by the thread's pump: start() hands it over and
/// returns at once; its end comes by ended(), from the event loop, never
/// from inside start(). While it runs, a watchdog timer ends it once nothing
/// moved for the time limitWaits() gave (counted from sinceActivity, which
/// the request restarts with every byte).
class PumpedRequest : public CurlRequest
{
public:
    PumpedRequest();
    /// Leaves the pump (an unfinished transfer drops its connection).
    ~PumpedRequest() override;

    /// Puts the request into the thread's pump; false when out of memory
    /// (ended() is not called then).
    bool start();
    /// Takes it out of the pump at once; ended() is not called. The request
    /// must not be deleted from inside a curl callback.
    void stop();
    bool running() const { return m_running; }

protected:
    /// The transfer ended by itself (curl's result), or the watchdog ended
    /// it (CURLE_OPERATION_TIMEDOUT). The request is out of the pump.
    virtual void ended(CURLcode result) = 0;

private:
    friend class CurlPump;
    void finish(CURLcode result);
    void checkActivity();

    QTimer m_watchdog;
    bool m_running = false;
};
