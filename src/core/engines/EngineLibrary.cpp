/*
 * Keeps the site lists and the one current site engine, and maps each site name to its files under
 * the sites and categories directories. The maker, user and combined lists are kept sorted
 * ignoring letter case and are written back after each add or delete. SelectSite fills m_engine
 * from the site's settings, category and script files, and SaveSite writes them back.
 * ScriptFilesChanged and saveScript work together through m_mendedScripts. A script changed on
 * disk elsewhere is read back at once when the engine is saved. When the engine is unsaved, the
 * change is put to the user before it could be overwritten. m_engineListeners hear each selection
 * and read-back.
 */
#include "EngineLibrary.h"

#include "FieldTranslations.h"
#include "TextHelpers.h"
#include "platform/AnsiText.h"
#include "platform/DataFiles.h"
#include "platform/IniFile.h"
#include "platform/TextFiles.h"
#include "platform/Questions.h"
#include "store/DataTree.h"

#include <algorithm>

namespace {

// Orders names ignoring letter case, so "alpha" sorts before "Beta".
bool lessIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// Site names from a list file, without those that cannot name a site's files.
QStringList readSiteNames(const QString &path)
{
    QStringList names;
    // A missing list file gives an empty list rather than an error.
    if (!DataFiles::exists(path))
        return names;
    const QStringList lines = TextFiles::readList(path);
    names.reserve(lines.size());
    for (const QString &line : lines) {
        if (EngineLibrary::isUsableSiteName(line))
            names.append(line);
    }
    // stable_sort keeps the file's order among names that differ only in letter case.
    std::stable_sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

// Removes every entry that names the same files as `name`.
void removeName(QStringList &list, const QString &name)
{
    // Matching ignores letter case, so deleting "Site" also removes a "SITE" entry.
    list.removeIf([&](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

// The longest suffix a site's file name gets, and the few characters the
// atomic save adds to it for its temporary file.
constexpr int LongestSuffix = 17; // " EMAIL_UPDATE.scp"
constexpr int SaveFileMargin = 8;
// With 17 and 8 bytes reserved, a site name may take at most 230 UTF-8 bytes of the 255.
constexpr int MaxFileNameBytes = 255;

} // namespace

EngineLibrary::EngineLibrary(const DataTree &tree, const CompanyProfile &company,
                             const ApplicationProfile &application, FieldTranslations &translations)
    : m_tree(tree), m_translations(translations), m_expander(company, application, m_engine, translations)
{
}

EngineLibrary::~EngineLibrary() = default;

bool EngineLibrary::isUsableSiteName(const QString &name)
{
    // Besides the characters a file name cannot hold here or on Windows, the
    // separator of the site list's fields: a name holding it would be read
    // back from an application's site list as a shorter name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Control characters below 0x20 and DEL are refused, along with both slashes, the colon
        // and the field separator.
        if (u < 0x20 || u == 0x7F || u == u'\\' || u == u'/' || u == u':' || c == TextFiles::FieldSeparator)
            return false;
    }
    // The list files are 8-bit: a name they cannot hold would come back as
    // another name, listed without its files.
    if (!AnsiText::isEncodable(name))
        return false;
    // A 230-byte name passes (230 + 17 + 8 = 255); a 231-byte one does not.
    return name.toUtf8().size() + LongestSuffix + SaveFileMargin <= MaxFileNameBytes;
}

bool EngineLibrary::isListed(const QString &name) const
{
    // contains compares with letter case here, unlike the duplicate and removal checks.
    return m_allSites.contains(name);
}

QString EngineLibrary::makerListFile() const
{
    return m_tree.sitesDirectory() + QStringLiteral("Sites.dat");
}

QString EngineLibrary::userListFile() const
{
    return m_tree.sitesDirectory() + QStringLiteral("User_Sites.dat");
}

QString EngineLibrary::settingsFile(const QString &site) const
{
    return m_tree.sitesDirectory() + site + QStringLiteral(".ini");
}

QString EngineLibrary::categoryFile(const QString &site, int which) const
{
    // Any value of which other than 2 selects the Cat1 file.
    return m_tree.categoriesDirectory() + site +
           (which == 2 ? QStringLiteral(" Cat2") : QStringLiteral(" Cat1")) + QStringLiteral(".cat");
}

QString EngineLibrary::scriptSuffix(Script script)
{
    switch (script) {
    case Script::HttpNew:
        return QStringLiteral(" HTTP_NEW");
    case Script::HttpUpdate:
        return QStringLiteral(" HTTP_UPDATE");
    case Script::FtpNew:
        return QStringLiteral(" FTP_NEW");
    case Script::EmailNew:
        return QStringLiteral(" EMAIL_NEW");
    case Script::EmailUpdate:
        return QStringLiteral(" EMAIL_UPDATE");
    }
    return {};
}

const std::array<EngineLibrary::Script, 5> &EngineLibrary::scripts()
{
    // The order in which loops over scripts() visit a site's scripts, as the checker's walk and
    // DeleteSite do.
    static const std::array<Script, 5> order = {Script::HttpNew, Script::HttpUpdate, Script::FtpNew,
                                                Script::EmailNew, Script::EmailUpdate};
    return order;
}

QString &EngineLibrary::scriptField(Script script)
{
    switch (script) {
    case Script::HttpNew:
        return m_engine.HTTP_NEW;
    case Script::HttpUpdate:
        return m_engine.HTTP_UPDATE;
    case Script::FtpNew:
        return m_engine.FTP_NEW;
    case Script::EmailNew:
        return m_engine.EMAIL_NEW;
    case Script::EmailUpdate:
        break;
    }
    // EmailUpdate breaks out of the switch, so both it and any value outside the enum give
    // EMAIL_UPDATE, and every path returns a field reference.
    return m_engine.EMAIL_UPDATE;
}

QString EngineLibrary::scriptFile(const QString &site, Script script) const
{
    return m_tree.sitesDirectory() + site + scriptSuffix(script) + QStringLiteral(".scp");
}

QString EngineLibrary::defaultScriptFile(DefaultScript script) const
{
    switch (script) {
    case DefaultScript::Ftp:
        return m_tree.dataDirectory() + QStringLiteral("FTP_DEF_SCRIPT.SCP");
    case DefaultScript::EmailNew:
        return m_tree.dataDirectory() + QStringLiteral("EMAIL_DEF_SCRIPT_NEW.SCP");
    case DefaultScript::EmailUpdate:
        return m_tree.dataDirectory() + QStringLiteral("EMAIL_DEF_SCRIPT_UPDATE.SCP");
    }
    return {};
}

// --- Lists

void EngineLibrary::insertSorted(QStringList &list, const QString &name)
{
    // upper_bound puts the name after any entry that is equal ignoring case, so the list stays
    // sorted and older entries come first.
    const auto at = std::upper_bound(list.begin(), list.end(), name, lessIgnoringCase);
    list.insert(at, name);
}

void EngineLibrary::LoadSiteLists()
{
    m_makerSites = readSiteNames(makerListFile());
    m_userSites = readSiteNames(userListFile());
    // The lists are joined and then stably sorted, so among names equal ignoring case the maker's
    // entry comes first.
    m_allSites = m_makerSites + m_userSites;
    std::stable_sort(m_allSites.begin(), m_allSites.end(), lessIgnoringCase);
}

void EngineLibrary::SaveSiteLists()
{
    TextFiles::writeList(makerListFile(), m_makerSites);
    TextFiles::writeList(userListFile(), m_userSites);
}

bool EngineLibrary::AddSite(const QString &name)
{
    // Blanks around the name are trimmed before any check, and the trimmed name is the one stored.
    const QString site = TrimBlanks(name);
    if (!isUsableSiteName(site))
        return false;
    // A name that differs from a listed one only in letter case would address
    // that site's files, and saving the new site would overwrite them.
    const bool duplicate = std::any_of(m_allSites.cbegin(), m_allSites.cend(), [&](const QString &listed) {
        return listed.compare(site, Qt::CaseInsensitive) == 0;
    });
    if (duplicate) {
        // Without m_questions the duplicate is refused with no message.
        if (m_questions)
            m_questions->showError(QStringLiteral("SITE NAME DUPLICATE"),
                          QStringLiteral("The site name you entered is already on the list!"));
        return false;
    }
    insertSorted(m_allSites, site);
    insertSorted(m_userSites, site);
    // The new name becomes the current engine's name and the translations are reset. Only the list
    // files are saved here; the site's own files are not written.
    m_engine.Name = site;
    m_translations = FieldTranslations{};
    SaveSiteLists();
    return true;
}

void EngineLibrary::DeleteSite()
{
    // Works on the current engine's name, so nothing is deleted when no site is selected.
    const QString site = m_engine.Name;
    if (site.isEmpty())
        return;
    DataFiles::remove(settingsFile(site));
    DataFiles::remove(categoryFile(site, 1));
    DataFiles::remove(categoryFile(site, 2));
    for (Script script : scripts())
        DataFiles::remove(scriptFile(site, script));

    // Every entry goes: one left behind would stand listed without its files.
    removeName(m_makerSites, site);
    removeName(m_userSites, site);
    removeName(m_allSites, site);
    SaveSiteLists();

    // The first remaining site is then selected, or the selection is cleared when no site is left.
    if (!m_allSites.isEmpty()) {
        SelectSite(m_allSites.first());
    } else {
        ClearSelection();
    }
}

void EngineLibrary::ClearSelection()
{
    // Keep no name that a later save would bring back as an unlisted site.
    m_engine.Name.clear();
    ClearEngine();
    // An empty selection has no unsaved edits and no mended scripts pending.
    m_mendedScripts.clear();
    m_engineSaved = true;
    engineChanged(EngineChange::Selected);
}

void EngineLibrary::ReloadSites()
{
    LoadSiteLists();
    // The current site is read again only while it is still listed; otherwise the selection is
    // cleared. With no current site only the lists are reloaded.
    const QString current = m_engine.Name;
    if (current.isEmpty())
        return;
    if (isListed(current))
        SelectSite(current);
    else
        ClearSelection();
}

void EngineLibrary::SelectSite(const QString &name)
{
    // The name is set first because each Load step below reads m_engine.Name. ClearEngine keeps
    // the name and resets everything else, so values absent from the files stay at their defaults.
    m_engine.Name = name;
    ClearEngine();
    LoadEngineSettings();
    LoadCategories();
    LoadHttpScripts();
    LoadFtpScript();
    LoadEmailScripts();
    // A freshly loaded engine has no unsaved edits and no mended scripts pending.
    m_mendedScripts.clear();
    m_engineSaved = true;
    engineChanged(EngineChange::Selected);
}

void EngineLibrary::engineChanged(EngineChange change)
{
    for (const std::function<void(EngineChange)> &listener : std::as_const(m_engineListeners))
        listener(change);
}

// --- The current engine

void EngineLibrary::ClearEngine()
{
    SiteEngine cleared;
    cleared.Name = m_engine.Name;
    m_engine = std::move(cleared);
}

void EngineLibrary::LoadEngineSettings()
{
    if (m_engine.Name.isEmpty())
        return;
    const QString path = settingsFile(m_engine.Name);
    if (!DataFiles::exists(path))
        return;
    const IniFile ini(path);
    // readSettings is also given m_translations, so they are filled from the same file.
    SiteEngine::readSettings(ini, m_engine, m_translations);
}

void EngineLibrary::SaveEngineSettings()
{
    if (m_engine.Name.isEmpty())
        return;
    IniFile ini(settingsFile(m_engine.Name));
    SiteEngine::writeSettings(ini, m_engine, m_translations);
    ini.save();
}

std::optional<SiteEngine> EngineLibrary::ReadSiteSettings(const QString &site) const
{
    const QString path = settingsFile(site);
    if (site.isEmpty() || !DataFiles::exists(path))
        return std::nullopt;
    SiteEngine engine;
    engine.Name = site;
    // This call takes no translations, and neither the current engine nor m_translations is
    // touched.
    SiteEngine::readSettings(IniFile(path), engine);
    return engine;
}

bool EngineLibrary::HasSettingsFile(const QString &site) const
{
    return !site.isEmpty() && DataFiles::exists(settingsFile(site));
}

void EngineLibrary::LoadCategories()
{
    if (m_engine.Name.isEmpty())
        return;
    QStringList *lists[] = {&m_engine.Categories1, &m_engine.Categories2};
    for (int which = 1; which <= 2; ++which) {
        const QString path = categoryFile(m_engine.Name, which);
        // A missing category file leaves that list as ClearEngine left it.
        if (DataFiles::exists(path))
            *lists[which - 1] = TextFiles::readList(path);
    }
}

void EngineLibrary::SaveCategories()
{
    if (m_engine.Name.isEmpty())
        return;
    const QStringList *lists[] = {&m_engine.Categories1, &m_engine.Categories2};
    for (int which = 1; which <= 2; ++which) {
        const QString path = categoryFile(m_engine.Name, which);
        // An empty category list removes its file rather than writing an empty one.
        if (lists[which - 1]->isEmpty())
            DataFiles::remove(path);
        else
            TextFiles::writeList(path, *lists[which - 1]);
    }
}

QString EngineLibrary::readScriptText(const QString &path)
{
    const auto bytes = DataFiles::read(path);
    // A file that cannot be read gives an empty text.
    if (!bytes)
        return {};
    // The bytes are decoded from the 8-bit encoding and the lines joined with CR LF, with no line
    // end after the last line.
    return AnsiText::splitLines(AnsiText::decode(*bytes)).join(QLatin1String("\r\n"));
}

void EngineLibrary::writeScriptText(const QString &path, const QString &text)
{
    // Every line, the last one too, ends in CR LF; a line end the text itself
    // ends with stands for an empty last line, as in an editor. An empty text
    // has no line and writes an empty file.
    if (text.isEmpty()) {
        DataFiles::write(path, QByteArray());
        return;
    }
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // A CR followed by LF counts as one line end. "a\r\nb" and "a\nb" both become
            // "a\r\nb\r\n", and "a\n" becomes "a\r\n\r\n".
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            out += QLatin1String("\r\n");
        } else if (c == u'\n') {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    out += QLatin1String("\r\n");
    DataFiles::write(path, AnsiText::encode(out));
}

void EngineLibrary::loadScript(Script script, QString &field)
{
    if (m_engine.Name.isEmpty())
        return;
    const QString path = scriptFile(m_engine.Name, script);
    // A missing script file leaves the field unchanged.
    if (DataFiles::exists(path))
        field = readScriptText(path);
}

void EngineLibrary::saveScript(Script script, QString &text)
{
    // An empty script leaves the file on disk as it was.
    if (m_engine.Name.isEmpty())
        return;
    const QString path = scriptFile(m_engine.Name, script);
    // The mended mark is removed whenever a site is selected, so the question is asked at most
    // once per mark.
    const bool mended = m_mendedScripts.remove(int(script));
    // When the file was mended and the text is not empty, the file is overwritten only if the
    // question exists and answers yes. Without a question callback the file's text is kept.
    if (mended && !text.isEmpty() &&
        !(m_mendedScriptQuestion && m_mendedScriptQuestion(DataFiles::resolve(path)))) {
        // The mended file stays; the engine takes its text, as if read again.
        text = readScriptText(path);
        engineChanged(EngineChange::ScriptsReadBack);
        return;
    }
    if (text.isEmpty())
        return;
    writeScriptText(path, text);
}

bool EngineLibrary::ScriptFilesChanged(const QStringList &paths)
{
    if (m_engine.Name.isEmpty())
        return false;
    bool readBack = false;
    for (Script script : scripts()) {
        // Paths are compared after resolving, ignoring letter case.
        const QString own = DataFiles::resolve(scriptFile(m_engine.Name, script));
        const bool changed = std::any_of(paths.cbegin(), paths.cend(), [&](const QString &path) {
            return DataFiles::resolve(path).compare(own, Qt::CaseInsensitive) == 0;
        });
        if (!changed)
            continue;
        // A saved engine takes the new text at once. An unsaved one keeps its edits and only marks
        // the script, so saveScript can ask before overwriting the file.
        if (m_engineSaved) {
            loadScript(script, scriptField(script));
            readBack = true;
        } else {
            m_mendedScripts.insert(int(script));
        }
    }
    // Listeners hear a single ScriptsReadBack however many scripts were read.
    if (readBack)
        engineChanged(EngineChange::ScriptsReadBack);
    return readBack;
}

void EngineLibrary::LoadHttpScripts()
{
    loadScript(Script::HttpNew, m_engine.HTTP_NEW);
    loadScript(Script::HttpUpdate, m_engine.HTTP_UPDATE);
}

void EngineLibrary::LoadFtpScript()
{
    loadScript(Script::FtpNew, m_engine.FTP_NEW);
}

void EngineLibrary::LoadEmailScripts()
{
    loadScript(Script::EmailNew, m_engine.EMAIL_NEW);
    loadScript(Script::EmailUpdate, m_engine.EMAIL_UPDATE);
}

void EngineLibrary::SaveHttpScripts()
{
    saveScript(Script::HttpNew, m_engine.HTTP_NEW);
    saveScript(Script::HttpUpdate, m_engine.HTTP_UPDATE);
}

void EngineLibrary::SaveFtpScript()
{
    saveScript(Script::FtpNew, m_engine.FTP_NEW);
}

void EngineLibrary::SaveEmailScripts()
{
    saveScript(Script::EmailNew, m_engine.EMAIL_NEW);
    saveScript(Script::EmailUpdate, m_engine.EMAIL_UPDATE);
}

void EngineLibrary::SaveSite()
{
    // Settings, categories, then the HTTP, FTP and e-mail scripts; each step returns early when no
    // site is selected.
    SaveEngineSettings();
    SaveCategories();
    SaveHttpScripts();
    SaveFtpScript();
    SaveEmailScripts();
}

std::optional<QString> EngineLibrary::ReadDefaultScript(DefaultScript script) const
{
    const QString path = defaultScriptFile(script);
    // nullopt tells a missing default script apart from one that exists.
    if (!DataFiles::exists(path))
        return std::nullopt;
    return readScriptText(path);
}

void EngineLibrary::WriteDefaultScript(DefaultScript script, const QString &text)
{
    // Written with the same CR LF line ends as the site scripts.
    writeScriptText(defaultScriptFile(script), text);
}
