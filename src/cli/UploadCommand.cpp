/*
 * Runs the upload command. SiteCommand opens the application and site, and the site's engine must
 * upload by FTP. One FtpUpload attempt is then made while a local event loop waits for its
 * completion callback. The FTP transcript is printed through the session's run monitor as it grows
 * and afterwards copied into the report page begun for FTP. The run log is printed last, and
 * SiteCommand::finish turns the result into the exit status.
 */
#include "Command.h"
#include "SiteCommand.h"

#include "engines/EngineLibrary.h"
#include "store/DataTree.h"
#include "submission/FtpUpload.h"
#include "submission/RunMonitor.h"
#include "submission/SubmissionSession.h"

#include <QEventLoop>
#include <QTextStream>

namespace {

// Option names shared with SiteCommand, so the registration below uses the same --app and --site.
const QString &App = SiteCommand::App;
const QString &Site = SiteCommand::Site;

int upload(CommandContext &c)
{
    // No proxy serves FTP: the password in the key ring is not needed.
    SiteCommand command(c);
    // open returns a non-zero exit code on failure, and that code is passed on unchanged.
    if (const int failed = command.open())
        return failed;
    if (!command.engines().engine().USE_FTP_UPLOAD)
        return c.fail(
            QStringLiteral("%1: the engine of %2 does not upload by FTP").arg(Site, command.entry.Site));

    // The transcript is printed line by line as the attempt writes it; the
    // run log follows it.
    Workspace &workspace = command.workspace;
    RunMonitor &monitor = command.core.session().runMonitor;
    command.print(monitor.ftplist);
    RunReportLog &log = command.beginPage(QStringLiteral("FTP"), command.entry.Submit);
    FtpUpload ftp(command.engines(), workspace.application, command.core.tree().filesDirectory(), log);
    // Stays false unless the completion callback reports success.
    bool uploaded = false;
    {
        // The attempt form exists only inside this block. The monitor follows it and it takes the
        // workspace settings before the upload starts.
        FtpAttempt form(monitor);
        monitor.follow(form);
        form.ApplySettings(workspace.settings);
        QEventLoop loop;
        // The callback records the result and quits the loop, so exec returns only once the upload
        // has reported back.
        ftp.UploadToSite(form, [&](bool ok) {
            uploaded = ok;
            loop.quit();
        });
        loop.exec();
    }
    // Once the attempt is over, each transcript line is also added to the FTP report page.
    for (const QString &line : monitor.ftplist.lines())
        log.AddLogLine(line);

    c.out << Qt::endl << "Run log:" << Qt::endl;
    for (const QString &line : monitor.log.lines())
        c.out << line << Qt::endl;
    return command.finish(uploaded);
}

const Command::Registration registration{{
    QStringLiteral("upload"),
    QStringLiteral("Make one FTP upload attempt for a site as a run does and write its report"),
    {QStringLiteral("--app NAME"), QStringLiteral("--site NAME")},
    QStringLiteral(
        "Loads the application as the window does (which builds and saves its site list), selects the "
        "site's engine and makes one upload attempt: logs on to the engine's FTP server with the expanded "
        "login, writes the added text file, makes or copies the zip in the work directory and uploads the "
        "archive and the text file, in passive mode and over TLS as the settings say. Prints the FTP "
        "transcript as it goes (the password masked), then the run-log lines and the path of the report's "
        "main page; the run folder under reports holds the site's FTP page, the log page and the main "
        "page. Exits with 1 when the attempt fails."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")},
        {Site, QStringLiteral("NAME"), QStringLiteral("The site, from the all-sites list.")},
    },
    upload,
}};

} // namespace
