#pragma once

#include "services/SimtelPassword.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
struct ProgramSettings;

/// "Simtel Password - PLEASE READ!": shown at the start of a run that posts
/// to Simtel while no upload password is known. It sends the request mail to
/// Simtel, or takes the password the user received; closed without a
/// password, it takes the Simtel rows out of the run.
class SimtelPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    /// Starts sending the request mail through the mail server given; `done`
    /// follows with the error text, empty when the server took it.
    using Done = std::function<void(const QString &error)>;
    using Sender =
        std::function<void(const SimtelPassword::RequestMail &mail, const QString &smtpServer, Done done)>;

    SimtelPasswordDialog(SimtelPassword &simtel, ProgramSettings &settings, const QString &settingsFile,
                         const QString &mailbox, Sender sender, QWidget *parent = nullptr);

    /// The dialog's height without and with the password section.
    static constexpr int ClosedHeight = 327;
    static constexpr int OpenHeight = 443;

    void FormShow();
    void okboxClick();
    void Button1Click();
    void Button2Click();
    /// Every way the dialog closes: without a password the Simtel rows are unmarked.
    void done(int result) override;

    QLineEdit *Edit1() const { return m_fullName; }
    QLineEdit *Edit2() const { return m_replyTo; }
    QLineEdit *Edit3() const { return m_smtp; }
    QLineEdit *Edit4() const { return m_password; }
    QLineEdit *Edit5() const { return m_application; }
    QPlainTextEdit *Memo1() const { return m_description; }
    QCheckBox *authorcheck() const { return m_author; }
    QCheckBox *okbox() const { return m_okbox; }
    QPushButton *Button1() const { return m_sendBtn; }
    QPushButton *Button2() const { return m_acceptBtn; }
    QWidget *passwordSection() const { return m_section; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// The request mail's end.
    void requestSent(const QString &error, const QString &smtp, const QString &replyTo,
                     const QString &fullName);
    void setHeightFromAgreement();

    SimtelPassword &m_simtel;
    ProgramSettings &m_settings;
    QString m_settingsFile;
    QString m_mailbox;
    Sender m_sender;
    QLineEdit *m_fullName;
    QLineEdit *m_replyTo;
    QLineEdit *m_smtp;
    QLineEdit *m_application;
    QPlainTextEdit *m_description;
    QCheckBox *m_author;
    QPushButton *m_sendBtn;
    QCheckBox *m_okbox;
    QWidget *m_section;
    QLineEdit *m_password;
    QPushButton *m_acceptBtn;
    QWidget *m_upper;
};
