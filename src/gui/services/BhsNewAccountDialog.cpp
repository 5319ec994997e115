/*
 * Shows a ten-field new-account form prefilled from the company profile and sends it through the
 * shared BhsLookup. Request checks the fields, asks for confirmation, fills the empty fields and
 * shows the wait page, then calls RequestAccount. The lookup's end lands in requestEnded, which
 * parses the new ID into m_accountId and accepts, or reports and rejects; the caller then reads
 * accountId. m_busy blocks a second request and turns Cancel or Esc into a cancel.
 */
#include "BhsNewAccountDialog.h"

#include "shell/Dialogs.h"
#include "store/CompanyProfile.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One row of the form: the edit's object name, its row label and its maximum length in characters,
// e.g. ten for the zip code.
struct FieldSetup
{
    const char *objectName;
    const char *label;
    int maxLength;
};
// Entry i belongs to m_edits[i]. The header accessors, form() and fillFields all assume this same
// order, and the loops run over exactly ten entries.
const FieldSetup Fields[10] = {
    {"CompanyNameEdit", "Company Name:", 50},
    {"Address1Edit", "Address1:", 50},
    {"Address2Edit", "Address2:", 50},
    {"CityEdit", "City:", 50},
    {"StateCountryEdit", "State/Country:", 25},
    {"ZipCodeEdit", "Zip Code:", 10},
    {"PhoneEdit", "Phone#:", 50},
    {"EmailEdit", "Email:", 255},
    {"FTPEdit", "FTP Site:", 255},
    {"WebEdit", "Web Site:", 255},
};

} // namespace

BhsNewAccountDialog::BhsNewAccountDialog(const CompanyProfile &company, BhsLookup &lookup, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_lookup(lookup), m_stack(new QStackedWidget(this)), m_status(new QLabel(this)),
      m_requestBtn(new QPushButton(QStringLiteral("Request Account"), this)),
      m_cancelBtn(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("BHSNewAccountFrm"));
    setWindowTitle(QStringLiteral("Get New BHS Account:"));
    setModal(true);

    auto *fields = new QWidget(m_stack);
    auto *form = new QFormLayout(fields);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < 10; ++i) {
        m_edits[i] = new QLineEdit(fields);
        m_edits[i]->setObjectName(QString::fromLatin1(Fields[i].objectName));
        m_edits[i]->setMaxLength(Fields[i].maxLength);
        form->addRow(QString::fromLatin1(Fields[i].label), m_edits[i]);
    }
    m_edits[0]->setMinimumWidth(300);

    auto *panel = new QWidget(m_stack);
    panel->setObjectName(QStringLiteral("RequestPanel"));
    auto *panelLayout = new QVBoxLayout(panel);
    auto *wait = new QLabel(QStringLiteral("Requesting BHS Account.   Please Wait..."), panel);
    QFont bold = wait->font();
    bold.setBold(true);
    wait->setFont(bold);
    m_status->setObjectName(QStringLiteral("StatusLine"));
    panelLayout->addStretch();
    panelLayout->addWidget(wait, 0, Qt::AlignCenter);
    panelLayout->addWidget(m_status, 0, Qt::AlignCenter);
    panelLayout->addStretch();
    // The fields are page 0 and the wait panel page 1; RequestAccountBtnClick switches pages by
    // that index.
    m_stack->addWidget(fields);
    m_stack->addWidget(panel);

    auto *intro = new QLabel(
        QStringLiteral("  Please make any changes as needed then click on the \"Request Account\" button to "
                       "request your new account!"),
        this);
    intro->setWordWrap(true);
    m_requestBtn->setObjectName(QStringLiteral("RequestAccountBtn"));
    // Enter in any edit presses Request Account.
    m_requestBtn->setDefault(true);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelBtn->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_requestBtn);
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_stack);
    layout->addLayout(buttons);

    connect(m_requestBtn, &QPushButton::clicked, this, &BhsNewAccountDialog::RequestAccountBtnClick);
    connect(m_cancelBtn, &QPushButton::clicked, this, &BhsNewAccountDialog::reject);
    connect(&m_lookup, &BhsLookup::statusChanged, m_status, &QLabel::setText);
    connect(&m_lookup, &BhsLookup::finished, this, &BhsNewAccountDialog::requestEnded);

    fillFields(BhsNewAccount::fromCompany(company));
}

// Brace initialisation is positional, so the edit order must match BhsNewAccount's member order,
// the order fillFields names explicitly.
BhsNewAccount BhsNewAccountDialog::form() const
{
    return {m_edits[0]->text(), m_edits[1]->text(), m_edits[2]->text(), m_edits[3]->text(),
            m_edits[4]->text(), m_edits[5]->text(), m_edits[6]->text(), m_edits[7]->text(),
            m_edits[8]->text(), m_edits[9]->text()};
}

void BhsNewAccountDialog::fillFields(const BhsNewAccount &f)
{
    const QString *values[10] = {&f.companyName, &f.address1, &f.address2, &f.city,    &f.stateCountry,
                                 &f.zipCode,     &f.phone,    &f.email,    &f.ftpSite, &f.webSite};
    for (int i = 0; i < 10; ++i)
        m_edits[i]->setText(*values[i]);
}

void BhsNewAccountDialog::RequestAccountBtnClick()
{
    if (m_busy)
        return;
    BhsNewAccount request = form();
    // The fields are checked before the connection question, so an incomplete form never asks it.
    if (!request.CheckRequiredFields()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, QStringLiteral("You must fill in all fields!"));
        return;
    }
    if (Dialogs::ShowMessageBox(Dialogs::MessageKind::Confirmation,
                                QStringLiteral("Are you currently connected to the Internet?"),
                                Dialogs::Buttons::YesNo) != Dialogs::Answer::Yes)
        return;
    m_stack->setCurrentIndex(1);
    m_requestBtn->setEnabled(false);
    // The filled values are written back into the edits, so the form shows what was actually sent.
    request.fillEmptyFields();
    fillFields(request);
    // Set before the call, so an end signalled during RequestAccount is still handled.
    m_busy = true;
    m_lookup.RequestAccount(request);
}

void BhsNewAccountDialog::requestEnded(bool done)
{
    // Ends of exchanges this dialog did not start are ignored.
    if (!m_busy)
        return;
    m_busy = false;
    if (!done) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, QStringLiteral("Could not connect to BHS!"));
        // Calls the base reject directly; with m_busy already clear, the override would do the
        // same.
        QDialog::reject();
        return;
    }
    // The parsed ID may be empty; the caller then treats the request as failed.
    m_accountId = BhsLookup::ParseNewAccountId(m_lookup.response());
    accept();
}

void BhsNewAccountDialog::reject()
{
    // Cancel during the request ends it; the dialog closes at its end.
    if (m_busy) {
        // No flag records the cancel here, so its end is handled in requestEnded like any other.
        m_lookup.cancel();
        return;
    }
    QDialog::reject();
}
