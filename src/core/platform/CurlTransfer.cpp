#include "CurlTransfer_p.h"

#include <QCoreApplication>
#include <QPointer>

namespace CurlTransfer {

void append(ListPtr &list, const QByteArray &line)
{
    curl_slist *grown = curl_slist_append(list.get(), line.constData());
    if (grown) {
        (void)list.release();
        list.reset(grown);
    }
}

Outcome run(CURLM *multi, QObject *client, const bool &cancelRequested, const QElapsedTimer &sinceActivity,
            qint64 limitMs)
{
    QPointer<QObject> alive(client);
    Outcome outcome;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE)
                outcome.result = message->data.result;
        }
        if (!alive) {
            outcome.destroyed = true;
            return outcome;
        }
        if (outcome.result)
            return outcome;
        if (cancelRequested)
            outcome.stopped = Outcome::Stop::Canceled;
        else if (limitMs > 0 && sinceActivity.hasExpired(limitMs))
            outcome.stopped = Outcome::Stop::TimedOut;
        if (outcome.stopped != Outcome::Stop::None)
            return outcome;
        curl_multi_poll(multi, nullptr, 0, 30, nullptr);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!alive) {
            outcome.destroyed = true;
            return outcome;
        }
    }
}

} // namespace CurlTransfer
