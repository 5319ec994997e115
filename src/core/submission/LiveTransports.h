#pragma once

#include "SubmissionTransports.h"

#include <map>
#include <memory>

class FtpUpload;
class RunQuestions;
class SettingsStore;
class SubmissionLog;
class DataTree;
class EngineLibrary;
class SubmissionSession;
class Workspace;
class FormPoster;
class FtpAttempt;
class SubmissionMailer;

/// The transports of a real run. Every FTP attempt gets a window with a
/// fresh client, every HTTP post a window with a fresh client configured from
/// the settings (one per site in flight); each is freed after its transfer,
/// and the Submit page follows it through the site's monitor. Every
/// submission e-mail gets a mail form of its own, sent with the workspace's mail setup as the settings held
/// it when the run started. The FTP upload state lives as long as the run;
/// each site has an upload attempt of its own, so several sites may upload
/// at once, and each writes to its site's monitor and log.
class LiveTransports : public SubmissionTransports
{
public:
    LiveTransports(EngineLibrary &engines, Workspace &workspace, SubmissionSession &session,
                   const DataTree &tree, SubmissionLog &log, SettingsStore &settingsStore,
                   RunQuestions &questions);
    ~LiveTransports() override;

    /// A dry run: the form post writes the request it would send to the
    /// site's page and succeeds; nothing goes out.
    void setDryRun(bool on) { m_dryRun = on; }

    void prepareRun(const ProgramSettings &settings) override;
    void uploadAttempt(const SiteTransfer &site, bool passive, Done done) override;
    void postForm(const SiteTransfer &site, Done done) override;
    void sendMail(const SiteTransfer &site, bool copy, Done done) override;
    void stop(int row, Stop how) override;

private:
    EngineLibrary &m_engines;
    Workspace &m_workspace;
    SubmissionSession &m_session;
    const DataTree &m_tree;
    SubmissionLog &m_log;
    SettingsStore &m_settingsStore;
    RunQuestions &m_questions;
    std::unique_ptr<FtpUpload> m_ftp;
    /// The FTP attempts in flight by site list row; they go before m_ftp.
    std::map<int, std::unique_ptr<FtpAttempt>> m_uploads;
    /// The form posts and mails in flight, by site list row.
    std::map<int, std::unique_ptr<FormPoster>> m_posts;
    std::map<int, std::unique_ptr<SubmissionMailer>> m_mails;
    bool m_dryRun = false;
};
