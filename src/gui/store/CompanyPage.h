#pragma once

#include "AppInfoPage.h"
#include "store/CompanyStore.h"

/// The App Info page "Company Information": the company selector, the
/// account lookup at BHS and the company's contact fields.
class CompanyPage : public AppInfoPage
{
    Q_OBJECT

public:
    CompanyPage(AppInfoTab &tab, FieldBinder<ApplicationProfile> &applicationFields,
                FieldBinder<CompanyProfile> &companyFields);

    /// The company selector.
    QComboBox *selector() const { return m_compname; }
    /// "BHS ID#" (the main window handles it).
    QPushButton *BHSIDBtn() const { return m_bhsIdBtn; }

private:
    QLineEdit *companyEdit(QString CompanyProfile::*field, const EditSetup &setup);

    FieldBinder<CompanyProfile> &m_companyFields;
    QComboBox *m_compname = nullptr;
    QPushButton *m_bhsIdBtn = nullptr;
};
