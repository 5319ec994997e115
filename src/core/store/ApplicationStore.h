#pragma once

#include "ApplicationProfile.h"
#include "ProfileNames.h"

#include <QString>
#include <QStringList>

class DataTree;
class Workspace;

/// The application profiles: the list "Applications.dat" in file order, one
/// INI file per application in the data directory and its ".lds" (long
/// description) and ".nts" (notes to the reviewer) side files. Works on the
/// current application of the workspace; loading one selects its company.
///
/// The site list of an application is built by its own store: a load asks
/// for it through Workspace::siteListBuildRequested, a save through
/// Workspace::siteListBuildIfEmptyRequested; a deletion removes its file.
/// Questions are the window's; file errors are thrown as FileError.
class ApplicationStore
{
public:
    ApplicationStore(const DataTree &tree, Workspace &workspace);

    /// The profile: the name + ".dat" in the data directory.
    QString applicationFile(const QString &name) const;
    /// The long description: the name + ".lds".
    QString longDescriptionFile(const QString &name) const;
    /// The notes to the reviewer: the name + ".nts".
    QString notesFile(const QString &name) const;

    /// Loads the named application into the current application
    /// (`AppNameChange`): remembers it as the last loaded, reads every key
    /// (missing ones empty) and the side files (missing or unreadable ones
    /// empty), selects its company, asks for its site list and clears the
    /// changed mark. The special requirements keep their text.
    /// Merges the old per-company application lists into "Applications.dat" once.
    void ConvertApplicationLists();
    /// Replaces the application list by "Applications.dat"; false when the file is missing.
    bool LoadApplicationList();
    /// Writes the application list to "Applications.dat", also when empty.
    void SaveApplicationList();

    void LoadApplication(const QString &name);
    /// Writes the current application with the company now selected, and its
    /// side files; nothing without a name. Clears the changed mark.
    void SaveApplicationProfile();
    /// "Save Application": the profile, then the current company, then asks
    /// for the site list to be built when it has no row.
    void SaveApplication();
    /// Appends an application under the typed name (leading blanks removed),
    /// writes the list, selects it with emptied fields (the choice fields keep
    /// what was shown) and saves it at once. A name already listed in any
    /// letter case is a duplicate.
    ProfileNames::NewNameResult NewApplication(const QString &typedName);
    /// Removes the current application from the list (after the window's
    /// confirmation) and deletes its site list file; its profile and side
    /// files stay. Loads the first application left, or empties the fields.
    /// False when no application is shown.
    bool DeleteApplication();
    /// Empties every field but the name, the company and the four choice
    /// fields; sets the changed mark when something was emptied.
    void ClearApplicationFields();

    /// An edit of one field (`AppInfoChanged`): stores the value and sets the
    /// changed mark when it differs (not for the name and the company).
    void setField(QString ApplicationProfile::*field, const QString &value);

    /// Why a new application may not take this name, or the empty text.
    static QString nameProblem(const QString &name);

    /// The long release date (`longdatep`): "5-Sep-1999" from 5, 09, 99. A
    /// part that is empty, not a whole number or out of range adds nothing.
    static QString longdatep(const QString &day, const QString &month, const QString &year);
    static QString longdatep(const ApplicationProfile &application);

    /// The check of the 8-character name on leaving its field (`char8nameExit`).
    struct Char8Check
    {
        /// The text holds a blank, ".", "/", "(" or ")": show `Char8Message`,
        /// empty the field and keep the focus in it.
        bool refused = false;
        /// What the field holds afterwards: empty, or the text in lower case.
        QString text;
    };
    static Char8Check char8nameExit(const QString &text);
    static const QString Char8Message;

    /// The lists of the four choice fields.
    static const QStringList &platformChoices();
    static const QStringList &distStatusChoices();
    static const QStringList &statusChoices();
    static const QStringList &installerChoices();

private:
    const DataTree &m_tree;
    Workspace &m_workspace;
};
