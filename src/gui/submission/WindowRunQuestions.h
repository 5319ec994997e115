#pragma once

#include "submission/RunQuestions.h"

class QWidget;
class SettingsStore;
struct ProgramSettings;

/// The main window answers the run's questions with its dialogs and message
/// boxes (all through Dialogs, so tests answer them).
class WindowRunQuestions : public RunQuestions
{
public:
    WindowRunQuestions(ProgramSettings &settings, SettingsStore &store, QWidget *window);

    /// The Settings dialog. Closing it without OK stops the run: the user
    /// would otherwise be held in a loop of dialogs with no way out.
    bool fillMailSettings() override;
    void refuse(Refusal kind, const QString &text) override;
    Reply askSave(const QString &question) override;
    bool confirmRun(const VerificationFigures &figures) override;
    bool confirmCancel() override;
    void offerReport(const QString &mainPagePath, const RunFigures &figures) override;
    void passwordNotice(const PasswordNotice &notice) override;

private:
    ProgramSettings &m_settings;
    SettingsStore &m_store;
    QWidget *m_window;
};
