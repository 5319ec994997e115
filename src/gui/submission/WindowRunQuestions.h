#pragma once

#include "shell/WindowQuestions.h"
#include "submission/RunQuestions.h"

class QWidget;
class SettingsStore;
class SetupDialog;
struct ProgramSettings;

/// The main window answers the run's questions with its dialogs and message
/// boxes (all through Dialogs, so tests answer them), the save questions as
/// everywhere in the window.
class WindowRunQuestions : public RunQuestions
{
public:
    WindowRunQuestions(ProgramSettings &settings, SettingsStore &store, SetupDialog *setup, QWidget *window);

    /// The Settings dialog. Closing it without OK stops the run: the user
    /// would otherwise be held in a loop of dialogs with no way out.
    bool fillMailSettings() override;
    void refuse(Refusal kind, const QString &text) override;
    Reply ask(const QString &question) override { return m_windowQuestions.ask(question); }
    bool attempt(const std::function<void()> &save) override { return m_windowQuestions.attempt(save); }
    void showError(const QString &line1, const QString &line2) override
    {
        m_windowQuestions.showError(line1, line2);
    }
    bool confirmRun(const VerificationFigures &figures) override;
    bool confirmCancel() override;
    void offerReport(const QString &mainPagePath, const RunFigures &figures) override;
    void passwordNotice(const PasswordNotice &notice) override;
    /// The mail setup dialog.
    void editMailSetup(MailSetup &setup) override;

private:
    ProgramSettings &m_settings;
    SettingsStore &m_store;
    SetupDialog *m_setup;
    QWidget *m_window;
    WindowQuestions m_windowQuestions;
};
