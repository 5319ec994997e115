#pragma once

#include <QDialog>

class BhsLookup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class Workspace;

/// "Beverly Hills Software ID": finds the company's BHS account number in the
/// list of existing accounts, or has a new account made (BhsNewAccountDialog),
/// and stores it in the current company. The exchanges are the lookup's.
class BhsDialog : public QDialog
{
    Q_OBJECT

public:
    BhsDialog(Workspace &workspace, BhsLookup &lookup, QWidget *parent = nullptr);

    void BrowseBtnClick();
    void GetNewAccountBtnClick();
    void UseSelectedBtnClick();
    void AccountListDblClick();
    void CancelBtnClick();

    QTreeWidget *AccountList() const { return m_list; }
    QWidget *waitPanel() const { return m_waitPanel; }
    QLabel *statusLine() const { return m_status; }
    QPushButton *BrowseBtn() const { return m_browseBtn; }
    QPushButton *GetNewAccountBtn() const { return m_newBtn; }
    QPushButton *UseSelectedBtn() const { return m_useBtn; }
    QPushButton *CancelBtn() const { return m_cancelBtn; }

protected:
    void reject() override;

private:
    /// The account list's exchange ended.
    void listEnded(bool done);
    void AssignBhsId(const QString &id);
    void ReportNoConnection();
    void showList();

    Workspace &m_workspace;
    BhsLookup &m_lookup;
    bool m_busy = false;
    bool m_closeRequested = false;
    QStackedWidget *m_stack;
    QTreeWidget *m_list;
    QWidget *m_waitPanel;
    QLabel *m_status;
    QPushButton *m_browseBtn;
    QPushButton *m_newBtn;
    QPushButton *m_useBtn;
    QPushButton *m_cancelBtn;
};
