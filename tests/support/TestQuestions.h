#pragma once

#include "platform/FileError.h"
#include "platform/Questions.h"

#include <QList>
#include <QStringList>

/// Answers the core's questions from a script: the replies in order (Cancel
/// once they run out), every question asked and every error shown recorded,
/// each save run and a FileError counted as a save that failed.
class TestQuestions : public Questions
{
public:
    Reply ask(const QString &question) override
    {
        asked.append(question);
        return replies.isEmpty() ? Reply::Cancel : replies.takeFirst();
    }
    bool attempt(const std::function<void()> &save) override
    {
        if (savesFail)
            return false;
        try {
            save();
            return true;
        } catch (const FileError &error) {
            errors.append(error.message());
            return false;
        }
    }
    void showError(const QString &line1, const QString &line2) override
    {
        errors.append(line1 + QLatin1Char('|') + line2);
    }

    QList<Reply> replies;
    QStringList asked;
    QStringList errors;
    /// Every save fails without being run.
    bool savesFail = false;
};
