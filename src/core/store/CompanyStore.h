#pragma once

#include "CompanyProfile.h"
#include "ProfileNames.h"

#include <QString>
#include <QStringList>

class DataTree;
class Workspace;

/// The company profiles: the sorted company list in "companies.dat" and one
/// INI file per company in the companies directory. Works on the current
/// company of the workspace and tells the windows through its signals.
/// Questions (confirmations, the name entry) are the window's; file errors
/// are thrown as FileError.
class CompanyStore
{
public:
    CompanyStore(const DataTree &tree, Workspace &workspace);

    QString listFile() const;
    /// The company's profile: the name + ".dat" in the companies directory.
    QString companyFile(const QString &name) const;

    /// Replaces the company list by the lines of "companies.dat", sorted;
    /// false (the list unchanged) when the file does not exist.
    bool LoadCompanyList();
    void SaveCompanyList();

    /// Loads the named company into the current company (`compnameChange`):
    /// nothing while a company is being added or for an empty name. A company
    /// without a file loads with empty fields. Clears the changed mark.
    void LoadCompany(const QString &name);
    /// Writes the fourteen keys of the current company (`SaveCompanyBtnClick`);
    /// nothing when no company is shown. Clears the changed mark.
    void SaveCompany();
    /// Adds a company under the typed name (leading blanks removed), selects
    /// it and writes its file with empty fields. A name already listed in any
    /// letter case is a duplicate.
    ProfileNames::NewNameResult NewCompany(const QString &typedName);
    /// Removes the current company from the list (after the window's
    /// confirmation) and loads the first one left; with none left the fields
    /// stay and the selector is empty. The company file stays on disk.
    /// False when no company is shown.
    bool DeleteCompany();
    /// Selects and loads the listed company of that name (letter case
    /// ignored) after emptying the fields; an unlisted name leaves the fields
    /// and the selector empty; an empty name does nothing.
    void SelectCompany(const QString &name);
    /// Empties the twelve contact fields and BHSID; the name stays.
    void ClearCompanyFields();

    /// An edit of one contact field (`CompanyInfoChanged`): stores the value
    /// and sets the changed mark when it differs.
    void setField(QString CompanyProfile::*field, const QString &value);
    /// The account lookup assigns an account number; sets the changed mark.
    void assignBhsId(const QString &id);

    /// Where a name goes in a list kept in alphabetical order without regard to case.
    static qsizetype sortedPosition(const QStringList &list, const QString &name);
    /// Sorts a list without regard to letter case (names equal but for case keep their order).
    static void sortList(QStringList &list);
    /// Why a new company may not take this name, or the empty text.
    static QString nameProblem(const QString &name);

private:
    const DataTree &m_tree;
    Workspace &m_workspace;
};
