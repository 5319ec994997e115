#pragma once

#include "SiteList.h"
#include "SiteResults.h"
#include "platform/Questions.h"

#include <QString>

struct MailSetup;
struct PasswordNotice;

/// What the confirmation before a run shows: the application, its company
/// and the seven pre-run counts.
struct VerificationFigures
{
    QString application;
    QString company;
    PostCounts counts;
};

/// The questions a submission run asks and the refusals it reports, beside
/// the save questions every part asks. The window answers them with its
/// dialogs, the command line from its options, tests with scripted answers;
/// the run itself never opens a window.
class RunQuestions : public Questions
{
public:
    enum class Refusal
    {
        /// An application check: a plain message box.
        Plain,
        /// The category check and "no sites": an error box after the beep.
        Error
    };

    /// SMTP, EMAIL or NAME is empty: lets the user fill them in (the window
    /// opens the Settings dialog). The run asks again until all three are
    /// set; false stops the run (nobody can fill them in).
    virtual bool fillMailSettings() = 0;
    /// The run will not start, for the reason in `text`.
    virtual void refuse(Refusal kind, const QString &text) = 0;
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
    /// A submission e-mail is to go out and the mail setup names no server:
    /// lets the user fill it in (the window opens its mail setup dialog).
    /// Nobody can by default.
    virtual void editMailSetup(MailSetup &setup) { Q_UNUSED(setup) }
};
