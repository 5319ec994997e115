#pragma once

#include "Dialogs.h"

#include <QList>

#include <optional>

class QWidget;

/// What the dialogs share behind Dialogs.h: the test script's state (the
/// replies given, the questions asked), the parent of a dialog and the
/// folder of the last file chosen.
namespace DialogScriptState {

struct Reply
{
    DialogScript::Question::Kind kind;
    Dialogs::Answer answer = Dialogs::Answer::Ok;
    bool confirmed = false;
    QString text = {};
    std::function<void(QDialog &)> fill = {};
};

struct ScriptState
{
    bool active = false;
    QList<Reply> replies;
    QList<DialogScript::Question> asked;
    int unanswered = 0;
    int beeps = 0;
};

/// The one script of the program.
ScriptState &script();

/// Records a scripted question and takes its reply. A missing reply, or one
/// meant for another kind of question, counts as unanswered and is left in place.
std::optional<Reply> ask(const DialogScript::Question &question);

/// The window a dialog opens over: the modal dialog in front, else the active window.
QWidget *dialogParent();

/// The folder of the last file chosen in a file dialog. It is kept for the run
/// of the program only: the fields keep their full paths with the application,
/// so the next run starts from them, and nothing about the user's folders is
/// written anywhere.
QString &lastFileFolder();

} // namespace DialogScriptState
