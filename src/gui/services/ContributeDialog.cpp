/*
 * Explains the engine contribution and, on Submit, hands a mail built by EngineContribution to the
 * Sender callback the caller supplies. Submitting disables both buttons, shows the busy panel and
 * sets the wait cursor. The end, reported through the Done callback or a caught exception, lands
 * in submitted, which resets the cursor, reports, sets m_sent and closes the dialog. The
 * contribution and company are held by reference, so they must outlive the dialog.
 */
#include "ContributeDialog.h"

#include "shell/Dialogs.h"
#include "store/CompanyProfile.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ContributeDialog::ContributeDialog(const EngineContribution &contribution, const QString &site,
                                   const CompanyProfile &company, const QString &mailbox,
                                   const QString &simtelPassword, Sender sender, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_contribution(contribution), m_site(site), m_company(company), m_mailbox(mailbox),
      m_simtelPassword(simtelPassword), m_sender(std::move(sender)), m_stack(new QStackedWidget(this)),
      m_busyPanel(new QWidget(m_stack)), m_submitBtn(new QPushButton(QStringLiteral("Submit"), this)),
      m_cancelBtn(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("ContributeFrm"));
    setWindowTitle(QStringLiteral("Contribute Engine to Delmora HQ:"));
    setModal(true);

    auto *texts = new QWidget(m_stack);
    auto *textLayout = new QVBoxLayout(texts);
    for (const QString &text :
         {QStringLiteral(
              "  If the current site was added directly by you as a new site and you would like to "
              "contribute the site and its engine data to Delmora HQ for addition into future updates "
              "then we welcome your submission."),
          QStringLiteral(
              "  Click the \"Submit\" button below to submit your new added site. The data files for the "
              "added site will be sent via email to Delmora HQ.")}) {
        auto *label = new QLabel(text, texts);
        label->setWordWrap(true);
        textLayout->addWidget(label);
    }
    m_busyPanel->setObjectName(QStringLiteral("BusyPanel"));
    auto *busy = new QLabel(QStringLiteral("Sending Submission. Please Wait..."), m_busyPanel);
    QFont bold = busy->font();
    bold.setBold(true);
    busy->setFont(bold);
    auto *busyLayout = new QVBoxLayout(m_busyPanel);
    busyLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_stack->addWidget(texts);
    m_stack->addWidget(m_busyPanel);

    m_submitBtn->setObjectName(QStringLiteral("SubmitBtn"));
    m_submitBtn->setDefault(true);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_cancelBtn->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_submitBtn);
    buttons->addWidget(m_cancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);
    layout->addLayout(buttons);
    // The width is fixed, so the wrapped texts grow in height rather than widen the dialog.
    setFixedWidth(420);

    connect(m_submitBtn, &QPushButton::clicked, this, &ContributeDialog::SubmitBtnClick);
    // There is no reject override here: Cancel closes at once, and it is disabled while a
    // submission is sending.
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void ContributeDialog::SubmitBtnClick()
{
    // Without full contact details the dialog closes as rejected, and sent() stays false.
    if (!EngineContribution::contactComplete(m_company)) {
        Dialogs::ShowMessageBox(
            Dialogs::MessageKind::Information,
            QStringLiteral("You do not have your company contact info filled in. Please do so now!"));
        reject();
        return;
    }
    // Turned off again only in submitted.
    Dialogs::WaitCursorOn();
    m_cancelBtn->setEnabled(false);
    m_submitBtn->setEnabled(false);
    m_stack->setCurrentWidget(m_busyPanel);
    // A throw from building the mail or from the sender becomes error text and takes the
    // failed-send path, so the cursor is reset and the dialog closes.
    try {
        m_sender(m_contribution.mail(m_site, m_company, m_mailbox, m_simtelPassword),
                 [this](const QString &error) { submitted(error); });
    } catch (...) {
        submitted(Dialogs::errorText(std::current_exception()));
    }
}

// Empty error text means the server took the mail; any other text is a failure. The dialog closes
// either way, and is accepted only on success, which is what the caller reads.
void ContributeDialog::submitted(const QString &error)
{
    Dialogs::WaitCursorOff();
    m_sent = error.isEmpty();
    Dialogs::ShowMessageBox(m_sent ? Dialogs::MessageKind::Information : Dialogs::MessageKind::Error,
                            m_sent ? QStringLiteral("Submission Sent. Thank You!")
                                   : QStringLiteral("ERROR -> Submission Could Not Be Sent!"));
    m_sent ? accept() : reject();
}
