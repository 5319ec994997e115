/*
 * Builds a fixed-size modal form of three line edits with OK and Cancel, and copies a MailSetup
 * into the fields and back out. Execute fills the edits, runs the dialog's own event loop and
 * writes back only when the user accepts, so Cancel or closing the window leaves the setup
 * untouched.
 */
#include "SetupDialog.h"

#include "submission/SubmissionMailer.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SetupDialog::SetupDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_server(new QLineEdit(this)), m_address(new QLineEdit(this)), m_name(new QLineEdit(this)),
      m_ok(new QPushButton(tr("&OK"), this)), m_cancel(new QPushButton(tr("&Cancel"), this))
{
    setObjectName(QStringLiteral("SetupDlg"));
    setWindowTitle(tr("Email Setup"));
    setModal(true);
    m_server->setObjectName(QStringLiteral("ServerEdit"));
    m_server->setToolTip(tr("The mail server that sends your e-mail submissions"));
    m_address->setObjectName(QStringLiteral("AddressEdit"));
    m_address->setToolTip(tr("Your e-mail address: the sender of e-mail submissions"));
    m_name->setObjectName(QStringLiteral("NameEdit"));
    m_name->setToolTip(tr("Your name as the sender of e-mail submissions"));
    for (QLineEdit *edit : {m_server, m_address, m_name})
        edit->setMinimumWidth(240);
    m_ok->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default button and Cancel is not auto-default, so Enter in any field accepts the
    // dialog.
    m_ok->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(tr("SMTP Server"), m_server);
    form->addRow(tr("EMail address"), m_address);
    form->addRow(tr("Name"), m_name);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // With SetFixedSize the dialog takes the layout's size and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool SetupDialog::Execute(MailSetup &setup)
{
    m_server->setText(setup.SMTPServer);
    m_address->setText(setup.EMailAddress);
    m_name->setText(setup.Name);
    m_server->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // Server and address are stored trimmed of surrounding spaces; the name is stored exactly as
    // typed.
    setup.SMTPServer = m_server->text().trimmed();
    setup.EMailAddress = m_address->text().trimmed();
    setup.Name = m_name->text();
    return true;
}
