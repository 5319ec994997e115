/*
 * Runs a list of health jobs on a thread pool, at most m_jobs at once and never two for one
 * server, and counts and collects their results on the owning thread. start fills m_pending and
 * calls dispatch. dispatch moves runnable jobs into the pool. Each worker queues jobDone back to
 * this object, which frees the job's server, records the result and dispatches again. finished is
 * emitted once nothing is pending or running. stop and the destructor set m_stop, which the probes
 * poll.
 */
#include "SiteHealthCheck.h"

#include <QLocale>
#include <QMetaObject>
#include <QTime>

SiteHealthCheck::SiteHealthCheck(const ProbeSettings &settings, int jobs, QObject *parent)
    : QObject(parent), m_settings(settings), m_jobs(std::clamp(jobs, 1, MaxJobs))
{
    qRegisterMetaType<HealthResult>();
    m_pool.setMaxThreadCount(m_jobs);
    // The HTML parser frees its tree recursively; a deeply nested page needs
    // a deeper stack than a thread gets by default.
    m_pool.setStackSize(64 * 1024 * 1024);
}

SiteHealthCheck::~SiteHealthCheck()
{
    // Workers capture this, so the destructor must stop them and wait for them before the members
    // go away. Clearing m_pending first keeps further jobs from being started.
    m_stop = true;
    m_pending.clear();
    m_pool.waitForDone();
}

void SiteHealthCheck::start(const QList<HealthJob> &jobs)
{
    if (running())
        return;
    m_stop = false;
    m_stopped = false;
    m_pending = jobs;
    m_busyServers.clear();
    m_results.clear();
    m_total = int(jobs.size());
    m_done = 0;
    emit progressChanged(m_done, m_total);
    // With no jobs no worker would ever call jobDone, so finished is emitted here instead.
    if (jobs.isEmpty()) {
        emit finished(false);
        return;
    }
    dispatch();
}

void SiteHealthCheck::stop()
{
    if (!running())
        return;
    m_stop = true;
    m_stopped = true;
    m_pending.clear();
    // When probes are still running, the last jobDone emits finished(true) instead.
    if (m_running == 0)
        emit finished(true);
}

void SiteHealthCheck::dispatch()
{
    // i advances only past jobs whose server is busy. takeAt moves the next job into slot i. For
    // jobs on servers A, A, B, the first A is taken, the second A is skipped, and B is taken.
    for (qsizetype i = 0; i < m_pending.size() && m_running < m_jobs;) {
        const HealthJob &job = m_pending.at(i);
        if (m_busyServers.contains(job.server)) {
            ++i;
            continue;
        }
        HealthJob taken = m_pending.takeAt(i);
        m_busyServers.insert(taken.server);
        ++m_running;
        // The body runs on a pool thread. It reads m_settings, which is not changed while a check
        // runs, and m_stop, which is atomic. All bookkeeping is left to jobDone.
        m_pool.start([this, job = std::move(taken)] {
            HealthResult result = job.run(m_settings, m_stop);
            result.site = job.site;
            result.probe = job.probe;
            result.checkedAt = QDateTime::currentDateTime();
            const QString server = job.server;
            // The queued call brings the result back to this object's thread, so m_running,
            // m_busyServers and m_results are changed only there.
            QMetaObject::invokeMethod(
                this, [this, result, server] { jobDone(result, server); }, Qt::QueuedConnection);
        });
    }
}

void SiteHealthCheck::jobDone(const HealthResult &result, const QString &server)
{
    --m_running;
    // The server is freed before dispatch, so a skipped job for the same server can start now.
    m_busyServers.remove(server);
    // A probe cut short by stop() has no result worth showing.
    if (!m_stopped) {
        ++m_done;
        m_results.append(result);
        emit resultReady(result);
        emit progressChanged(m_done, m_total);
    }
    if (!m_pending.isEmpty()) {
        dispatch();
        return;
    }
    // Pending jobs may all be waiting on busy servers, so finished waits until none are running.
    if (m_running == 0)
        emit finished(m_stopped);
}

void SiteHealthRecord::clear(const QStringList &sites)
{
    for (const QString &site : sites) {
        // changed is emitted only for sites that had results.
        if (m_results.remove(site) > 0)
            emit changed(site);
    }
}

void SiteHealthRecord::add(const HealthResult &result)
{
    m_results[result.site].append(result);
    emit changed(result.site);
}

QString SiteHealthRecord::mark(const QString &site) const
{
    const auto it = m_results.constFind(site);
    if (it == m_results.cend() || it->isEmpty())
        return {};
    const HealthState worst = worstState(*it);
    QDateTime last;
    QString firstBad;
    for (const HealthResult &r : *it) {
        last = std::max(last, r.checkedAt);
        // The detail comes from the first result, in arrival order, that has the worst state. When
        // every result is Ok, there is no detail.
        if (firstBad.isEmpty() && r.state == worst && worst != HealthState::Ok)
            firstBad = HealthResult::probeCaption(r.probe) + QStringLiteral(": ") + r.detail;
    }
    // The symbols are indexed by int(worst), so their order has to follow Ok, Warn, Fail. For
    // example, an Ok result and a Warn result from FTP give "⚠ Site health, 14:02: warn (FTP: …)".
    static const char *const symbols[] = {"\u2714", "\u26A0", "\u2716"};
    QString line = QString::fromUtf8(symbols[int(worst)]) + QStringLiteral(" Site health, ") +
                   QLocale::system().toString(last.time(), QLocale::ShortFormat) + QStringLiteral(": ") +
                   HealthResult::stateName(worst);
    if (!firstBad.isEmpty())
        line += QStringLiteral(" (") + firstBad + QLatin1Char(')');
    return line;
}
