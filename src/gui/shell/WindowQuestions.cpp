/*
 * Routes the core's questions to Dialogs: confirmations become a Reply, saves run guarded under
 * the wait cursor, and errors go to the error dialog.
 */
#include "WindowQuestions.h"

#include "Dialogs.h"

WindowQuestions &WindowQuestions::instance()
{
    static WindowQuestions questions;
    return questions;
}

Reply WindowQuestions::ask(const QString &question)
{
    switch (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, question,
                                    Dialogs::Buttons::YesNoCancel)) {
    case Dialogs::Answer::Yes:
        return Reply::Yes;
    case Dialogs::Answer::No:
        return Reply::No;
    // Cancel and any other answer the box gives both count as Cancel.
    default:
        return Reply::Cancel;
    }
}

bool WindowQuestions::attempt(const std::function<void()> &save)
{
    return Dialogs::GuardedWithWaitCursor(save);
}

void WindowQuestions::showError(const QString &line1, const QString &line2)
{
    Dialogs::ShowErrorDialog(line1, line2);
}
