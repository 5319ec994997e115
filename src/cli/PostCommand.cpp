/*
 * Implements post. A SiteCommand opens the session and the site entry, and the site's engine is
 * checked for an HTTP form of the wanted kind. A FormPoster then sends the form while its run-log
 * lines are printed. The command waits in a local event loop until the poster reports finished,
 * and the flag that signal carries decides both the report's outcome and the exit code.
 */
#include "Command.h"
#include "RunUntil.h"
#include "SiteCommand.h"

#include "engines/EngineLibrary.h"
#include "engines/TextHelpers.h"
#include "submission/FormPoster.h"
#include "submission/RunMonitor.h"
#include "submission/SubmissionSession.h"

#include <QTextStream>

namespace {

const QString &App = SiteCommand::App;
const QString &Site = SiteCommand::Site;
const QString Update = QStringLiteral("--update");

int post(CommandContext &c)
{
    // A new submission unless --update is given; this one flag picks both the script URL checked
    // below and the submit text of the report page.
    const bool isNew = !c.arguments.isSet(Update);
    SiteCommand command(c);
    if (const int failed = command.open())
        return failed;
    const QString site = command.entry.Site;
    const SiteEngine &engine = command.engines().engine();
    // What the run checks before it posts a site's form.
    if (!engine.USE_HTTP_POST)
        return c.fail(QStringLiteral("%1: the engine of %2 does not post by HTTP").arg(Site, site));
    // A URL made only of leading blanks counts as none, the same as an empty one.
    if (TrimLeadingBlanks(isNew ? engine.HTTP_NEW_SCRIPT_URL : engine.HTTP_UPDATE_SCRIPT_URL).isEmpty()) {
        return c.fail(
            QStringLiteral("%1: the engine of %2 has no form URL for %3")
                .arg(Site, site, isNew ? QStringLiteral("a new submission") : QStringLiteral("an update")));
    }

    // The run log is printed line by line as the post writes it.
    RunMonitor &monitor = command.core.session().runMonitor;
    // Hooked up before the report page is opened, so every line the monitor logs from here on is
    // printed.
    command.print(monitor.log);
    RunReportLog &log = command.beginPage(QStringLiteral("HTTP"),
                                          isNew ? SiteListEntry::newText() : SiteListEntry::updateText());
    FormPoster form(command.engines(), log);
    monitor.follow(form);
    // A password notice, when the configuration returns one, goes to standard error and does not
    // stop the post.
    if (const PasswordNotice notice =
            form.ConfigureHttpClient(command.workspace.settings, command.settingsStore))
        c.err << notice.message() << Qt::endl;
    // runUntil connects to finished before it calls PostHttp, so even a post that ends at once is
    // caught.
    return command.finish(runUntil(form, &FormPoster::finished, [&] { form.PostHttp(isNew); }));
}

const Command::Registration registration{{
    QStringLiteral("post"),
    QStringLiteral("Post a site's HTTP form as a run does and write its report"),
    {QStringLiteral("--app NAME"), QStringLiteral("--site NAME"), QStringLiteral("[--update]")},
    QStringLiteral(
        "Loads the application as the window does (which builds and saves its site list), selects the "
        "site's engine, expands its form address and script with the categories of the site list entry "
        "and sends one GET or POST with the proxy and time-out of the settings (the proxy password from "
        "the key ring, read only when a proxy user name is set). Prints the run-log lines and the path "
        "of the report's main page; the run folder under reports holds the site's HTTP page, the log "
        "page and the main page. Exits with 1 when the post fails, also on an answer of 400 or above."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")},
        {Site, QStringLiteral("NAME"), QStringLiteral("The site, from the all-sites list.")},
        {Update, {}, QStringLiteral("Post the form of an update instead of a new submission.")},
    },
    post,
}};

} // namespace
