#pragma once

#include "platform/Questions.h"

/// The window's answers to the core's questions: "Would you like to save %s?"
/// in a message box with Yes, No and Cancel, every save run by the general
/// error handler under the wait cursor, errors in the error dialog. All go
/// through Dialogs, so tests answer them.
class WindowQuestions : public Questions
{
public:
    /// The window's answers hold no state: everyone may use this one.
    static WindowQuestions &instance();

    Reply ask(const QString &question) override;
    bool attempt(const std::function<void()> &save) override;
    void showError(const QString &line1, const QString &line2) override;
};
