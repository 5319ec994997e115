#pragma once

#include "CurlHandles.h"

#include <QElapsedTimer>

#include <curl/curl.h>

#include <memory>
#include <optional>

class QObject;

/// What the network clients share of libcurl: owners of its handles, and the
/// wait for one transfer that keeps the user interface live.
namespace CurlTransfer {

using EasyPtr = std::unique_ptr<CURL, CurlEasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, CurlMultiDeleter>;
using ListPtr = CurlListPtr;

/// Appends a line to a curl list (the list stays as it was when out of memory).
void append(ListPtr &list, const QByteArray &line);

struct Outcome
{
    /// curl's result when the transfer ended by itself.
    std::optional<CURLcode> result;
    /// Why the wait was given up (the transfer is unfinished then).
    enum class Stop
    {
        None,
        Canceled,
        TimedOut
    } stopped = Stop::None;
    /// The client was destroyed by a slot during the wait: touch nothing.
    bool destroyed = false;
};

/// Bounds every wait of `easy` by `seconds` (nothing for 0): the connection,
/// each reply of a server to a command, a server's connection back (active
/// FTP), and the data, which must move at TransferLimits::MinimalRate at least.
void limitWaits(CURL *easy, int seconds);

/// The message of a transfer ended by its time-out: no answer at all when
/// nothing moved for the whole time, else too slow.
QString timeOutMessage(int seconds, const QElapsedTimer &sinceActivity);

/// Runs the transfer added to `multi` until it ends, `cancelRequested` is set
/// or nothing moved for `limitMs` (counted from `sinceActivity`, which the
/// client restarts with every byte; 0 for no limit), letting the application
/// process its events meanwhile. `client` is watched: when a slot destroys it
/// the wait ends at once with `destroyed` set.
Outcome run(CURLM *multi, QObject *client, const bool &cancelRequested, const QElapsedTimer &sinceActivity,
            qint64 limitMs);

} // namespace CurlTransfer
