#pragma once

#include "services/BhsAccounts.h"

#include <QDialog>

class BhsLookup;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
struct CompanyProfile;

/// "Get New BHS Account:": the new-account form, filled from the company
/// shown; "Request Account" sends it and keeps the number BHS answers with.
class BhsNewAccountDialog : public QDialog
{
    Q_OBJECT

public:
    BhsNewAccountDialog(const CompanyProfile &company, BhsLookup &lookup, QWidget *parent = nullptr);

    /// The new account's number; empty when none was found.
    const QString &accountId() const { return m_accountId; }

    void RequestAccountBtnClick();

    QLineEdit *CompanyNameEdit() const { return m_edits[0]; }
    QLineEdit *Address1Edit() const { return m_edits[1]; }
    QLineEdit *Address2Edit() const { return m_edits[2]; }
    QLineEdit *CityEdit() const { return m_edits[3]; }
    QLineEdit *StateCountryEdit() const { return m_edits[4]; }
    QLineEdit *ZipCodeEdit() const { return m_edits[5]; }
    QLineEdit *PhoneEdit() const { return m_edits[6]; }
    QLineEdit *EmailEdit() const { return m_edits[7]; }
    QLineEdit *FTPEdit() const { return m_edits[8]; }
    QLineEdit *WebEdit() const { return m_edits[9]; }
    QPushButton *RequestAccountBtn() const { return m_requestBtn; }
    QPushButton *CancelBtn() const { return m_cancelBtn; }
    QLabel *statusLine() const { return m_status; }

protected:
    void reject() override;

private:
    BhsNewAccount form() const;
    void fillFields(const BhsNewAccount &form);
    /// The new-account request's exchange ended.
    void requestEnded(bool done);

    BhsLookup &m_lookup;
    QString m_accountId;
    bool m_busy = false;
    QStackedWidget *m_stack;
    QLineEdit *m_edits[10];
    QLabel *m_status;
    QPushButton *m_requestBtn;
    QPushButton *m_cancelBtn;
};
