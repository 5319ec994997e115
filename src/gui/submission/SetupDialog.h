#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
struct MailSetup;

/// The mail setup dialog: the server, the sender address and the sender name
/// of the submission e-mails. It lives as long as the main window; the run
/// fills the setup from the settings before each run, and a message about to
/// go out with no server shows it so the user can fill the fields in.
class SetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SetupDialog(QWidget *parent = nullptr);

    /// Shows the setup's three fields modally; OK writes them back. True on OK.
    bool Execute(MailSetup &setup);

    QLineEdit *ServerEdit() const { return m_server; }
    QLineEdit *AddressEdit() const { return m_address; }
    QLineEdit *NameEdit() const { return m_name; }
    QPushButton *OKBtn() const { return m_ok; }
    QPushButton *CancelBtn() const { return m_cancel; }

private:
    QLineEdit *m_server;
    QLineEdit *m_address;
    QLineEdit *m_name;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
