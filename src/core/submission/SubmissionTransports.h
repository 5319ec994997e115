#pragma once

struct ProgramSettings;

/// The three transports as a submission run uses them, for the current engine
/// and the site list entry being processed. Each call blocks until its
/// transfer ends while the application goes on processing events, so the
/// abort and cancel calls arrive from the user's clicks meanwhile. The
/// transports write their own lines to the site's report page and the run log.
///
/// The program's transports talk to the network; a dry run writes what they
/// would send instead; tests give scripted ones.
class SubmissionTransports
{
public:
    virtual ~SubmissionTransports() = default;

    /// Before the first site: the mail server and sender of this run are
    /// SMTP, EMAIL and NAME of `settings`.
    virtual void prepareRun(const ProgramSettings &settings) = 0;
    /// One FTP upload attempt with a client of its own, in passive mode or not.
    virtual bool uploadAttempt(bool passive) = 0;
    /// Configures a fresh HTTP client from the settings and posts the form.
    virtual bool postForm(bool isNew) = 0;
    /// The submission e-mail of entry `row`, or its copy to the company contact.
    virtual bool sendMail(bool isNew, int row, bool copy) = 0;

    /// Skip and Cancel: the transfer in progress ends (with a failure).
    virtual void abortFtp() = 0;
    virtual void cancelHttp() = 0;
    virtual void cancelMail() = 0;
};
