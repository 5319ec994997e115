/*
 * Picks the hint line a page shows when it has nothing to work with. The prerequisites are checked
 * in dependency order and the first missing one is returned; an empty string means nothing is
 * missing. Sites and SiteBuilder share the engine check through noEngines, whose wording differs
 * only in where a new engine can be created.
 */
#include "EmptyState.h"

#include "engines/EngineLibrary.h"
#include "store/Workspace.h"

namespace EmptyState {

namespace {

// The Site Builder points at its own "New Site" button; the other pages send the user to the Site
// Builder.
QString noEngines(Page page)
{
    return page == Page::SiteBuilder
               ? QStringLiteral("No site engines yet: File \u2192 Update Data Files, or click \"New Site\" "
                                "to create one")
               : QStringLiteral(
                     "No site engines yet: File \u2192 Update Data Files, or create one in the Site Builder");
}

} // namespace

QString line(Page page, const Workspace &workspace, const EngineLibrary *engines)
{
    // A null library counts as having no engines.
    const bool noEngine = !engines || engines->allSites().isEmpty();
    switch (page) {
    case Page::AppInfo:
        if (workspace.companyList.isEmpty())
            return QStringLiteral("No company yet: click \"New Company\" on the Company Information page");
        if (workspace.applicationList.isEmpty())
            return QStringLiteral("No application yet: click \"New Application\" on the General page");
        return {};
    case Page::Sites:
        if (workspace.companyList.isEmpty())
            return QStringLiteral("No company yet: enter yours on the App Info tab (\"New Company\")");
        if (workspace.applicationList.isEmpty())
            return QStringLiteral("No application yet: add one on the App Info tab (\"New Application\")");
        // The order decides the line: with companies and applications listed but no current name,
        // this line is returned even when there are no engines.
        if (workspace.application.name.isEmpty())
            return QStringLiteral("No application chosen: pick one on the App Info tab");
        if (noEngine)
            return noEngines(page);
        return {};
    case Page::SiteBuilder:
        return noEngine ? noEngines(page) : QString();
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace EmptyState
