/*
 * Wraps one AppContext built on the chosen data root together with the session's own workspace and
 * flags, and forwards the tree, engine library, submission session and application store to it. A
 * command calls start first, then resolves application and site names through listedName. Each
 * lookup writes its error through the command's fail before returning an empty name or -1.
 * loadSiteEntry chains both lookups, loads the application and selects the site's engine, so a
 * transport command gets everything it needs from one call.
 */
#include "CoreSession.h"

#include "Command.h"

#include "engines/EngineLibrary.h"
#include "platform/FileError.h"
#include "shell/AppContext.h"
#include "store/ApplicationStore.h"
#include "submission/SubmissionSession.h"

// The context is handed the workspace and flags members, which the class declares before
// m_context, so both are already constructed when it is built.
CoreSession::CoreSession(const QString &dataRoot)
    : m_context(std::make_unique<AppContext>(workspace, flags, dataRoot))
{
}

CoreSession::~CoreSession() = default;

DataTree &CoreSession::tree()
{
    return m_context->tree();
}

EngineLibrary *CoreSession::engineLibrary() const
{
    return m_context->engineLibrary();
}

SubmissionSession &CoreSession::session()
{
    return m_context->session();
}

ApplicationStore CoreSession::applications()
{
    return m_context->applications();
}

void CoreSession::createDataDirectories()
{
    m_context->CreateDataDirectories();
}

// StartUp can either return false or throw a FileError. Both paths end in the same final message,
// so a file error writes two lines: the file's message, then the generic one.
bool CoreSession::start(CommandContext &c)
{
    try {
        if (m_context->StartUp())
            return true;
    } catch (const FileError &e) {
        // A file of the tree that cannot be read fails the start-up as a whole.
        c.fail(e.message());
    }
    c.fail(QStringLiteral("Unable to initialize Sendora!"));
    return false;
}

namespace {

QString listedOrFail(CommandContext &c, const QStringList &list, const QString &option, const char *what)
{
    const QString wanted = c.arguments.value(option).value_or(QString());
    const QString name = listedName(list, wanted);
    // An empty result means no listed name matched, so the error repeats the wanted text exactly
    // as the user typed it.
    if (name.isEmpty())
        c.fail(QStringLiteral("%1: no %2 named %3").arg(option, QLatin1String(what), wanted));
    return name;
}

} // namespace

QString CoreSession::listedApplication(CommandContext &c, const QString &option)
{
    return listedOrFail(c, workspace.applicationList, option, "application");
}

QString CoreSession::listedSite(CommandContext &c, const QString &option)
{
    return listedOrFail(c, m_context->engineLibrary()->allSites(), option, "site");
}

int CoreSession::loadSiteEntry(CommandContext &c, const QString &appOption, const QString &siteOption)
{
    const QString application = listedApplication(c, appOption);
    if (application.isEmpty())
        return -1;
    const QString site = listedSite(c, siteOption);
    if (site.isEmpty())
        return -1;
    // The site list searched below is the one this load leaves in the session, so the returned row
    // indexes that list.
    m_context->applications().LoadApplication(application);
    const QList<SiteListEntry> &entries = m_context->session().siteList.entries();
    // A site can be in the all-sites list and still fail here when the loaded application's site
    // list has no entry for it.
    for (int row = 0; row < entries.size(); ++row) {
        if (entries.at(row).Site == site) {
            m_context->engineLibrary()->SelectSite(site);
            return row;
        }
    }
    c.fail(QStringLiteral("%1: %2 has no engine settings file").arg(siteOption, site));
    return -1;
}

QString listedName(const QStringList &list, const QString &wanted)
{
    if (list.contains(wanted))
        return wanted;
    // Searching from the end makes the last case-insensitive match win. For example, the list
    // {Foo, FOO} with wanted "foo" has no exact match and returns "FOO".
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return list.at(i);
    }
    return {};
}
