#include "LiveTransports.h"

#include "FormPoster.h"
#include "FtpUpload.h"
#include "RunQuestions.h"
#include "SubmissionLog.h"
#include "SubmissionMailer.h"
#include "SubmissionSession.h"
#include "engines/EngineLibrary.h"
#include "store/DataTree.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"

#include <QEventLoop>

LiveTransports::LiveTransports(EngineLibrary &engines, Workspace &workspace, SubmissionSession &session,
                               const DataTree &tree, SubmissionLog &log, SettingsStore &settingsStore,
                               RunQuestions &questions)
    : m_engines(engines), m_workspace(workspace), m_session(session), m_tree(tree), m_log(log),
      m_settingsStore(settingsStore), m_questions(questions)
{
}

LiveTransports::~LiveTransports() = default;

void LiveTransports::prepareRun(const ProgramSettings &)
{
    // The mail server password comes from the credential store only for a
    // run that may send; the setup then holds what the settings hold now.
    if (!m_dryRun) {
        if (const PasswordNotice notice = m_settingsStore.ProvideSmtpPassword(m_workspace.settings))
            m_questions.passwordNotice(notice);
    }
    m_session.mailSetup.fill(m_workspace.settings);
    m_ftp = std::make_unique<FtpUpload>(m_engines, m_workspace.application, m_tree.filesDirectory(), m_log);
}

bool LiveTransports::uploadAttempt(bool)
{
    if (!m_ftp)
        prepareRun(m_workspace.settings);
    if (m_dryRun) {
        m_ftp->WriteDryRun();
        const QString line = QStringLiteral("Dry run: no FTP upload made to: ") + m_engines.engine().Name;
        m_log.AddLogLine(line);
        m_log.AddRunLogLine(line);
        return true;
    }
    // A fresh client for every attempt; Skip and Cancel abort it meanwhile.
    FtpAttempt form(m_session.runMonitor);
    m_session.runMonitor.follow(form);
    form.ApplySettings(m_workspace.settings);
    m_ftpForm = &form;
    bool uploaded = false;
    QEventLoop loop;
    m_ftp->UploadToSite(form, [&](bool ok) {
        uploaded = ok;
        loop.quit();
    });
    loop.exec();
    m_ftpForm = nullptr;
    return uploaded;
}

bool LiveTransports::postForm(bool isNew)
{
    // A fresh window and client for every post; the one before is gone by now.
    m_http.reset();
    m_http = std::make_unique<FormPoster>(m_engines, m_log);
    m_http->setDryRun(m_dryRun);
    m_session.runMonitor.follow(*m_http);
    if (const PasswordNotice notice = m_http->ConfigureHttpClient(m_workspace.settings, m_settingsStore))
        m_questions.passwordNotice(notice);
    const bool posted = m_http->PostHttp(isNew);
    m_http.reset();
    return posted;
}

bool LiveTransports::sendMail(bool isNew, int row, bool copy)
{
    // A form of its own for every message; Skip cancels it meanwhile, Cancel
    // lets it finish.
    SubmissionMailer form(m_engines, m_log, m_workspace, m_session.siteList, m_session.mailSetup,
                          m_tree.filesDirectory());
    m_session.runMonitor.follow(form);
    const SubmissionRun &run = m_session.run;
    form.setSkipRequested([&run] { return run.skipRequested(); });
    form.setQuestions(&m_questions);
    // A dry run writes the message to the site's page instead.
    form.setDryRun(m_dryRun);
    m_mailForm = &form;
    const bool sent = form.SendSubmissionMail(isNew, row, copy);
    m_mailForm = nullptr;
    if (m_dryRun) {
        const QString line = (copy ? QStringLiteral("Dry run: no e-mail copy sent for: ")
                                   : QStringLiteral("Dry run: no e-mail sent to: ")) +
                             m_engines.engine().Name;
        m_log.AddLogLine(line);
        m_log.AddRunLogLine(line);
    }
    return sent;
}

void LiveTransports::abortFtp()
{
    if (m_ftpForm)
        m_ftpForm->abort();
}

void LiveTransports::cancelHttp()
{
    if (m_http)
        m_http->client().cancel();
}

void LiveTransports::cancelMail()
{
    if (m_mailForm)
        m_mailForm->client().cancel();
}
