#include "LiveTransports.h"

#include "FtpUpload.h"
#include "FormPoster.h"
#include "RunQuestions.h"
#include "RunReportLog.h"
#include "SubmissionLog.h"
#include "SubmissionMailer.h"
#include "engines/EngineLibrary.h"
#include "reports/RunMonitor.h"
#include "shell/AppContext.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"

LiveTransports::LiveTransports(AppContext &global, SubmissionLog &log, SettingsStore &settingsStore,
                               RunQuestions &questions)
    : m_global(global), m_log(log), m_settingsStore(settingsStore), m_questions(questions)
{
}

LiveTransports::~LiveTransports() = default;

void LiveTransports::prepareRun(const ProgramSettings &)
{
    Workspace &workspace = m_global.workspace();
    // The mail server password comes from the credential store only for a
    // run that may send; the setup then holds what the settings hold now.
    if (!m_dryRun) {
        if (const PasswordNotice notice = m_settingsStore.ProvideSmtpPassword(workspace.settings))
            m_questions.passwordNotice(notice);
    }
    workspace.mailSetup.fill(workspace.settings);
    m_ftp = std::make_unique<FtpUpload>(*m_global.engineLibrary(), m_global.workspace().application,
                                        m_global.filesDirectory(), m_log);
}

bool LiveTransports::uploadAttempt(bool)
{
    if (!m_ftp)
        prepareRun(m_global.workspace().settings);
    if (m_dryRun) {
        m_ftp->WriteDryRun();
        const QString line =
            QStringLiteral("Dry run: no FTP upload made to: ") + m_global.engineLibrary()->engine().Name;
        m_log.AddLogLine(line);
        m_log.AddRunLogLine(line);
        return true;
    }
    Workspace &workspace = m_global.workspace();
    // A fresh client for every attempt; Skip and Cancel abort it meanwhile.
    FtpAttempt form(workspace.runMonitor);
    RunReportLog::follow(form, workspace.runMonitor);
    form.ApplySettings(workspace.settings);
    m_ftpForm = &form;
    const bool uploaded = m_ftp->UploadToSite(form);
    m_ftpForm = nullptr;
    return uploaded;
}

bool LiveTransports::postForm(bool isNew)
{
    Workspace &workspace = m_global.workspace();
    // A fresh window and client for every post; the one before is gone by now.
    m_http.reset();
    m_http = std::make_unique<FormPoster>(*m_global.engineLibrary(), m_log);
    m_http->setDryRun(m_dryRun);
    RunReportLog::follow(*m_http, workspace.runMonitor);
    if (const PasswordNotice notice = m_http->ConfigureHttpClient(workspace.settings, m_settingsStore))
        m_questions.passwordNotice(notice);
    const bool posted = m_http->PostHttp(isNew);
    m_http.reset();
    return posted;
}

bool LiveTransports::sendMail(bool isNew, int row, bool copy)
{
    Workspace &workspace = m_global.workspace();
    // A form of its own for every message; Skip cancels it meanwhile, Cancel
    // lets it finish.
    SubmissionMailer form(*m_global.engineLibrary(), m_log, workspace, workspace.mailSetup,
                   m_global.filesDirectory());
    RunReportLog::follow(form, workspace.runMonitor);
    const SubmissionRun &run = workspace.run;
    form.setSkipRequested([&run] { return run.SkipRequested; });
    if (m_setupPrompt)
        form.setSetupPrompt(m_setupPrompt);
    // A dry run writes the message to the site's page instead.
    form.setDryRun(m_dryRun);
    m_mailForm = &form;
    const bool sent = form.SendSubmissionMail(isNew, row, copy);
    m_mailForm = nullptr;
    if (m_dryRun) {
        const QString line = (copy ? QStringLiteral("Dry run: no e-mail copy sent for: ")
                                   : QStringLiteral("Dry run: no e-mail sent to: ")) +
                             m_global.engineLibrary()->engine().Name;
        m_log.AddLogLine(line);
        m_log.AddRunLogLine(line);
    }
    return sent;
}

void LiveTransports::abortFtp()
{
    if (m_ftpForm)
        m_ftpForm->FTP1.abort();
}

void LiveTransports::cancelHttp()
{
    if (m_http)
        m_http->HTTP1.cancel();
}

void LiveTransports::cancelMail()
{
    if (m_mailForm)
        m_mailForm->msSMTP1.cancel();
}
