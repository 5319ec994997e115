#include "CurlPump.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <utility>
#include <vector>

CurlPump &CurlPump::forThisThread()
{
    // The pump of the application's thread goes with the application (its
    // timer and notifiers belong to the application's event dispatcher);
    // any other thread's goes when the thread ends.
    struct Holder
    {
        QPointer<CurlPump> pump;
        ~Holder() { delete pump.data(); }
    };
    static thread_local Holder holder;
    if (!holder.pump) {
        holder.pump = new CurlPump;
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            holder.pump->setParent(app);
    }
    return *holder.pump;
}

CurlPump::CurlPump()
{
    CurlRequest::loadNetworkLayer();
    m_multi.reset(curl_multi_init());
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    if (CURLM *multi = m_multi.get()) {
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &CurlPump::onSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &CurlPump::onTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    }
}

CurlPump::~CurlPump()
{
    // Requests still running outlive the pump only at the thread's end:
    // they are let go without their end.
    for (const Entry &entry : std::as_const(m_requests)) {
        curl_multi_remove_handle(m_multi.get(), entry.request->easy());
        entry.request->m_running = false;
    }
    m_requests.clear();
    m_multi.reset();
    for (auto &[socket, w] : m_sockets) {
        delete w.read;
        delete w.write;
    }
}

bool CurlPump::add(PumpedRequest *request)
{
    if (!m_multi || curl_multi_add_handle(m_multi.get(), request->easy()) != CURLM_OK)
        return false;
    m_requests.insert(request->easy(), {request, ++m_serial});
    return true;
}

void CurlPump::remove(PumpedRequest *request)
{
    if (m_requests.remove(request->easy()) == 0)
        return;
    if (m_inCurl)
        m_leaving.push_back(request->easy());
    else
        curl_multi_remove_handle(m_multi.get(), request->easy());
}

int CurlPump::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *)
{
    static_cast<CurlPump *>(self)->watch(socket, what);
    return 0;
}

int CurlPump::onTimer(CURLM *, long timeoutMs, void *self)
{
    // Called from inside curl: only the timer is set here; curl is called
    // back from the event loop, also for a time-out of 0.
    auto *pump = static_cast<CurlPump *>(self);
    if (timeoutMs < 0)
        pump->m_timer.stop();
    else
        pump->m_timer.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

void CurlPump::watch(curl_socket_t socket, int what)
{
    // A notifier that goes may be the one whose signal runs now: it is
    // disabled at once and deleted from the event loop.
    const auto drop = [](QSocketNotifier *&notifier) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
            notifier = nullptr;
        }
    };
    if (what == CURL_POLL_REMOVE) {
        if (auto it = m_sockets.find(socket); it != m_sockets.end()) {
            drop(it->second.read);
            drop(it->second.write);
            m_sockets.erase(it);
        }
        return;
    }
    Watch &w = m_sockets[socket];
    const auto need = [&](QSocketNotifier *&notifier, QSocketNotifier::Type type, bool wanted, int event) {
        if (!wanted) {
            drop(notifier);
            return;
        }
        if (!notifier) {
            notifier = new QSocketNotifier(qintptr(socket), type, this);
            connect(notifier, &QSocketNotifier::activated, this,
                    [this, socket, event] { act(socket, event); });
        }
        notifier->setEnabled(true);
    };
    need(w.read, QSocketNotifier::Read, what == CURL_POLL_IN || what == CURL_POLL_INOUT, CURL_CSELECT_IN);
    need(w.write, QSocketNotifier::Write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, CURL_CSELECT_OUT);
}

void CurlPump::act(curl_socket_t socket, int events)
{
    int running = 0;
    m_inCurl = true;
    curl_multi_socket_action(m_multi.get(), socket, events, &running);
    m_inCurl = false;
    for (CURL *easy : std::exchange(m_leaving, {}))
        curl_multi_remove_handle(m_multi.get(), easy);
    dispatchFinished();
}

void CurlPump::dispatchFinished()
{
    // Every finished transfer is collected first: an end may start, stop or
    // delete requests, which changes the multi handle's messages.
    struct Finished
    {
        CURL *easy;
        quint64 serial;
        CURLcode result;
    };
    std::vector<Finished> finished;
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi.get(), &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto it = m_requests.constFind(message->easy_handle);
        if (it != m_requests.cend())
            finished.push_back({message->easy_handle, it->serial, message->data.result});
    }
    for (const Finished &f : finished) {
        // A request deleted or stopped by an earlier end is gone from the map
        // (a new one with the same handle address has another serial).
        const auto it = m_requests.constFind(f.easy);
        if (it == m_requests.cend() || it->serial != f.serial)
            continue;
        PumpedRequest *request = it->request;
        remove(request);
        request->finish(f.result);
    }
}

PumpedRequest::PumpedRequest()
{
    m_watchdog.setSingleShot(true);
    m_watchdog.callOnTimeout([this] { checkActivity(); });
}

PumpedRequest::~PumpedRequest()
{
    stop();
}

bool PumpedRequest::start()
{
    if (m_running || !valid())
        return false;
    sinceActivity.start();
    if (!CurlPump::forThisThread().add(this))
        return false;
    m_running = true;
    if (limitMs() > 0)
        m_watchdog.start(int(limitMs()));
    return true;
}

void PumpedRequest::stop()
{
    m_watchdog.stop();
    if (!m_running)
        return;
    m_running = false;
    CurlPump::forThisThread().remove(this);
}

void PumpedRequest::finish(CURLcode result)
{
    m_watchdog.stop();
    m_running = false;
    ended(result);
}

void PumpedRequest::checkActivity()
{
    if (!m_running)
        return;
    const qint64 idle = sinceActivity.elapsed();
    if (idle < limitMs()) {
        m_watchdog.start(int(limitMs() - idle));
        return;
    }
    CurlPump::forThisThread().remove(this);
    finish(CURLE_OPERATION_TIMEDOUT);
}
