#pragma once

#include "MailSetup.h"
#include "RunMonitor.h"
#include "SiteList.h"
#include "SubmissionRun.h"

struct ApplicationProfile;

/// What a submission works with between runs: the current application's
/// site list, the run with its counters, the monitor of what the Submit page
/// shows and the mail setup. The window's and the command line's start-up own
/// one for the program's life.
class SubmissionSession
{
public:
    /// The site list follows `application` as the windows edit it.
    explicit SubmissionSession(const ApplicationProfile &application);

    SubmissionSession(const SubmissionSession &) = delete;
    SubmissionSession &operator=(const SubmissionSession &) = delete;

    /// The current application's site list with its changed mark and building
    /// state; its compatibility rules read the application as shown.
    SiteList siteList;
    /// The run state and the counters of the Submit page; the counters follow
    /// the site list's post flags.
    SubmissionRun run{siteList};
    /// The run log, the FTP transcript, the last HTTP response and the HTTP
    /// status lines of the Submit page.
    RunMonitor runMonitor;
    /// The mail setup the run fills from the settings and the setup dialog edits.
    MailSetup mailSetup;
};
