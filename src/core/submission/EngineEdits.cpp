/*
 * Wraps the engine library's add, save and delete so that each is followed by rebuilding the
 * current application's site list from the data tree. The library, site list and tree are held as
 * references, not owned, so they must outlive this object.
 */
#include "EngineEdits.h"

#include "SiteList.h"
#include "engines/EngineLibrary.h"
#include "platform/Questions.h"
#include "store/SaveOffer.h"

EngineEdits::EngineEdits(EngineLibrary &engines, SiteList &siteList, const DataTree &tree)
    : m_engines(engines), m_siteList(siteList), m_tree(tree)
{
}

void EngineEdits::buildSiteList()
{
    m_siteList.BuildSiteList(m_tree, &m_engines);
}

bool EngineEdits::addSite(const QString &name)
{
    if (!m_engines.AddSite(name))
        return false;
    // The engine is cleared, then marked unsaved before SaveSite runs.
    m_engines.ClearEngine();
    m_engines.setEngineSaved(false);
    m_engines.SaveSite();
    buildSiteList();
    return true;
}

void EngineEdits::saveSite()
{
    // An empty engine name means no site is selected, so nothing is saved or rebuilt.
    if (m_engines.engine().Name.isEmpty())
        return;
    m_engines.SaveSite();
    buildSiteList();
    m_engines.setEngineSaved(true);
}

QString EngineEdits::remotePathQuestion(const SiteEngine &engine)
{
    const QString &path = engine.REMOTE_PATH;
    // No question when FTP upload is off, the path is empty, or it already ends in "/".
    if (!engine.USE_FTP_UPLOAD || path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return {};
    return QStringLiteral("The remote path \"%1\" does not end in \"/\": an upload is stored as \"%1\" "
                          "followed directly by the file name (\"%1file.zip\"), not inside a folder "
                          "of that name.\n\nAdd \"/\" to the end of the remote path?")
        .arg(path);
}

void EngineEdits::deleteSite()
{
    if (m_engines.engine().Name.isEmpty())
        return;
    m_engines.DeleteSite();
    buildSiteList();
}

bool EngineEdits::offerSave(Questions &questions)
{
    // A nameless engine never counts as unsaved, so no question is asked for it.
    const bool unsaved = !m_engines.EngineSaved() && !m_engines.engine().Name.isEmpty();
    return SaveOffer::offer(questions, unsaved, SaveOffer::EngineSubject,
                            [&] { return questions.attempt([this] { saveSite(); }); });
}
