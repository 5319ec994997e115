#pragma once

#include "HealthPlan.h"
#include "HealthProbes.h"
#include "HealthResult.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <atomic>

/// Runs the probes of a health check, several at once on worker threads,
/// never two of one server at the same moment, and hands every result back
/// on the thread that owns this object (by a queued signal), so a window or
/// the command line follows it without waiting. Every probe's wait is
/// bounded by its time-out; stop() ends the probes in progress within about a
/// second, drops their results and those not started.
class SiteHealthCheck : public QObject
{
    Q_OBJECT

public:
    /// A few at once: enough to hide the waits of slow servers, few enough
    /// to look like one person's browser to each of them.
    static constexpr int DefaultJobs = 6;
    static constexpr int MaxJobs = 32;

    explicit SiteHealthCheck(const ProbeSettings &settings, int jobs = DefaultJobs,
                             QObject *parent = nullptr);
    /// Stops and waits for the probes in progress.
    ~SiteHealthCheck() override;

    /// Starts the probes; does nothing while a check runs.
    void start(const QList<HealthJob> &jobs);
    void stop();
    bool running() const { return m_running > 0 || !m_pending.isEmpty(); }
    int total() const { return m_total; }
    int done() const { return m_done; }
    /// The results so far, in the order they arrived.
    const QList<HealthResult> &results() const { return m_results; }

signals:
    void resultReady(const HealthResult &result);
    void progressChanged(int done, int total);
    /// Every probe has ended, or stop() was called and the running ones ended.
    void finished(bool stopped);

private:
    void dispatch();
    void jobDone(const HealthResult &result, const QString &server);

    ProbeSettings m_settings;
    int m_jobs;
    QThreadPool m_pool;
    std::atomic_bool m_stop{false};
    QList<HealthJob> m_pending;
    QSet<QString> m_busyServers;
    int m_running = 0;
    int m_total = 0;
    int m_done = 0;
    bool m_stopped = false;
    QList<HealthResult> m_results;
};

/// The last health results of each site for the run of the program, which
/// the site list shows as a mark in its row tooltips.
class SiteHealthRecord : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Forgets the results of these sites (a new check of them begins).
    void clear(const QStringList &sites);
    void add(const HealthResult &result);
    QList<HealthResult> results(const QString &site) const { return m_results.value(site); }
    bool has(const QString &site) const { return m_results.contains(site); }
    /// One line for a tooltip: "Site health, 14:02: fail (FTP: Logon refused ...)";
    /// empty for a site that was not checked in this run of the program.
    QString mark(const QString &site) const;

signals:
    void changed(const QString &site);

private:
    QHash<QString, QList<HealthResult>> m_results;
};
