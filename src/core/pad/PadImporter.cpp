/*
 * Imports a PAD file in two steps. prepare maps the document and checks the names, throwing
 * FileError before anything in the workspace changes. It returns a Plan saying whether an
 * application is replaced and whether the company is listed, new or absent. apply then acts on
 * that Plan through the application and company stores and saves the result, so prepare's checks
 * have to come first.
 */
#include "PadImporter.h"

#include "platform/FileError.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "store/DataTree.h"
#include "store/ProfileNames.h"
#include "store/Workspace.h"

PadImporter::PadImporter(const DataTree &tree, Workspace &workspace) : m_tree(tree), m_workspace(workspace) {}

PadImporter::Plan PadImporter::prepare(const QString &path, const QString &applicationName)
{
    return prepare(PadReader::readFile(path), applicationName);
}

PadImporter::Plan PadImporter::prepare(const PadDocument &document, const QString &applicationName)
{
    Plan plan;
    plan.import = PadMapping::fromPad(document);

    // An empty applicationName falls back to the name in the PAD file.
    const QString given = applicationName.isEmpty() ? plan.import.application.name : applicationName;
    plan.applicationName = ProfileNames::trimLeadingBlanks(given);
    if (plan.applicationName.isEmpty())
        throw FileError(QStringLiteral("The PAD file names no program that can be an application name."));
    if (const QString problem = ApplicationStore::nameProblem(plan.applicationName); !problem.isEmpty())
        throw FileError(QStringLiteral("The application name \"%1\" cannot be used. %2")
                            .arg(plan.applicationName, problem));
    // When the name is already listed, replaces holds the listed spelling, and apply loads that
    // application instead of creating one.
    if (const qsizetype listed = ProfileNames::indexOfName(m_workspace.applicationList, plan.applicationName);
        listed >= 0)
        plan.replaces = m_workspace.applicationList.at(listed);

    const QString company = ProfileNames::trimLeadingBlanks(plan.import.company.CONAME);
    if (!company.isEmpty()) {
        if (const qsizetype listed = ProfileNames::indexOfName(m_workspace.companyList, company);
            listed >= 0) {
            // The listed spelling is used, and newCompany stays false, so apply only selects this
            // company.
            plan.companyName = m_workspace.companyList.at(listed);
        } else {
            if (const QString problem = CompanyStore::nameProblem(company); !problem.isEmpty())
                throw FileError(
                    QStringLiteral("The company name \"%1\" cannot be used. %2").arg(company, problem));
            plan.companyName = company;
            plan.newCompany = true;
        }
    }
    return plan;
}

void PadImporter::apply(const Plan &plan)
{
    CompanyStore companies(m_tree, m_workspace);
    ApplicationStore applications(m_tree, m_workspace);

    // The application first: loading one selects its own company, which the
    // import then replaces by the PAD's.
    if (plan.replaces.isEmpty())
        applications.NewApplication(plan.applicationName);
    else
        applications.LoadApplication(plan.replaces);

    if (plan.newCompany) {
        companies.NewCompany(plan.companyName);
        // Only the imported fields are copied onto the new company; all its other fields keep what
        // NewCompany gave them.
        for (QString CompanyProfile::*field : PadMapping::importedCompanyFields())
            m_workspace.company.*field = plan.import.company.*field;
        companies.SaveCompany();
    } else if (!plan.companyName.isEmpty()) {
        // A listed company keeps its profile: the user may keep it more
        // completely than the PAD file does.
        companies.SelectCompany(plan.companyName);
    } else {
        // A PAD file without a company name leaves the application with none: the fields and the
        // name are emptied and marked unchanged, and companyReloaded tells listeners.
        companies.ClearCompanyFields();
        m_workspace.company.CONAME.clear();
        m_workspace.companyChanged = false;
        emit m_workspace.companyReloaded();
    }

    for (QString ApplicationProfile::*field : PadMapping::importedApplicationFields())
        m_workspace.application.*field = plan.import.application.*field;
    // The flag is set so that SaveApplicationProfile treats the copied fields as changes to write.
    m_workspace.applicationChanged = true;
    // The profile records the company selected now; a listed company's file
    // is not written again.
    applications.SaveApplicationProfile();
    // The application is loaded back by its name after the save.
    applications.LoadApplication(m_workspace.application.name);
}
