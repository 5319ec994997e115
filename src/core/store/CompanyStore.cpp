#include "CompanyStore.h"

#include "DataTree.h"
#include "Workspace.h"
#include "platform/DataFiles.h"
#include "platform/IniFile.h"
#include "platform/TextFiles.h"

#include <algorithm>

namespace {

const QString Section = QStringLiteral("COMPANY");

// Clears the adding state however the addition ends.
class AddingState
{
public:
    explicit AddingState(bool &flag) : m_flag(flag) { m_flag = true; }
    ~AddingState() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

CompanyStore::CompanyStore(const DataTree &tree, Workspace &workspace) : m_tree(tree), m_workspace(workspace) {}

QString CompanyStore::listFile() const
{
    return m_tree.companiesDirectory() + QStringLiteral("companies.dat");
}

QString CompanyStore::companyFile(const QString &name) const
{
    return m_tree.companiesDirectory() + name + QStringLiteral(".dat");
}

qsizetype CompanyStore::sortedPosition(const QStringList &list, const QString &name)
{
    // After every entry that sorts before or equal, so a name takes its place
    // behind names that differ only in letter case.
    const auto it =
        std::upper_bound(list.cbegin(), list.cend(), name, [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    return it - list.cbegin();
}

void CompanyStore::sortList(QStringList &list)
{
    std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

QString CompanyStore::nameProblem(const QString &name)
{
    // A company file beside the list must not replace the list itself.
    if (ProfileNames::sameName(name, QStringLiteral("companies")))
        return QStringLiteral("\"%1\" is the name of the program's company list file.").arg(name);
    return ProfileNames::fileNameProblem(name, {QStringLiteral(".dat")});
}

bool CompanyStore::LoadCompanyList()
{
    if (!DataFiles::exists(listFile()))
        return false;
    QStringList list = TextFiles::readList(listFile());
    sortList(list);
    m_workspace.companyList = list;
    emit m_workspace.companyListChanged();
    return true;
}

void CompanyStore::SaveCompanyList()
{
    TextFiles::writeList(listFile(), m_workspace.companyList);
}

void CompanyStore::LoadCompany(const QString &name)
{
    if (m_workspace.addingCompany || name.isEmpty())
        return;
    const IniFile file(companyFile(name));
    CompanyProfile loaded;
    // The selector shows list entries only, so the listed name stays the
    // company's name even when its file spells it otherwise.
    loaded.CONAME = name;
    if (file.exists()) {
        for (const CompanyProfile::Key &key : CompanyProfile::keys()) {
            if (key.field != &CompanyProfile::CONAME)
                loaded.*key.field = file.readString(Section, QString::fromLatin1(key.name));
        }
    }
    m_workspace.company = loaded;
    m_workspace.companyChanged = false;
    emit m_workspace.companyReloaded();
}

void CompanyStore::SaveCompany()
{
    const CompanyProfile &company = m_workspace.company;
    if (company.CONAME.isEmpty())
        return;
    IniFile file(companyFile(company.CONAME));
    for (const CompanyProfile::Key &key : CompanyProfile::keys())
        file.writeString(Section, QString::fromLatin1(key.name), company.*key.field);
    file.save();
    m_workspace.companyChanged = false;
}

ProfileNames::NewNameResult CompanyStore::NewCompany(const QString &typedName)
{
    ProfileNames::NewNameResult result =
        ProfileNames::checkNewName(typedName, m_workspace.companyList, &nameProblem);
    if (result.kind != ProfileNames::NewNameResult::Created)
        return result;

    {
        const AddingState adding(m_workspace.addingCompany);
        // The list in memory changes only once its file is written.
        QStringList list = m_workspace.companyList;
        list.insert(sortedPosition(list, result.name), result.name);
        TextFiles::writeList(listFile(), list);
        m_workspace.companyList = list;
        emit m_workspace.companyListChanged();

        m_workspace.companyChanged = true;
        m_workspace.company.CONAME = result.name;
        ClearCompanyFields();
    }
    SaveCompany();
    return result;
}

bool CompanyStore::DeleteCompany()
{
    const QString name = m_workspace.company.CONAME;
    if (name.isEmpty())
        return false;
    QStringList list = m_workspace.companyList;
    list.removeOne(name);
    TextFiles::writeList(listFile(), list);
    m_workspace.companyList = list;
    emit m_workspace.companyListChanged();
    if (!list.isEmpty()) {
        LoadCompany(list.first());
    } else {
        // No company is left to show: the selector is empty, the fields keep
        // what they hold.
        m_workspace.company.CONAME.clear();
        emit m_workspace.companyReloaded();
    }
    return true;
}

void CompanyStore::SelectCompany(const QString &name)
{
    if (name.isEmpty())
        return;
    ClearCompanyFields();
    const qsizetype index = ProfileNames::indexOfName(m_workspace.companyList, name);
    if (index >= 0) {
        LoadCompany(m_workspace.companyList.at(index));
        return;
    }
    // The company is no longer listed: emptying the fields was part of a
    // load, so the edits of the company shown before are gone with its mark.
    m_workspace.company.CONAME.clear();
    m_workspace.companyChanged = false;
    emit m_workspace.companyReloaded();
}

void CompanyStore::ClearCompanyFields()
{
    const QString name = m_workspace.company.CONAME;
    m_workspace.company = CompanyProfile();
    m_workspace.company.CONAME = name;
    emit m_workspace.companyReloaded();
}

void CompanyStore::setField(QString CompanyProfile::*field, const QString &value)
{
    QString &current = m_workspace.company.*field;
    if (current == value)
        return;
    current = value;
    if (field != &CompanyProfile::CONAME && field != &CompanyProfile::BHSID)
        m_workspace.companyChanged = true;
}

void CompanyStore::assignBhsId(const QString &id)
{
    m_workspace.company.BHSID = id;
    m_workspace.companyChanged = true;
}
