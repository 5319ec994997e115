#include "LiveTransports.h"

#include "FormPoster.h"
#include "FtpUpload.h"
#include "RunMonitor.h"
#include "RunQuestions.h"
#include "SubmissionLog.h"
#include "SubmissionMailer.h"
#include "SubmissionSession.h"
#include "engines/EngineLibrary.h"
#include "store/DataTree.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"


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

void LiveTransports::uploadAttempt(const SiteTransfer &site, bool passive, Done done)
{
    if (!m_ftp)
        prepareRun(m_workspace.settings);
    SubmissionLog &log = site.log ? *site.log : m_log;
    RunMonitor &monitor = site.monitor ? *site.monitor : m_session.runMonitor;
    if (m_dryRun) {
        m_ftp->WriteDryRun(&log);
        const QString line = QStringLiteral("Dry run: no FTP upload made to: ") + m_engines.engine().Name;
        log.AddLogLine(line);
        log.AddRunLogLine(line);
        done(true);
        return;
    }
    // A fresh client for every attempt, one attempt per site; Skip and Cancel
    // abort it meanwhile. The attempt takes the site's engine and texts now.
    auto form = std::make_unique<FtpAttempt>(monitor);
    monitor.follow(*form);
    form->ApplySettings(m_workspace.settings);
    form->client().setPassive(passive);
    FtpAttempt &attempt = *form;
    const int row = site.row;
    m_uploads[row] = std::move(form);
    m_ftp->UploadToSite(
        attempt,
        [this, row, &attempt, done = std::move(done)](bool ok) {
            // The form goes once its attempt has returned from this call.
            const auto found = m_uploads.find(row);
            if (found != m_uploads.end() && found->second.get() == &attempt) {
                found->second.release()->deleteLater();
                m_uploads.erase(found);
            }
            done(ok);
        },
        &log);
}

void LiveTransports::postForm(const SiteTransfer &site, Done done)
{
    // A fresh window and client for every post; the one before is gone by now.
    m_http.reset();
    m_http = std::make_unique<FormPoster>(m_engines, m_log);
    m_http->setDryRun(m_dryRun);
    m_session.runMonitor.follow(*m_http);
    if (const PasswordNotice notice = m_http->ConfigureHttpClient(m_workspace.settings, m_settingsStore))
        m_questions.passwordNotice(notice);
    const bool posted = m_http->PostHttp(site.isNew);
    m_http.reset();
    done(posted);
}

void LiveTransports::sendMail(const SiteTransfer &site, bool copy, Done done)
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
    const bool sent = form.SendSubmissionMail(site.isNew, site.row, copy);
    m_mailForm = nullptr;
    if (m_dryRun) {
        const QString line = (copy ? QStringLiteral("Dry run: no e-mail copy sent for: ")
                                   : QStringLiteral("Dry run: no e-mail sent to: ")) +
                             m_engines.engine().Name;
        m_log.AddLogLine(line);
        m_log.AddRunLogLine(line);
    }
    done(sent);
}

void LiveTransports::stop(int row, Stop how)
{
    // Skip and Cancel alike end the site's upload at once.
    if (const auto upload = m_uploads.find(row); upload != m_uploads.end())
        upload->second->abort();
    if (m_http)
        m_http->client().cancel();
    if (how == Stop::Skip && m_mailForm)
        m_mailForm->client().cancel();
}
