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

void LiveTransports::uploadAttempt(const SiteTransfer &, bool, Done done)
{
    if (!m_ftp)
        prepareRun(m_workspace.settings);
    if (m_dryRun) {
        m_ftp->WriteDryRun();
        const QString line = QStringLiteral("Dry run: no FTP upload made to: ") + m_engines.engine().Name;
        m_log.AddLogLine(line);
        m_log.AddRunLogLine(line);
        done(true);
        return;
    }
    // A fresh client for every attempt; Skip and Cancel abort it meanwhile.
    FtpAttempt form(m_session.runMonitor);
    m_session.runMonitor.follow(form);
    form.ApplySettings(m_workspace.settings);
    m_ftpForm = &form;
    const bool uploaded = m_ftp->UploadToSite(form);
    m_ftpForm = nullptr;
    done(uploaded);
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
    if (m_ftpForm)
        m_ftpForm->client().abort();
    if (const auto it = m_posts.find(row); it != m_posts.end())
        it->second->client().cancel();
    if (const auto it = m_mails.find(row); how == Stop::Skip && it != m_mails.end())
        it->second->client().cancel();
}
