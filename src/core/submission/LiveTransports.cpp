#include "LiveTransports.h"

#include "HttpPost.h"
#include "RunQuestions.h"
#include "RunReportLog.h"
#include "SubmissionLog.h"
#include "engines/EngineBuilder.h"
#include "reports/RunMonitor.h"
#include "store/SettingsStore.h"

LiveTransports::LiveTransports(TEngBuild &engines, SubmissionLog &log, RunMonitor &monitor,
                               ProgramSettings &settings, SettingsStore &settingsStore,
                               RunQuestions &questions)
    : m_engines(engines), m_log(log), m_monitor(monitor), m_settings(settings),
      m_settingsStore(settingsStore), m_questions(questions)
{
}

LiveTransports::~LiveTransports() = default;

void LiveTransports::prepareRun(const ProgramSettings &) {}

bool LiveTransports::uploadAttempt(bool)
{
    const QString line = QStringLiteral("FTP upload is not available: ") + m_engines.engine().Name;
    m_log.AddLogLine(line);
    m_log.AddRunLogLine(line);
    return false;
}

bool LiveTransports::postForm(bool isNew)
{
    // A fresh window and client for every post; the one before is gone by now.
    m_http.reset();
    m_http = std::make_unique<THTTPFrm>(m_engines, m_log);
    m_http->setDryRun(m_dryRun);
    RunReportLog::follow(*m_http, m_monitor);
    if (const PasswordNotice notice = m_http->ConfigureHttpClient(m_settings, m_settingsStore))
        m_questions.passwordNotice(notice);
    const bool posted = m_http->PostHttp(isNew);
    m_http.reset();
    return posted;
}

bool LiveTransports::sendMail(bool, int, bool)
{
    const QString line = QStringLiteral("E-mail submission is not available: ") + m_engines.engine().Name;
    m_log.AddLogLine(line);
    m_log.AddRunLogLine(line);
    return false;
}

void LiveTransports::abortFtp() {}

void LiveTransports::cancelHttp()
{
    if (m_http)
        m_http->HTTP1.cancel();
}

void LiveTransports::cancelMail() {}
