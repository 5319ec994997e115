/*
 * Builds close-query handlers whose question maps the Yes/No/Cancel message box to CloseQuery
 * replies through a lambda; each save attempt runs through Dialogs::GuardedWithWaitCursor.
 */
#include "SaveQuestions.h"

#include "Dialogs.h"

CloseQuery::Handlers saveQuestionHandlers()
{
    CloseQuery::Handlers handlers;
    handlers.ask = [](const QString &question) {
        switch (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, question,
                                        Dialogs::Buttons::YesNoCancel)) {
        case Dialogs::Answer::Yes:
            return CloseQuery::Reply::Yes;
        case Dialogs::Answer::No:
            return CloseQuery::Reply::No;
        // Anything but Yes or No is taken as Cancel.
        default:
            return CloseQuery::Reply::Cancel;
        }
    };
    handlers.attempt = &Dialogs::GuardedWithWaitCursor;
    return handlers;
}
