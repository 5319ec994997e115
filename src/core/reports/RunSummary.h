#pragma once

#include "submission/SubmissionRun.h"

#include <QJsonObject>
#include <QString>

class ReportWriter;

/// What a finished run tells a program that started it (`sendora-cli submit
/// --json`): the application, the counts of the main report page, the report,
/// and for each site of the run its transports, its result, its run-log lines
/// and its pages. A site the run never reached is not in it; one whose turn
/// came after a Cancel is, as "not attempted".
namespace RunSummary {

/// The result of one site in words: "succeeded", "failed", "skipped",
/// "cancelled", "failed, cancelled" or "not attempted".
QString resultText(const SiteOutcome &outcome);

QJsonObject json(const SubmissionRun &run, const ReportWriter &reports, const QString &application,
                 SubmissionRun::Outcome outcome);

} // namespace RunSummary
