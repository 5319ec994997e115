#pragma once

#include "HealthResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

/// How the probes reach the network: the program's settings as a run would
/// use them, and the seams of the tests.
struct ProbeSettings
{
    /// The longest wait of one HTTP request, and of one FTP session, in seconds.
    int httpTimeOutSeconds = 60;
    int ftpTimeOutSeconds = 60;
    /// The HTTP proxy as host, a colon and port; empty for none.
    QString proxy;
    QString proxyUserName;
    QString proxyPassword;
    /// Ask the FTP server for TLS (AUTH TLS), going on in the clear without it.
    bool ftpTls = false;

    // Test seams: the certificate authorities trusted (the system's when
    // empty), host names led to other addresses ("host:port:addr:port"), and
    // the name server asked ("127.0.0.1:PORT"; the system's when empty).
    QString caFile;
    QStringList connectTo;
    QString nameServer;
    /// The longest wait for one name server answer, in seconds.
    int dnsTimeOutSeconds = 4;
};

/// The probes of a site health check. Each blocks its caller (a worker
/// thread) until it has its answer, its time-out has passed or `stop` is set,
/// sends nothing that submits (no form data, no file, no message) and returns
/// the probe's state and detail; the caller fills in the site and the probe.
namespace HealthProbes {

/// A form handler's address: name lookup, connection, the TLS certificate
/// (valid for the host, days left), and the status of a HEAD, or of a GET
/// when the server refuses HEAD. Redirects are reported, not followed.
HealthResult formAddress(const ProbeSettings &settings, const QString &url, const std::atomic_bool &stop);

/// A form handler's address and the field names the engine's script sends to it.
struct FormHandler
{
    QString address;
    QStringList sentNames;
};

/// The first form on a web page that posts to one of `handlers` (tried in
/// order), against the field names the script for that handler sends.
/// Redirects of the page are followed; at most FormFields::MaxPageBytes are read.
HealthResult formDrift(const ProbeSettings &settings, const QString &pageUrl,
                       const QList<FormHandler> &handlers, const std::atomic_bool &stop);

/// Connects to an FTP server ("host" or "host:port"), reads its greeting,
/// logs on, changes into the folder of `remotePath` (the part up to its last
/// "/", from the root when it begins with "/") and quits. No listing, no upload.
HealthResult ftpLogon(const ProbeSettings &settings, const QString &server, const QString &user,
                      const QString &password, const QString &remotePath, const std::atomic_bool &stop);

/// A recipient address: well formed, and its domain has a mail server (an MX
/// record, else an address record) when a name server answers.
HealthResult mailRecipient(const ProbeSettings &settings, const QString &address);

/// Why an address is not a well-formed mailbox ("user@example.com"), or
/// nothing when it is one.
std::optional<QString> malformedMailAddress(const QString &address);

/// The days from now to a certificate's "Expire date" as curl gives it
/// ("Dec 15 20:00:00 2027 GMT"); nothing when it cannot be read.
std::optional<qint64> daysLeft(const QString &expireDate, const QDateTime &now);

} // namespace HealthProbes
