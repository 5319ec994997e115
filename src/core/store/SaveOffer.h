#pragma once

#include "platform/Questions.h"

#include <QString>

#include <functional>

/// The question asked before an unsaved record would be lost: "Would you like
/// to save %s?" with Yes, No and Cancel. Closing the window, replacing the
/// current records, choosing another engine and starting a run all ask it.
namespace SaveOffer {

/// The subjects of the questions (an application's is its name).
extern const QString CompanySubject;
extern const QString SiteListSubject;
extern const QString EngineSubject;

/// "Would you like to save %s?"
QString question(const QString &subject);

/// Asks about one changed record: Yes runs `save`, whose result is the
/// answer (false when the save failed), No goes on, Cancel refuses. True
/// when the action may go on; nothing is asked about a record not changed.
bool offer(Questions &questions, bool changed, const QString &subject, const std::function<bool()> &save);

} // namespace SaveOffer
