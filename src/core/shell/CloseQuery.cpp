/*
 * Decides which save questions are asked when the main window closes, and before the window
 * replaces the current records. Each record goes through `offer`, which gives SaveOffer the
 * record's changed mark, its subject and a save step wrapped in `questions.attempt`. The `&&`
 * chain in SaveChangedRecords stops at the first refusal, so later records are not asked about.
 * Run adds the engine question after the three record questions, then writes the settings whatever
 * the engine answer was.
 */
#include "CloseQuery.h"

#include "AppContext.h"
#include "engines/EngineLibrary.h"
#include "platform/Questions.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/SaveOffer.h"
#include "store/Workspace.h"
#include "submission/EngineEdits.h"
#include "submission/SubmissionSession.h"

namespace {

// Asks about one record; false when the action is refused (Cancel, or a save that failed).
bool offer(Questions &questions, bool changed, const QString &subject, const std::function<void()> &save)
{
    // The save step SaveOffer receives is `questions.attempt(save)`, so the refusal decision rests
    // on the bool that attempt returns.
    return SaveOffer::offer(questions, changed, subject, [&] { return questions.attempt(save); });
}

} // namespace

bool CloseQuery::SaveChangedRecords(AppContext &context, Questions &questions)
{
    Workspace &workspace = context.workspace();
    SiteList &siteList = context.session().siteList;
    // The order is company, application, site list; short-circuiting `&&` means a false from one
    // question leaves the later ones unasked. The application's subject is its own name.
    return offer(questions, workspace.companyChanged, SaveOffer::CompanySubject,
                 [&context] { context.companies().SaveCompany(); }) &&
           offer(questions, workspace.applicationChanged, workspace.application.name,
                 [&context] { context.applications().SaveApplicationProfile(); }) &&
           offer(questions, siteList.changed(), SaveOffer::SiteListSubject, [&] {
               // The site list is written under the application name as it stands when the save
               // runs.
               siteList.SaveSiteList(context.tree(), workspace.application.name);
           });
}

bool CloseQuery::Run(AppContext &context, Questions &questions, const std::function<void()> &saveSettings)
{
    if (!SaveChangedRecords(context, questions))
        return false;

    const EngineLibrary *engines = context.engineLibrary();
    // Before StartUp there is no engine library, so the changed argument is false.
    const bool engineDone = offer(questions, engines && !engines->EngineSaved(), SaveOffer::EngineSubject,
                                  [&context] { context.engineEdits().saveSite(); });

    // The last application is written also when the engine question was refused.
    questions.attempt(saveSettings);
    // Only the engine answer decides here: a refusal among the first three already returned false
    // above.
    return engineDone;
}
