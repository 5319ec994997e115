#pragma once

#include "SiteList.h"
#include "reports/SiteResults.h"

#include <QString>

struct PasswordNotice;

/// What the confirmation before a run shows: the application, its company
/// and the seven pre-run counts.
struct VerificationFigures
{
    QString application;
    QString company;
    PostCounts counts;
};

/// The questions a submission run asks and the refusals it reports. The
/// window answers them with its dialogs, the command line from its options,
/// tests with scripted answers; the run itself never opens a window.
class RunQuestions
{
public:
    enum class Reply
    {
        Yes,
        No,
        Cancel
    };
    enum class Refusal
    {
        /// An application check: a plain message box.
        Plain,
        /// The category check and "no sites": an error box after the beep.
        Error
    };

    virtual ~RunQuestions() = default;

    /// SMTP, EMAIL or NAME is empty: lets the user fill them in (the window
    /// opens the Settings dialog). The run asks again until all three are
    /// set; false stops the run (nobody can fill them in).
    virtual bool fillMailSettings() = 0;
    /// The run will not start, for the reason in `text`.
    virtual void refuse(Refusal kind, const QString &text) = 0;
    /// "Would you like to save %s?" with Yes, No and Cancel.
    virtual Reply askSave(const QString &question) = 0;
    /// The Submission Verification dialog: true for "Start Submission".
    virtual bool confirmRun(const VerificationFigures &figures) = 0;
    /// "Sure you want to cancel all posts?": true for Yes.
    virtual bool confirmCancel() = 0;
    /// At the end of a run: offers the main page of the report
    /// ("Submission Process Done. View Report?", with the run's figures) and
    /// opens it on Yes.
    virtual void offerReport(const QString &mainPagePath, const RunFigures &figures) = 0;
    /// A trouble with the proxy password that the user should know of.
    virtual void passwordNotice(const PasswordNotice &notice) = 0;
};
