/*
 * Registers the "check" command. It starts a core session on the data root and takes either every
 * site of the engine library or the one site named by --site. It then checks each site alone,
 * after selecting it so that its own categories apply. Each fault is printed as a tab-separated
 * line on standard output, and file errors go to the error stream. Only faults decide the exit
 * code.
 */
#include "Command.h"
#include "CoreSession.h"

#include "engines/EngineLibrary.h"
#include "engines/EngineChecker.h"
#include "platform/VisibleText.h"

#include <QTextStream>

namespace {

const QString Site = QStringLiteral("--site");

int check(CommandContext &c)
{
    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    EngineLibrary &engines = *core.engineLibrary();
    QStringList sites = engines.allSites();
    if (c.arguments.isSet(Site)) {
        const QString site = core.listedSite(c, Site);
        // listedSite returns an empty name when the site cannot be found in the list, and that
        // ends the command with a failure.
        if (site.isEmpty())
            return ExitFailure;
        sites = QStringList{site};
    }

    // Each engine is checked with its own categories, as the script check of
    // the Site Builder does while that site is open there: no site is open
    // here whose categories could stand for all.
    EngineChecker checker(engines);
    bool failed = false;
    for (const QString &site : std::as_const(sites)) {
        // Selecting the site before its scan is what makes the checker use that site's categories.
        // Checking all sites in one call would not do this.
        engines.SelectSite(site);
        const EngineChecker::Scan scan = checker.CheckSites({site});
        for (const ScriptFault &fault : scan.faults)
            c.out << VisibleText::of(fault.site) << '\t' << VisibleText::of(fault.error) << '\t' << fault.path
                  << '\n';
        // These messages go through fail() to the error stream. Its return value is dropped here,
        // so they do not set `failed`.
        for (const QString &message : scan.fileErrors)
            c.fail(message);
        failed = failed || !scan.faults.isEmpty();
    }
    return failed ? ExitFailure : ExitOk;
}

// The registration is a namespace-scope object, so it is built during static initialization,
// before main runs.
const Command::Registration registration{{
    QStringLiteral("check"),
    QStringLiteral("Check every script of every engine (or one) for unknown variables"),
    {QStringLiteral("[--site NAME]")},
    QStringLiteral(
        "Runs the engine checker: expands every script file of every listed site (HTTP_NEW, HTTP_UPDATE, "
        "FTP_NEW, EMAIL_NEW, EMAIL_UPDATE) as the script check does, each site with its own categories, "
        "and prints one line for each script that fails: the site, \"Error! -> [NAME]\" and the file's "
        "path, separated by tabs. A file that cannot be read is printed the same way, with the file "
        "layer's message between the brackets. Exits with 1 when any script fails, 0 when none. "
        "Changes no file."),
    {
        {Site, QStringLiteral("NAME"),
         QStringLiteral("Check only this site of the all-sites list (letter case ignored when no name "
                        "matches exactly).")},
    },
    check,
}};

} // namespace
