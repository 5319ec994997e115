/*
 * Answers the run's questions with the main window's dialogs and message boxes, all shown through
 * Dialogs, and turns each answer into a bool. The ask, attempt and showError questions are passed
 * on to m_windowQuestions.
 */
#include "WindowRunQuestions.h"

#include "SetupDialog.h"
#include "SubmissionVerifyDialog.h"

#include "reports/ReportWriter.h"
#include "shell/Dialogs.h"
#include "store/SettingsDialog.h"
#include "submission/SubmissionRun.h"

using Dialogs::Answer;
using Dialogs::Buttons;
using Dialogs::MessageKind;

WindowRunQuestions::WindowRunQuestions(ProgramSettings &settings, SettingsStore &store, SetupDialog *setup,
                                       QWidget *window)
    : m_settings(settings), m_store(store), m_setup(setup), m_window(window)
{
}

bool WindowRunQuestions::fillMailSettings()
{
    SettingsDialog form(m_settings, m_store, m_window);
    return Dialogs::ExecDialog(form);
}

void WindowRunQuestions::refuse(Refusal kind, const QString &text)
{
    // Only Refusal::Error gets an error box; every other kind gets a plain message.
    Dialogs::ShowMessageBox(kind == Refusal::Error ? MessageKind::Error : MessageKind::Plain, text);
}

bool WindowRunQuestions::confirmRun(const VerificationFigures &figures)
{
    // Returns whether the verification dialog was accepted, that is, whether the user chose Start
    // Submission rather than Cancel.
    SubmissionVerifyDialog form(figures, m_window);
    return Dialogs::ExecDialog(form);
}

bool WindowRunQuestions::confirmCancel()
{
    return Dialogs::ShowMessageBox(MessageKind::Confirmation, SubmissionRun::cancelQuestion(),
                                   Buttons::YesNo) == Answer::Yes;
}

void WindowRunQuestions::offerReport(const QString &mainPagePath, const RunFigures &figures)
{
    // The report's main page opens only when the user answers Yes.
    if (Dialogs::ShowMessageBox(MessageKind::Confirmation, SubmissionRun::reportQuestion(figures),
                                Buttons::YesNo) == Answer::Yes)
        Dialogs::OpenLocalPage(mainPagePath);
}

void WindowRunQuestions::passwordNotice(const PasswordNotice &notice)
{
    SettingsDialog::ReportPassword(notice);
}

void WindowRunQuestions::editMailSetup(MailSetup &setup)
{
    // Without a setup dialog, the mail setup is left as it was.
    if (m_setup)
        m_setup->Execute(setup);
}
