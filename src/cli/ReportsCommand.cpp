/*
 * Implements reports. It lists the application folders under the data tree's reports directory and
 * narrows them to one when --app is given. For each run folder it prints a tab-separated line with
 * the path of that run's MainReport.htm, in the order the report browser returns.
 */
#include "Command.h"
#include "CoreSession.h"

#include "reports/ReportBrowser.h"
#include "store/DataTree.h"

#include <QDir>
#include <QTextStream>

namespace {

const QString App = QStringLiteral("--app");

int reports(CommandContext &c)
{
    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    const QString directory = core.tree().reportsDirectory();
    QStringList applications = ReportBrowser::applicationFolders(directory);
    if (const std::optional<QString> wanted = c.arguments.value(App)) {
        // Resolves the wanted name among the folder names; an empty result means no folder
        // matched, and the command fails.
        const QString name = listedName(applications, *wanted);
        if (name.isEmpty())
            return c.fail(QStringLiteral("%1: no reports of an application named %2").arg(App, *wanted));
        applications = {name};
    }
    for (const QString &application : std::as_const(applications)) {
        const QString folder = directory + application;
        for (const QString &run : ReportBrowser::runFolders(folder)) {
            // Example line: "Tool", a tab, the run's folder name, a tab, then that run's
            // MainReport.htm path, shown with native separators.
            c.out << application << '\t' << run << '\t'
                  << QDir::toNativeSeparators(folder + QLatin1Char('/') + run +
                                              QStringLiteral("/MainReport.htm"))
                  << '\n';
        }
    }
    return ExitOk;
}

const Command::Registration registration{{
    QStringLiteral("reports"),
    QStringLiteral("List the report folders of submission runs, newest first"),
    {QStringLiteral("[--app NAME]")},
    QStringLiteral("Prints one line per run folder under reports: the application, the run (its time stamp) "
                   "and the path of its main page, separated by tabs; applications by name, each one's runs "
                   "newest first. Hidden folders and symbolic links are not listed."),
    {
        {App, QStringLiteral("NAME"),
         QStringLiteral(
             "Only this application's runs (letter case ignored when no folder matches exactly).")},
    },
    reports,
}};

} // namespace
