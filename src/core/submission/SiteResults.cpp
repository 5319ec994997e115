/*
 * Turns per-site outcomes into words and a run summary: RunFigures counts each outcome, and text()
 * writes the counts as one line.
 */
#include "SiteResults.h"

QString siteResultText(SiteResult result)
{
    switch (result) {
    case SiteResult::Succeeded:
        return QStringLiteral("succeeded");
    case SiteResult::Failed:
        return QStringLiteral("failed");
    case SiteResult::Skipped:
        return QStringLiteral("skipped");
    case SiteResult::NotAttempted:
        // NotAttempted breaks out of the switch to share the fallback return, which also covers
        // any value outside the enumeration.
        break;
    }
    return QStringLiteral("not attempted");
}

void RunFigures::add(SiteResult result)
{
    switch (result) {
    case SiteResult::Succeeded:
        ++succeeded;
        return;
    case SiteResult::Failed:
        ++failed;
        return;
    case SiteResult::Skipped:
        ++skipped;
        return;
    case SiteResult::NotAttempted:
        ++notAttempted;
        return;
    }
}

RunFigures RunFigures::of(const QList<SiteResult> &results)
{
    RunFigures figures;
    for (const SiteResult result : results)
        figures.add(result);
    return figures;
}

QString RunFigures::text() const
{
    const auto figure = [](int count, SiteResult result) {
        return QString::number(count) + QLatin1Char(' ') + siteResultText(result);
    };
    // Succeeded, failed and skipped always appear, even at zero, and not attempted appears only
    // when positive; counts 3, 1, 0, 0 give "3 succeeded, 1 failed, 0 skipped".
    QString text = figure(succeeded, SiteResult::Succeeded) + QStringLiteral(", ") +
                   figure(failed, SiteResult::Failed) + QStringLiteral(", ") +
                   figure(skipped, SiteResult::Skipped);
    if (notAttempted > 0)
        text += QStringLiteral(", ") + figure(notAttempted, SiteResult::NotAttempted);
    return text;
}
