/*
 * Keeps one process-wide ScriptState through which tests answer the program's dialogs. begin
 * resets it and makes it active, the answer functions queue replies in order, and ask records
 * every question and takes the front reply only when its kind matches; web addresses get a reply
 * of their own without touching the queue. The lists and counters stay readable after end.
 */
#include "DialogScriptState.h"

#include <QApplication>

namespace DialogScriptState {

ScriptState &script()
{
    // A function-local static, created on first use and shared by every caller.
    static ScriptState state;
    return state;
}

namespace {

const char *kindName(DialogScript::Question::Kind kind)
{
    switch (kind) {
    case DialogScript::Question::ErrorDialog:
        return "error dialog";
    case DialogScript::Question::NameEntry:
        return "name entry";
    case DialogScript::Question::MessageBox:
        return "message box";
    case DialogScript::Question::OpenFile:
        return "file dialog";
    case DialogScript::Question::Dialog:
        return "dialog";
    case DialogScript::Question::WebAddress:
        return "web address";
    case DialogScript::Question::SaveFile:
        return "save dialog";
    case DialogScript::Question::PrintDialog:
        return "print dialog";
    }
    return "question";
}

} // namespace

std::optional<Reply> ask(const DialogScript::Question &question)
{
    ScriptState &s = script();
    s.asked.append(question);
    if (question.kind == DialogScript::Question::WebAddress)
        return Reply{question.kind};
    // Example: with replies [message box, open file] queued, an open-file question gets no answer;
    // unanswered rises to 1, the warning names the message box, and both replies stay queued.
    if (!s.replies.isEmpty() && s.replies.first().kind == question.kind)
        return s.replies.takeFirst();
    ++s.unanswered;
    if (s.replies.isEmpty())
        qWarning("DialogScript: no reply left for the %s \"%s\"", kindName(question.kind),
                 qPrintable(question.text));
    else
        qWarning("DialogScript: the %s \"%s\" found a reply for a %s", kindName(question.kind),
                 qPrintable(question.text), kindName(s.replies.first().kind));
    return std::nullopt;
}

QWidget *dialogParent()
{
    // A modal dialog in front takes precedence over the active window; when neither exists the
    // result is null.
    QWidget *parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    return parent;
}

} // namespace DialogScriptState

using namespace DialogScriptState;

namespace {

void addReply(Reply reply)
{
    script().replies.append(std::move(reply));
}

} // namespace

namespace DialogScript {

void begin()
{
    ScriptState &s = script();
    // Assigning a fresh ScriptState drops leftover replies, questions and counts from an earlier
    // script, and clearing lastFileFolder keeps a file dialog from starting in a folder a previous
    // script chose.
    s = ScriptState();
    s.active = true;
    lastFileFolder().clear();
}

void end()
{
    script().active = false;
}

bool active()
{
    return script().active;
}

void answerMessage(Dialogs::Answer answer)
{
    addReply({Question::MessageBox, answer});
}

void answerDialog(bool accept, std::function<void(QDialog &)> fill)
{
    addReply({Question::Dialog, Dialogs::Answer::Ok, accept, {}, std::move(fill)});
}

void answerErrorDialog()
{
    addReply({Question::ErrorDialog});
}

void answerNameEntry(bool confirmed, const QString &name)
{
    addReply({Question::NameEntry, Dialogs::Answer::Ok, confirmed, name});
}

void answerOpenFile(const QString &path)
{
    addReply({Question::OpenFile, Dialogs::Answer::Ok, true, path});
}

void answerSaveFile(const QString &path)
{
    addReply({Question::SaveFile, Dialogs::Answer::Ok, true, path});
}

void answerPrintDialog(bool confirmed, const QString &pdfFile)
{
    addReply({Question::PrintDialog, Dialogs::Answer::Ok, confirmed, pdfFile});
}

const QList<Question> &asked()
{
    return script().asked;
}

int unanswered()
{
    return script().unanswered;
}

int pendingReplies()
{
    return int(script().replies.size());
}

int beeps()
{
    return script().beeps;
}

} // namespace DialogScript
