#pragma once

#include <QList>
#include <QString>

/// What became of one site of a run, as the report's site list and the run's
/// closing question show it.
enum class SiteResult
{
    /// Everything attempted for the site succeeded (a site without any transport too).
    Succeeded,
    /// A transport of the site failed.
    Failed,
    /// The user skipped the site.
    Skipped,
    /// The run never attempted the site: Cancel ended it first, or the site
    /// was set to post and passed over.
    NotAttempted,
};

/// "succeeded", "failed", "skipped", "not attempted".
QString siteResultText(SiteResult result);

/// How many sites of a run ended in each result.
struct RunFigures
{
    int succeeded = 0;
    int failed = 0;
    int skipped = 0;
    int notAttempted = 0;

    void add(SiteResult result);
    static RunFigures of(const QList<SiteResult> &results);
    /// "3 succeeded, 1 failed, 1 skipped"; ", 2 not attempted" follows when
    /// there are such sites.
    QString text() const;

    bool operator==(const RunFigures &) const = default;
};
