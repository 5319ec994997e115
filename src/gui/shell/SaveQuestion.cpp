/*
 * Turns the Yes/No/Cancel message box into CloseQuery replies, and pairs that question with the
 * wait-cursor error guard for the saves.
 */
#include "SaveQuestion.h"

#include "Dialogs.h"

namespace SaveQuestion {

CloseQuery::Reply Ask(const QString &question)
{
    switch (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation, question,
                                    Dialogs::Buttons::YesNoCancel)) {
    case Dialogs::Answer::Yes:
        return CloseQuery::Reply::Yes;
    case Dialogs::Answer::No:
        return CloseQuery::Reply::No;
    // Any answer other than Yes or No counts as Cancel, so nothing is discarded without an
    // explicit No.
    default:
        return CloseQuery::Reply::Cancel;
    }
}

CloseQuery::Handlers handlers()
{
    CloseQuery::Handlers result;
    result.ask = &Ask;
    result.attempt = &Dialogs::GuardedWithWaitCursor;
    return result;
}

} // namespace SaveQuestion
