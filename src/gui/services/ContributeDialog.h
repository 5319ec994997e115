#pragma once

#include "services/EngineContribution.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
struct CompanyProfile;

/// "Contribute Engine to Delmora HQ:": mails the Site Builder's engine to the
/// maker. The mail itself is made by EngineContribution and sent by the
/// sender the main window gives.
class ContributeDialog : public QDialog
{
    Q_OBJECT

public:
    /// Starts sending the mail; `done` follows with the error text, empty
    /// when the server took it.
    using Done = std::function<void(const QString &error)>;
    using Sender = std::function<void(const EngineContribution::Mail &mail, Done done)>;

    ContributeDialog(const EngineContribution &contribution, const QString &site,
                     const CompanyProfile &company, const QString &mailbox, const QString &simtelPassword,
                     Sender sender, QWidget *parent = nullptr);

    /// Set when the submission was sent.
    bool sent() const { return m_sent; }

    void SubmitBtnClick();

    QPushButton *SubmitBtn() const { return m_submitBtn; }
    QPushButton *CancelBtn() const { return m_cancelBtn; }
    QWidget *busyPanel() const { return m_busyPanel; }

private:
    /// The mail's end.
    void submitted(const QString &error);
    const EngineContribution &m_contribution;
    QString m_site;
    const CompanyProfile &m_company;
    QString m_mailbox;
    QString m_simtelPassword;
    Sender m_sender;
    bool m_sent = false;
    QStackedWidget *m_stack;
    QWidget *m_busyPanel;
    QPushButton *m_submitBtn;
    QPushButton *m_cancelBtn;
};
