/*
 * Builds the save question and turns the Yes, No or Cancel reply into whether the interrupted
 * action may continue.
 */
#include "SaveOffer.h"

const QString SaveOffer::CompanySubject = QStringLiteral("Changed Company Info");
const QString SaveOffer::SiteListSubject = QStringLiteral("Site Engine Info");
const QString SaveOffer::EngineSubject = QStringLiteral("Added/Changed Engine Info");

QString SaveOffer::question(const QString &subject)
{
    return QStringLiteral("Would you like to save %1?").arg(subject);
}

bool SaveOffer::offer(Questions &questions, bool changed, const QString &subject,
                      const std::function<bool()> &save)
{
    // An unchanged record asks nothing and lets the action go on.
    if (!changed)
        return true;
    switch (questions.ask(question(subject))) {
    case Reply::Yes:
        return save();
    case Reply::No:
        return true;
    case Reply::Cancel:
        break;
    }
    // Cancel falls through to here and refuses the action.
    return false;
}
