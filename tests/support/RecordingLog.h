#pragma once

#include "submission/SubmissionLog.h"

#include <QStringList>

/// Keeps what a transport writes: the lines of the open report page and the run log.
class RecordingLog : public SubmissionLog
{
public:
    void BeginSitePage(const QString &) override { page.clear(); }
    void AddLogLine(const QString &text) override { page.append(text); }
    void EndSitePage(const QString &, const QString &) override {}
    void AddRunLogLine(const QString &text) override { runLog.append(text); }

    QStringList page;
    QStringList runLog;
};
