#pragma once

#include "submission/SubmissionRun.h"

#include <QEventLoop>
#include <QTimer>

/// Starts `run` and lets the event loop move it until it ends; the outcome
/// of the start when it was refused, else how the run ended (Started when it
/// did not end within `limitMs`).
inline SubmissionRun::Outcome runToEnd(SubmissionRun &run, int limitMs = 120000)
{
    QEventLoop loop;
    QObject::connect(&run, &SubmissionRun::ended, &loop, &QEventLoop::quit);
    const SubmissionRun::Outcome started = run.start();
    if (started != SubmissionRun::Outcome::Started)
        return started;
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    if (run.outcome() == SubmissionRun::Outcome::Started)
        loop.exec();
    return run.outcome();
}
