/*
 * Gives the network clients curl's time-out settings, the texts for a timed-out transfer, list
 * appending, and a wait loop for one transfer that lets Qt events run. The caller adds its easy
 * handle to a multi handle, then calls run(), and acts on the returned Outcome; when `destroyed`
 * is set, nothing of the client may be touched.
 */
#include "CurlTransfer_p.h"

#include "TransferLimits.h"

#include <QCoreApplication>
#include <QPointer>

QString TransferLimits::noAnswerText(int seconds)
{
    return QStringLiteral("No answer from the server for %1 s").arg(seconds);
}

QString TransferLimits::tooSlowText(int seconds)
{
    return QStringLiteral("Less than %1 bytes a second moved for %2 s").arg(MinimalRate).arg(seconds);
}

namespace CurlTransfer {

void limitWaits(CURL *easy, int seconds)
{
    if (seconds <= 0)
        return;
    // Connect and accept limits take milliseconds, the reply limit and the low-speed time whole
    // seconds: 30 gives 30000 ms and 30 s.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(seconds) * 1000);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(seconds));
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, long(seconds) * 1000);
    // A trickle keeps a connection from ever being idle: below this rate
    // for the whole time-out, the transfer is given up as stalled.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, TransferLimits::MinimalRate);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, long(seconds));
}

QString timeOutMessage(int seconds, const QElapsedTimer &sinceActivity)
{
    // curl's own checks fire a little after the mark; a byte within the
    // time-out means the transfer was moving, only too slowly.
    const bool idle = !sinceActivity.isValid() || sinceActivity.hasExpired(qint64(seconds) * 1000 - 500);
    return idle ? TransferLimits::noAnswerText(seconds) : TransferLimits::tooSlowText(seconds);
}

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
        // A slot run from curl's callbacks or from processEvents may delete the client; the
        // QPointer is null then.
        if (!alive) {
            outcome.destroyed = true;
            return outcome;
        }
        // This tests presence, not the code: CURLE_OK also ends the wait.
        if (outcome.result)
            return outcome;
        if (cancelRequested)
            outcome.stopped = Outcome::Stop::Canceled;
        else if (limitMs > 0 && sinceActivity.hasExpired(limitMs))
            outcome.stopped = Outcome::Stop::TimedOut;
        if (outcome.stopped != Outcome::Stop::None)
            return outcome;
        // Waits up to 30 ms for the sockets, then handles events for up to 20 ms, so the interface
        // stays live.
        curl_multi_poll(multi, nullptr, 0, 30, nullptr);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!alive) {
            outcome.destroyed = true;
            return outcome;
        }
    }
}

} // namespace CurlTransfer
