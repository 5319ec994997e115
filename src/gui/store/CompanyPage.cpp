/*
 * Builds the company information page: a grid of labelled line edits, each tied to one string
 * field of the company profile, below a row that holds the company selector and an account button.
 * Every edit gets its object name, optional key filter and tool tip from an EditSetup and is bound
 * through the company field binder, so the binder, not the page, moves text between the profile
 * and the controls. The selector's choice and the four buttons at the bottom go to the owning
 * tab's handlers. The account button is only created and exposed here; it is not connected on this
 * page.
 */
#include "CompanyPage.h"

#include "AppInfoTab.h"
#include "TypedKeyFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using KeyFilters::KeyFilter;

CompanyPage::CompanyPage(AppInfoTab &tab, FieldBinder<ApplicationProfile> &applicationFields,
                         FieldBinder<CompanyProfile> &companyFields)
    : AppInfoPage(tab, applicationFields), m_companyFields(companyFields)
{
    using C = CompanyProfile;
    setObjectName(QStringLiteral("CompanySheet"));
    QVBoxLayout *layout = pageLayout(this);
    QGridLayout *g = grid(8);
    g->setVerticalSpacing(8);

    m_compname = new QComboBox;
    m_compname->setObjectName(QStringLiteral("compname"));
    m_compname->setToolTip(QStringLiteral("Choose the company to show; \"New Company\" adds one"));
    // Typed characters are checked against this filter before the combo sees them.
    TypedKeyFilter::install(m_compname, KeyFilter::NoKeyPress);
    // activated is emitted only when the user picks an entry, so filling or setting the combo from
    // code does not call compnameChange.
    connect(m_compname, &QComboBox::activated, &m_tab, &AppInfoTab::compnameChange);
    // The account lookup at the download site BHS: the main window connects it.
    auto *bhs = new QPushButton(QStringLiteral("BHS ID#"));
    m_bhsIdBtn = bhs;
    bhs->setObjectName(QStringLiteral("BHSIDBtn"));
    bhs->setAutoDefault(false);
    bhs->setToolTip(
        QStringLiteral("Click to browse/create a Beverly Hills Software account.  This is required for "
                       "all submissions to the Beverly Hills Software 32 bit download center."));
    auto *selector = new QWidget;
    auto *selectorRow = new QHBoxLayout(selector);
    selectorRow->setContentsMargins(0, 0, 0, 0);
    selectorRow->addWidget(m_compname, 1);
    selectorRow->addWidget(bhs);
    // Focus given to the wrapper widget, for instance through the row's label, goes on to the
    // combo.
    selector->setFocusProxy(m_compname);
    addRow(g, 0, 0, QStringLiteral("Company Name:"), selector, 3);
    // Row 1 stays empty and works as an 8-pixel gap between the selector and the contact fields.
    g->setRowMinimumHeight(1, 8);

    // Shared by the home page and company e-mail fields, the only two that pass a key filter.
    const KeyFilter noSpace = KeyFilter::NoSpaceKeyPress;
    // Each grid row takes two fields, one starting at column 0 and one at column 2.
    addRow(g, 2, 0, QStringLiteral("Contact Name:"), companyEdit(&C::CONTACT, {"conname"}));
    addRow(g, 2, 2, QStringLiteral("Contact Title:"), companyEdit(&C::CTITLE, {"contitle"}));
    addRow(g, 3, 0, QStringLiteral("Contact E-Mail:"), companyEdit(&C::CEMAIL, {"conmail"}));
    addRow(g, 3, 2, QStringLiteral("Contact Phone:"), companyEdit(&C::CPHONE, {"conphone"}));
    addRow(g, 4, 0, QStringLiteral("Contact Fax:"), companyEdit(&C::CFAX, {"confax"}));
    addRow(g, 4, 2, QStringLiteral("Contact Address:"), companyEdit(&C::CADDR, {"conaddr"}));
    addRow(g, 5, 0, QStringLiteral("Contact City:"), companyEdit(&C::CCITY, {"concity"}));
    addRow(g, 5, 2, QStringLiteral("Contact State/Province:"), companyEdit(&C::CSTATE, {"constate"}));
    addRow(g, 6, 0, QStringLiteral("Postal (Zip):"), companyEdit(&C::CZIP, {"conzip"}));
    // Only the country field passes a tool tip without a key filter: std::nullopt leaves the
    // filter out.
    addRow(g, 6, 2, QStringLiteral("Contact Country:"),
           companyEdit(&C::CCOUNTRY, {"concountry", std::nullopt, 0,
                                      "The two-letter code of the country (US, CA, DE, ...)"}));
    addRow(g, 7, 0, QStringLiteral("Company Home Page:"),
           companyEdit(&C::CURL, {"pubpage", noSpace, 0, "The address of the company's web site"}));
    addRow(g, 7, 2, QStringLiteral("Company E-Mail:"),
           companyEdit(&C::CCMAIL, {"pubmail", noSpace, 0, "The company's sales e-mail address"}));
    // Only columns 1 and 3 widen with the page; columns 0 and 2 keep their natural width.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    layout->addLayout(g);
    // The stretch keeps the grid at the top and pushes the button bar to the bottom.
    layout->addStretch();

    auto *bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(button(QStringLiteral("SaveCompanyBtn"), QStringLiteral("Save Company"),
                          &AppInfoTab::SaveCompanyBtnClick));
    bar->addWidget(button(QStringLiteral("NewCompanyBtn"), QStringLiteral("New Company"),
                          &AppInfoTab::NewCompanyBtnClick));
    bar->addWidget(button(QStringLiteral("DeleteCompanyBtn"), QStringLiteral("Delete Company"),
                          &AppInfoTab::DeleteCompanyBtnClick));
    // The gap sets the application save button apart from the three company buttons.
    bar->addSpacing(12);
    bar->addWidget(button(QStringLiteral("SaveAppBtn4"), QStringLiteral("Save Application"),
                          &AppInfoTab::SaveAppBtnClick));
    layout->addLayout(bar);
}

// lineEdit builds the edit from the setup, and bindLine ties it to the member pointer and hands
// back the same edit for the grid.
QLineEdit *CompanyPage::companyEdit(QString CompanyProfile::*field, const EditSetup &setup)
{
    return m_companyFields.bindLine(lineEdit(setup), field);
}
