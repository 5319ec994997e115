#pragma once

#include <QString>

#include <functional>

struct ProgramSettings;
class RunMonitor;
class SubmissionLog;

/// The site a transfer of a run belongs to, and where what it does is shown.
struct SiteTransfer
{
    /// The site list entry being posted.
    int row = -1;
    QString site;
    /// "New" rather than "Update": the new-submission texts of the engine.
    bool isNew = true;
    /// Follows the transfer's statuses, FTP transcript and answer document:
    /// the Submit page's own monitor when one site runs at a time, one of the
    /// site's own while several run at once.
    RunMonitor *monitor = nullptr;
    /// The site's report pages and its run-log lines.
    SubmissionLog *log = nullptr;
};

/// The three transports as a submission run uses them. Each call starts a
/// transfer of one site and returns at once; the transfer ends by calling
/// `done` exactly once (a transport may call it before it returns, the run
/// takes it in afterwards). When a call is made the engine library has the
/// site's engine selected and the run's current row is the site's: a
/// transport takes what it needs of them then, since with several sites at
/// once they belong to another site by the time its transfer ends. The
/// transports write their own lines to the site's log.
///
/// The program's transports talk to the network; a dry run writes what they
/// would send instead; tests give scripted ones.
class SubmissionTransports
{
public:
    using Done = std::function<void(bool ok)>;

    virtual ~SubmissionTransports() = default;

    /// Before the first site: the mail server and sender of this run are
    /// SMTP, EMAIL and NAME of `settings`.
    virtual void prepareRun(const ProgramSettings &settings) = 0;
    /// One FTP upload attempt with a client of its own, in passive mode or not.
    virtual void uploadAttempt(const SiteTransfer &site, bool passive, Done done) = 0;
    /// Configures a fresh HTTP client from the settings and posts the form.
    virtual void postForm(const SiteTransfer &site, Done done) = 0;
    /// The submission e-mail of the site's entry, or its copy to the company contact.
    virtual void sendMail(const SiteTransfer &site, bool copy, Done done) = 0;

    enum class Stop
    {
        /// Skip: the site's transfer in progress, whatever it is, ends at once with a failure.
        Skip,
        /// Cancel: the site's FTP upload and form post end at once; a mail going out finishes.
        Cancel
    };
    /// Ends the transfer of the site of `row` in progress, if any; its `done` follows.
    virtual void stop(int row, Stop how) = 0;
};
