/*
 * Reads and writes application profiles: one INI file per application plus two text side files,
 * and the application list file. It emits Workspace signals so the company view and the site list
 * follow each load and save. LoadApplication reads a profile into the workspace and selects its
 * company. SaveApplication writes the profile, then the company. NewApplication and
 * DeleteApplication write the list file first, and put the in-memory list back when that write
 * throws. Edits go through setField and ClearApplicationFields, which set the workspace's
 * `applicationChanged` mark that the close questions read.
 */
#include "ApplicationStore.h"

#include "CompanyStore.h"
#include "DataTree.h"
#include "Workspace.h"
#include "platform/FileError.h"
#include "platform/IniFile.h"
#include "platform/TextFiles.h"
#include "platform/DataFiles.h"

namespace {

const QString CompanySection = QStringLiteral("COMPANY");
const QString AppInfoSection = QStringLiteral("APPINFO");

// A side file that is missing or cannot be read gives the empty text: the
// description of the application shown before must not stay in its place.
QString readSideFile(const QString &path)
{
    try {
        return TextFiles::readText(path);
    } catch (const FileError &) {
        return {};
    }
}

} // namespace

const QString ApplicationStore::Char8Message =
    QStringLiteral("You can only have alpha-numeric values in this field.");

ApplicationStore::ApplicationStore(const DataTree &tree, Workspace &workspace) : m_tree(tree), m_workspace(workspace) {}

// `dataDirectory()` is joined without adding a separator, so it is expected to end with one.
QString ApplicationStore::applicationFile(const QString &name) const
{
    return m_tree.dataDirectory() + name + QStringLiteral(".dat");
}

QString ApplicationStore::longDescriptionFile(const QString &name) const
{
    return m_tree.dataDirectory() + name + QStringLiteral(".lds");
}

QString ApplicationStore::notesFile(const QString &name) const
{
    return m_tree.dataDirectory() + name + QStringLiteral(".nts");
}

// The suffixes passed are every file name that this store and the site list derive from an
// application name.
QString ApplicationStore::nameProblem(const QString &name)
{
    // The profile file must not replace the application list, nor another
    // application's site list (application name + "_SITES.dat").
    if (ProfileNames::sameName(name, QStringLiteral("Applications")))
        return QStringLiteral("\"%1\" is the name of the program's application list file.").arg(name);
    // For example, an application named "X_SITES" would get the profile "X_SITES.dat", which is
    // the site list file of application "X".
    if (name.endsWith(QLatin1String("_SITES"), Qt::CaseInsensitive))
        return QStringLiteral(
            "An application name cannot end in \"_SITES\": the program names site list files so.");
    return ProfileNames::fileNameProblem(name, {QStringLiteral(".dat"), QStringLiteral(".lds"),
                                                QStringLiteral(".nts"), QStringLiteral("_SITES.dat")});
}

void ApplicationStore::LoadApplication(const QString &name)
{
    if (name.isEmpty())
        return;
    // The name is remembered as the last loaded before any file is read.
    m_workspace.settings.LastAppLoaded = name;

    const IniFile file(applicationFile(name));
    ApplicationProfile loaded;
    loaded.name = name;
    loaded.CONAME = file.readString(CompanySection, QStringLiteral("CONAME"));
    for (const ApplicationProfile::Key &key : ApplicationProfile::appInfoKeys())
        loaded.*key.field = file.readString(AppInfoSection, QString::fromLatin1(key.name));
    loaded.longDescription = readSideFile(longDescriptionFile(name));
    loaded.notesToReviewer = readSideFile(notesFile(name));
    // Not stored: what was typed stays for the next application.
    loaded.specialRequirements = m_workspace.application.specialRequirements;
    // The whole profile is replaced at once, so fields of the application shown before cannot
    // survive.
    m_workspace.application = loaded;

    CompanyStore companies(m_tree, m_workspace);
    // With no company named, the company is cleared here and companyReloaded is emitted by hand,
    // since SelectCompany is not called.
    if (loaded.CONAME.isEmpty()) {
        companies.ClearCompanyFields();
        m_workspace.company.CONAME.clear();
        m_workspace.companyChanged = false;
        emit m_workspace.companyReloaded();
    } else {
        companies.SelectCompany(loaded.CONAME);
    }

    // The mark is cleared after the company selection, so a mark that selection might set is
    // cleared too.
    m_workspace.applicationChanged = false;
    emit m_workspace.applicationReloaded();
    // AppContext connects this signal to building the site list from the engine library.
    emit m_workspace.siteListBuildRequested();
}

void ApplicationStore::SaveApplicationProfile()
{
    ApplicationProfile &application = m_workspace.application;
    if (application.name.isEmpty())
        return;
    // The profile records the company selected at this moment.
    application.CONAME = m_workspace.company.CONAME;

    IniFile file(applicationFile(application.name));
    file.writeString(CompanySection, QStringLiteral("CONAME"), application.CONAME);
    for (const ApplicationProfile::Key &key : ApplicationProfile::appInfoKeys()) {
        file.writeString(AppInfoSection, QString::fromLatin1(key.name), application.*key.field);
        // NAME is written right after FILENAME, which keeps it in its file position ahead of
        // "8CHAR".
        if (key.field == &ApplicationProfile::FILENAME)
            file.writeString(AppInfoSection, QStringLiteral("NAME"), application.name);
    }
    file.save();
    TextFiles::writeText(longDescriptionFile(application.name), application.longDescription);
    TextFiles::writeText(notesFile(application.name), application.notesToReviewer);
    // The mark is cleared only after all three writes; a write that throws leaves it set.
    m_workspace.applicationChanged = false;
}

void ApplicationStore::SaveApplication()
{
    SaveApplicationProfile();
    CompanyStore(m_tree, m_workspace).SaveCompany();
    // AppContext builds the site list on this signal only when the session's list has no row.
    emit m_workspace.siteListBuildIfEmptyRequested();
}

ProfileNames::NewNameResult ApplicationStore::NewApplication(const QString &typedName)
{
    ProfileNames::NewNameResult result =
        ProfileNames::checkNewName(typedName, m_workspace.applicationList, &nameProblem);
    // A duplicate or refused name returns untouched and changes nothing.
    if (result.kind != ProfileNames::NewNameResult::Created)
        return result;

    // The list in memory changes only once its file is written.
    const QStringList before = m_workspace.applicationList;
    m_workspace.applicationList.append(result.name);
    // If writing the list throws, the list in memory is restored before the error goes on, so
    // memory matches the file.
    try {
        SaveApplicationList();
    } catch (...) {
        m_workspace.applicationList = before;
        throw;
    }
    m_workspace.settings.LastAppLoaded = result.name;
    emit m_workspace.applicationListChanged();

    // The name is set before clearing, so ClearApplicationFields keeps the new name, the company
    // and the choice fields.
    m_workspace.application.name = result.name;
    ClearApplicationFields();
    // Set by hand because ClearApplicationFields sets it only when something was emptied;
    // SaveApplication then writes the new files and clears it.
    m_workspace.applicationChanged = true;
    // Saved at once: the new file holds the emptied fields, the choices shown
    // before and the company selected now. The site list keeps the rows of
    // the application shown before; its first save writes them under the new name.
    SaveApplication();
    return result;
}

bool ApplicationStore::DeleteApplication()
{
    const QString name = m_workspace.application.name;
    if (name.isEmpty())
        return false;
    // The site list file is removed before the list is rewritten.
    DataFiles::remove(m_tree.siteListFile(name));

    const QStringList before = m_workspace.applicationList;
    m_workspace.applicationList.removeOne(name);
    try {
        SaveApplicationList();
    } catch (...) {
        m_workspace.applicationList = before;
        throw;
    }
    emit m_workspace.applicationListChanged();

    if (!m_workspace.applicationList.isEmpty()) {
        // LoadApplication also records the first remaining application as the last loaded.
        LoadApplication(m_workspace.applicationList.first());
        return true;
    }
    // No application is left: the selector is empty and there is nothing to save.
    m_workspace.application.name.clear();
    ClearApplicationFields();
    // Reset because ClearApplicationFields may have just set it.
    m_workspace.applicationChanged = false;
    return true;
}

void ApplicationStore::ClearApplicationFields()
{
    const ApplicationProfile &current = m_workspace.application;
    // Starts from a default profile and copies back only the fields that are kept.
    ApplicationProfile cleared;
    cleared.name = current.name;
    cleared.CONAME = current.CONAME;
    cleared.PLATFORM = current.PLATFORM;
    cleared.DSTATUS = current.DSTATUS;
    cleared.STATUS = current.STATUS;
    cleared.installer = current.installer;
    // Cleared explicitly: the default would otherwise bring back "None".
    cleared.specialRequirements.clear();
    // The defaulted `==` compares every field. The mark is only ever set here, never cleared.
    if (!(cleared == current))
        m_workspace.applicationChanged = true;
    m_workspace.application = cleared;
    // Emitted so the page shows the emptied fields.
    emit m_workspace.applicationReloaded();
}

void ApplicationStore::setField(QString ApplicationProfile::*field, const QString &value)
{
    QString &current = m_workspace.application.*field;
    // An unchanged value returns early and leaves the mark as it was.
    if (current == value)
        return;
    current = value;
    // The name and company are bookkeeping set by load and save, not user edits.
    if (field != &ApplicationProfile::name && field != &ApplicationProfile::CONAME)
        m_workspace.applicationChanged = true;
}

QString ApplicationStore::longdatep(const QString &day, const QString &month, const QString &year)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QString text;
    if (!day.isEmpty())
        text += day + QLatin1Char('-');
    // A month or year that is not a whole number (a hand-edited file, pasted
    // text) adds nothing, like a number out of range.
    bool ok = false;
    // `ok` is set again by each `toInt`, so the month's result cannot leak into the year check.
    // Day "5", month "09", year "99" give "5-Sep-1999"; year "03" gives "5-Sep-2003"; year "1999"
    // adds no year.
    if (!month.isEmpty()) {
        const int m = month.toInt(&ok);
        if (ok && m >= 1 && m <= 12)
            text += QLatin1String(months[m - 1]) + QLatin1Char('-');
    }
    if (!year.isEmpty()) {
        const int y = year.toInt(&ok);
        if (ok && y < 80)
            text += QLatin1String("20") + year;
        else if (ok && y <= 99)
            text += QLatin1String("19") + year;
    }
    return text;
}

QString ApplicationStore::longdatep(const ApplicationProfile &application)
{
    return longdatep(application.DAY, application.MONTH, application.YEAR);
}

ApplicationStore::Char8Check ApplicationStore::char8nameExit(const QString &text)
{
    static const QString refusedCharacters = QStringLiteral(" ./()");
    // "My App" is refused and the field emptied; "MyApp" passes and becomes "myapp".
    for (const QChar c : text) {
        if (refusedCharacters.contains(c))
            return {true, QString()};
    }
    return {false, text.toLower()};
}

// Function-local statics, built on the first call and returned by reference.
const QStringList &ApplicationStore::platformChoices()
{
    static const QStringList list = {QStringLiteral("Windows 3.1"), QStringLiteral("Windows 95"),
                                     QStringLiteral("Windows NT"), QStringLiteral("Windows 95 and NT")};
    return list;
}

const QStringList &ApplicationStore::distStatusChoices()
{
    static const QStringList list = {QStringLiteral("Author"), QStringLiteral("Distributor"),
                                     QStringLiteral("Dealer"), QStringLiteral("User")};
    return list;
}

const QStringList &ApplicationStore::statusChoices()
{
    static const QStringList list = {QStringLiteral("Feature Limit Demo"), QStringLiteral("Time Limit Demo"),
                                     QStringLiteral("Public Domain"),      QStringLiteral("Freeware"),
                                     QStringLiteral("Shareware"),          QStringLiteral("Beta")};
    return list;
}

const QStringList &ApplicationStore::installerChoices()
{
    static const QStringList list = {
        QStringLiteral("No Install Feature"), QStringLiteral("Install Feature Only"),
        QStringLiteral("Uninstall Feature Only"), QStringLiteral("Install/Uninstall")};
    return list;
}

void ApplicationStore::ConvertApplicationLists()
{
    // With no company there are no per-company lists to merge, and nothing is touched.
    if (m_workspace.companyList.isEmpty())
        return;
    QStringList merged;
    for (const QString &company : std::as_const(m_workspace.companyList)) {
        const QString listFile = m_tree.dataDirectory() + company + QStringLiteral(" Apps.dat");
        if (!DataFiles::exists(listFile))
            continue;
        // The lists are merged in company-list order; a name already merged in any letter case
        // keeps its first spelling.
        const QStringList lines = TextFiles::readList(listFile);
        for (const QString &line : lines) {
            if (!merged.contains(line, Qt::CaseInsensitive))
                merged.append(line);
        }
        // Each old file is removed once its names are merged.
        DataFiles::remove(listFile);
    }
    // A nonempty merge replaces "Applications.dat"; an empty one leaves it as it is.
    if (!merged.isEmpty())
        TextFiles::writeList(m_tree.applicationListFile(), merged);
}

bool ApplicationStore::LoadApplicationList()
{
    const QString listFile = m_tree.applicationListFile();
    // A missing file leaves the list in memory unchanged and emits nothing.
    if (!DataFiles::exists(listFile))
        return false;
    m_workspace.applicationList = TextFiles::readList(listFile);
    emit m_workspace.applicationListChanged();
    return true;
}

void ApplicationStore::SaveApplicationList()
{
    TextFiles::writeList(m_tree.applicationListFile(), m_workspace.applicationList);
}
