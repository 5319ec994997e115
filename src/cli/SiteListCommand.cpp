/*
 * Implements sitelist. Once the --app name resolves, loading the application builds and saves its
 * site list. Each entry is then printed as one tab-separated line, with one field for each column
 * SiteListEntry declares, in that order.
 */
#include "Command.h"
#include "CoreSession.h"

#include "platform/VisibleText.h"

#include "store/ApplicationStore.h"
#include "submission/SiteList.h"
#include "submission/SubmissionSession.h"

#include <QTextStream>

namespace {

const QString AppOption = QStringLiteral("--app");

int sitelist(CommandContext &c)
{
    // The option is checked before the session starts, so a missing --app is reported without
    // loading anything.
    if (!c.arguments.isSet(AppOption))
        return c.missingOption(AppOption);

    CoreSession core(c.dataRoot);
    if (!core.start(c))
        return ExitFailure;
    Workspace &workspace = core.workspace;
    const QString name = core.listedApplication(c, AppOption);
    if (name.isEmpty())
        return ExitFailure;
    // Loaded as the window loads it, which builds the site list and saves its file.
    core.applications().LoadApplication(name);

    for (const SiteListEntry &entry : core.session().siteList.entries()) {
        QStringList fields;
        // Each column holds a pointer to a member of the entry, and VisibleText::of turns that
        // field into the text printed.
        for (const SiteListEntry::Column &column : SiteListEntry::columns())
            fields.append(VisibleText::of(entry.*column.field));
        c.out << fields.join(QLatin1Char('\t')) << '\n';
    }
    return ExitOk;
}

const Command::Registration registration{{
    QStringLiteral("sitelist"),
    QStringLiteral("Build and save an application's site list and print its entries"),
    {QStringLiteral("--app NAME")},
    QStringLiteral(
        "Loads the application as the window does, which builds its site list and saves it, and "
        "prints one line per site: Site, Type, Submit, Category1, Category2, H, F, Z, E, Last Post "
        "and P, separated by tabs."),
    {{AppOption, QStringLiteral("NAME"),
      QStringLiteral("The application, as listed (letter case ignored when no name matches exactly).")}},
    sitelist,
}};

} // namespace
