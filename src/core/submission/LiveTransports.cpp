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
    // A fresh window and client for every post, one per site in flight. The
    // post takes the engine's texts as it starts; its end reads none of them.
    SubmissionLog &log = site.log ? *site.log : m_log;
    auto poster = std::make_unique<FormPoster>(m_engines, log);
    FormPoster &form = *poster;
    form.setDryRun(m_dryRun);
    (site.monitor ? *site.monitor : m_session.runMonitor).follow(form);
    if (const PasswordNotice notice = form.ConfigureHttpClient(m_workspace.settings, m_settingsStore))
        m_questions.passwordNotice(notice);
    const int row = site.row;
    QObject::connect(&form, &FormPoster::finished, &form, [this, row, done = std::move(done)](bool posted) {
        // The poster goes once its signal has returned.
        if (const auto it = m_posts.find(row); it != m_posts.end()) {
            it->second.release()->deleteLater();
            m_posts.erase(it);
        }
        done(posted);
    });
    m_posts[row] = std::move(poster);
    form.PostHttp(site.isNew);
}

void LiveTransports::sendMail(const SiteTransfer &site, bool copy, Done done)
{
    // A form of its own for every message, one per site in flight; Skip
    // cancels it meanwhile, Cancel lets it finish. The message is built from
    // the engine as it starts.
    SubmissionLog &log = site.log ? *site.log : m_log;
    auto mailer = std::make_unique<SubmissionMailer>(m_engines, log, m_workspace, m_session.siteList,
                                                     m_session.mailSetup, m_tree.filesDirectory());
    SubmissionMailer &form = *mailer;
    (site.monitor ? *site.monitor : m_session.runMonitor).follow(form);
    const SubmissionRun &run = m_session.run;
    form.setSkipRequested([&run] { return run.skipRequested(); });
    form.setQuestions(&m_questions);
    // A dry run writes the message to the site's page instead.
    form.setDryRun(m_dryRun);
    QString dryRunLine;
    if (m_dryRun) {
        dryRunLine = (copy ? QStringLiteral("Dry run: no e-mail copy sent for: ")
                           : QStringLiteral("Dry run: no e-mail sent to: ")) +
                     m_engines.engine().Name;
    }
    const int row = site.row;
    QObject::connect(&form, &SubmissionMailer::finished, &form,
                     [this, row, &log, dryRunLine, done = std::move(done)](bool sent) {
                         if (const auto it = m_mails.find(row); it != m_mails.end()) {
                             it->second.release()->deleteLater();
                             m_mails.erase(it);
                         }
                         if (!dryRunLine.isEmpty()) {
                             log.AddLogLine(dryRunLine);
                             log.AddRunLogLine(dryRunLine);
                         }
                         done(sent);
                     });
    m_mails[row] = std::move(mailer);
    form.SendSubmissionMail(site.isNew, site.row, copy);
}

void LiveTransports::stop(int row, Stop how)
{
    // Skip and Cancel alike end the site's upload and post at once; a mail
    // going out is ended by Skip only.
    if (const auto upload = m_uploads.find(row); upload != m_uploads.end())
        upload->second->abort();
    if (const auto it = m_posts.find(row); it != m_posts.end())
        it->second->client().cancel();
    if (const auto it = m_mails.find(row); how == Stop::Skip && it != m_mails.end())
        it->second->client().cancel();
}
