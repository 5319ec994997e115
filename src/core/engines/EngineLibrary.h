#pragma once

#include "ScriptExpander.h"
#include "SiteEngine.h"

#include <QString>
#include <QStringList>

#include <QSet>

#include <array>
#include <functional>
#include <optional>

struct CompanyProfile;
class DataTree;
class Questions;
struct ApplicationProfile;
struct FieldTranslations;
class SiteEntrySource;

/// The one engine builder: the engine files, the maker's, the user's and the
/// all-sites lists, the current engine, and the script expansion.
///
/// Every file operation acts on the files of the site named by the current
/// engine's `Name`. File-layer failures are thrown as FileError ("Unable to
/// write to %s" for the settings file, "Cannot create file %s" for category
/// and script files); what was written before stays written.
class EngineLibrary
{
public:
    /// The engines of the data tree's folders; the expander reads the
    /// company and application as shown and the current site's translations.
    EngineLibrary(const DataTree &tree, const CompanyProfile &company, const ApplicationProfile &application,
                  FieldTranslations &translations);
    ~EngineLibrary();

    EngineLibrary(const EngineLibrary &) = delete;
    EngineLibrary &operator=(const EngineLibrary &) = delete;

    // --- The three lists, each in alphabetical order without regard to letter case.

    /// The names read from "Sites.dat".
    const QStringList &makerSites() const { return m_makerSites; }
    /// The names read from "User_Sites.dat".
    const QStringList &userSites() const { return m_userSites; }
    /// The maker's names and the user's names together; a name in both files
    /// stands twice. The order of every application's site list.
    const QStringList &allSites() const { return m_allSites; }
    /// True when the all-sites list holds exactly this name.
    bool isListed(const QString &name) const;

    /// Empties the three lists and reads the two list files (each when it
    /// exists); names that cannot name a site's files are left out.
    void LoadSiteLists();
    /// Writes both list files, creating them when absent.
    void SaveSiteLists();
    /// Adds a new site name to the user's and the all-sites list, makes it the
    /// current engine's Name (loading nothing), resets the field translations
    /// and saves the lists. False, without a message, for a name that is empty
    /// after trimming its blanks or cannot name files; false after the
    /// duplicate error dialog for a name already listed (letter case ignored).
    /// The caller then calls ClearEngine and SaveSite.
    bool AddSite(const QString &name);
    /// Deletes the current site's files, removes every entry of its name from
    /// the lists, saves them and selects the first listed site.
    void DeleteSite();
    /// Makes `name` the current engine and loads its files; sets EngineSaved.
    void SelectSite(const QString &name);
    /// No site is current: an empty engine without a name; sets EngineSaved.
    void ClearSelection();
    /// Reads the lists again and the current site's files (changed on disk by
    /// a data file update): a site no longer listed is no longer current.
    /// Unsaved edits of the current engine are dropped.
    void ReloadSites();

    // --- The current engine.

    SiteEngine &engine() { return m_engine; }
    const SiteEngine &engine() const { return m_engine; }

    /// True while the current engine has no change since it was selected or saved.
    bool EngineSaved() const { return m_engineSaved; }
    void setEngineSaved(bool saved) { m_engineSaved = saved; }

    /// Every field takes its value for a new site; Name and the field
    /// translations stay.
    void ClearEngine();
    void LoadEngineSettings();
    void SaveEngineSettings();
    void LoadCategories();
    void SaveCategories();
    void LoadHttpScripts();
    void LoadFtpScript();
    void LoadEmailScripts();
    void SaveHttpScripts();
    void SaveFtpScript();
    void SaveEmailScripts();
    /// Settings, categories and the five scripts, in that order.
    void SaveSite();

    // --- Files.

    enum class Script
    {
        HttpNew,
        HttpUpdate,
        FtpNew,
        EmailNew,
        EmailUpdate
    };
    enum class DefaultScript
    {
        Ftp,
        EmailNew,
        EmailUpdate
    };

    QString makerListFile() const;
    QString userListFile() const;
    QString settingsFile(const QString &site) const;
    /// `which` is 1 (primary) or 2 (secondary).
    QString categoryFile(const QString &site, int which) const;
    QString scriptFile(const QString &site, Script script) const;
    QString defaultScriptFile(DefaultScript script) const;
    /// The suffix of a script file's name after the site name (" HTTP_NEW" ...).
    static QString scriptSuffix(Script script);
    /// The five scripts in the order they are saved, checked and changed.
    static const std::array<Script, 5> &scripts();

    /// Reads a site's settings file without selecting the site (the engine's
    /// keys only, defaults for absent keys). Empty when the file does not exist.
    std::optional<SiteEngine> ReadSiteSettings(const QString &site) const;
    bool HasSettingsFile(const QString &site) const;

    /// A default script's text (lines divided by CR LF), or nothing when its
    /// file does not exist.
    std::optional<QString> ReadDefaultScript(DefaultScript script) const;
    /// Writes a default script, creating its file.
    void WriteDefaultScript(DefaultScript script, const QString &text);

    /// Reads a script file the way the engine holds scripts: its lines divided
    /// by CR LF, without a line end after the last. Empty when missing.
    static QString readScriptText(const QString &path);
    /// Writes a script: every line followed by CR LF.
    static void writeScriptText(const QString &path, const QString &text);

    /// True when `name` can name a site's files and stand in a site list: not
    /// empty, not "." or "..", no slash, back slash, colon, control character
    /// or the site list's field separator ("±"), every character storable in
    /// the list files, and short enough for the longest file name.
    static bool isUsableSiteName(const QString &name);

    /// Where the library shows its errors (a duplicate site name in the
    /// lists); without one nothing is shown.
    void setQuestions(Questions *questions) { m_questions = questions; }

    // --- Script files changed behind the current engine (the engine checker's
    // Save Script, the mass change).

    /// Tells the builder that these script files were written by another tool.
    /// A file of the current engine is read back into its script at once
    /// while the engine has no unsaved change; otherwise it is marked mended,
    /// and the next save of that script asks before writing over it.
    /// Returns true when a script of the current engine was read back.
    bool ScriptFilesChanged(const QStringList &paths);
    /// True while a script of the current engine is marked mended.
    bool HasMendedScripts() const { return !m_mendedScripts.isEmpty(); }
    /// Asks whether the engine's text may replace a mended script file (the
    /// path); true writes it. Without a question the mended file is kept and
    /// the script takes the file's text, so nothing mended is lost unasked.
    using OverwriteQuestion = std::function<bool(const QString &path)>;
    void setMendedScriptQuestion(OverwriteQuestion question) { m_mendedScriptQuestion = std::move(question); }

    /// What happened to the current engine, for its listeners.
    enum class EngineChange
    {
        /// Another engine (or none) is current: a selection, a delete.
        Selected,
        /// Scripts of the same engine were read again from their files.
        ScriptsReadBack
    };
    /// Called after the current engine was replaced or read again from its
    /// files, so a window showing it can follow. Listeners stay for the
    /// builder's life.
    void addEngineListener(std::function<void(EngineChange)> listener)
    {
        m_engineListeners.append(std::move(listener));
    }

    // --- Script expansion.

    /// Expands a template in the given mode; the template unchanged when the
    /// expansion fails (then ScriptError is set).
    QString ExpandScript(const QString &text, ExpandMode mode) { return m_expander.ExpandScript(text, mode); }
    /// The value of one variable, named without its percent signs.
    QString ExpandVariable(QStringView name, ExpandMode mode)
    {
        return m_expander.ExpandVariable(name, mode);
    }
    bool ScriptError() const { return m_expander.ScriptError(); }
    const QString &ScriptErrorText() const { return m_expander.ScriptErrorText(); }

    /// The site list entry that run-mode expansion reads (null outside a run).
    void setSiteEntrySource(const SiteEntrySource *source) { m_expander.setSiteEntrySource(source); }
    ScriptExpander &expander() { return m_expander; }

private:
    void loadScript(Script script, QString &field);
    void saveScript(Script script, QString &text);
    QString &scriptField(Script script);
    void engineChanged(EngineChange change);
    static void insertSorted(QStringList &list, const QString &name);

    const DataTree &m_tree;
    FieldTranslations &m_translations;
    QStringList m_makerSites;
    QStringList m_userSites;
    QStringList m_allSites;
    SiteEngine m_engine;
    bool m_engineSaved = true;
    Questions *m_questions = nullptr;
    QSet<int> m_mendedScripts;
    OverwriteQuestion m_mendedScriptQuestion;
    QList<std::function<void(EngineChange)>> m_engineListeners;
    ScriptExpander m_expander;
};
