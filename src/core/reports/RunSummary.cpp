/*
 * Builds a JSON summary of a finished run. It writes one object per recorded site outcome, with
 * the result worded by resultText and the page paths in native separators, then wraps them with
 * the report writer's run-wide counts and main page path.
 */
#include "RunSummary.h"

#include "platform/VisibleText.h"
#include "reports/ReportWriter.h"

#include <QDir>
#include <QJsonArray>

namespace RunSummary {

QString resultText(const SiteOutcome &o)
{
    // The checks run in priority order. An unattempted site reads "not attempted" whatever its
    // other flags say, and skipping outranks cancellation.
    if (!o.attempted)
        return QStringLiteral("not attempted");
    if (o.skipped)
        return QStringLiteral("skipped");
    // A cancelled site that still ended ok reads "cancelled"; one that also failed reads "failed,
    // cancelled".
    if (o.cancelled)
        return o.ok ? QStringLiteral("cancelled") : QStringLiteral("failed, cancelled");
    return o.ok ? QStringLiteral("succeeded") : QStringLiteral("failed");
}

QJsonObject json(const SubmissionRun &run, const ReportWriter &reports, const QString &application,
                 SubmissionRun::Outcome outcome)
{
    QJsonArray sites;
    for (const SiteOutcome &o : run.outcomes()) {
        QJsonObject pages;
        // Pages map each transport kind the site used to its page path, so a site with no
        // transports gets an empty object.
        for (const QString &kind : o.transports)
            pages.insert(kind, QDir::toNativeSeparators(reports.sitePagePath(o.site, kind)));
        sites.append(QJsonObject{
            // A site's name may come from an archive of engines.
            {QStringLiteral("site"), VisibleText::of(o.site)},
            {QStringLiteral("submit"), o.submit},
            {QStringLiteral("transports"), QJsonArray::fromStringList(o.transports)},
            {QStringLiteral("result"), resultText(o)},
            {QStringLiteral("ok"), o.ok},
            {QStringLiteral("ftpAttempts"), o.ftpAttempts},
            {QStringLiteral("log"), QJsonArray::fromStringList(o.log)},
            {QStringLiteral("pages"), pages},
        });
    }
    // The cancelled flag comes from the outcome argument, not from the site records, and the two
    // counts are the report writer's own.
    return QJsonObject{
        {QStringLiteral("application"), application},
        {QStringLiteral("dryRun"), run.dryRun()},
        {QStringLiteral("cancelled"), outcome == SubmissionRun::Outcome::Cancelled},
        {QStringLiteral("succeeded"), reports.successCount()},
        {QStringLiteral("failed"), reports.failureCount()},
        {QStringLiteral("report"), QDir::toNativeSeparators(reports.mainPagePath())},
        {QStringLiteral("sites"), sites},
    };
}

} // namespace RunSummary
