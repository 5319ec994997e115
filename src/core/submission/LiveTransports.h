#pragma once

#include "SubmissionTransports.h"

#include <functional>
#include <memory>

class FtpUpload;
struct MailSetup;
class RunQuestions;
class SettingsStore;
class SubmissionLog;
class AppContext;
class FormPoster;
class FtpAttempt;
class SubmissionMailer;

/// The transports of a real run. Every FTP attempt gets a window with a
/// fresh client, every HTTP post a window with a fresh client configured from
/// the settings; each is freed after its transfer, and the Submit page
/// follows it through the run monitor. Every submission e-mail gets a mail
/// form of its own, sent with the workspace's mail setup as the settings held
/// it when the run started. The FTP upload state lives as long as the run.
class LiveTransports : public SubmissionTransports
{
public:
    LiveTransports(AppContext &global, SubmissionLog &log, SettingsStore &settingsStore, RunQuestions &questions);
    ~LiveTransports() override;

    /// A dry run: the form post writes the request it would send to the
    /// site's page and succeeds; nothing goes out.
    void setDryRun(bool on) { m_dryRun = on; }
    /// Lets the user fill in the mail setup when its server is empty at
    /// sending time (the window opens its mail setup dialog).
    void setSetupPrompt(std::function<void(MailSetup &)> prompt) { m_setupPrompt = std::move(prompt); }

    void prepareRun(const ProgramSettings &settings) override;
    bool uploadAttempt(bool passive) override;
    bool postForm(bool isNew) override;
    bool sendMail(bool isNew, int row, bool copy) override;
    void abortFtp() override;
    void cancelHttp() override;
    void cancelMail() override;

private:
    AppContext &m_global;
    SubmissionLog &m_log;
    SettingsStore &m_settingsStore;
    RunQuestions &m_questions;
    std::unique_ptr<FtpUpload> m_ftp;
    FtpAttempt *m_ftpForm = nullptr;
    std::unique_ptr<FormPoster> m_http;
    SubmissionMailer *m_mailForm = nullptr;
    std::function<void(MailSetup &)> m_setupPrompt;
    bool m_dryRun = false;
};
