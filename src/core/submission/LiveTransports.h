#pragma once

#include "SubmissionTransports.h"

#include <memory>

class RunMonitor;
class RunQuestions;
class SettingsStore;
class SubmissionLog;
class TEngBuild;
class THTTPFrm;
struct ProgramSettings;

/// The transports of a real run: every HTTP post gets a window of its own
/// with a fresh client, configured from the settings and freed after the
/// post; the Submit page follows each through the run monitor.
class LiveTransports : public SubmissionTransports
{
public:
    LiveTransports(TEngBuild &engines, SubmissionLog &log, RunMonitor &monitor, ProgramSettings &settings,
                   SettingsStore &settingsStore, RunQuestions &questions);
    ~LiveTransports() override;

    /// A dry run: each transport writes what it would send to the site's
    /// page and succeeds, and nothing goes out.
    void setDryRun(bool on) { m_dryRun = on; }

    void prepareRun(const ProgramSettings &settings) override;
    bool uploadAttempt(bool passive) override;
    bool postForm(bool isNew) override;
    bool sendMail(bool isNew, int row, bool copy) override;
    void abortFtp() override;
    void cancelHttp() override;
    void cancelMail() override;

private:
    TEngBuild &m_engines;
    SubmissionLog &m_log;
    RunMonitor &m_monitor;
    ProgramSettings &m_settings;
    SettingsStore &m_settingsStore;
    RunQuestions &m_questions;
    std::unique_ptr<THTTPFrm> m_http;
    bool m_dryRun = false;
};
