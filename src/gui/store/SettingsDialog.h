#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class SettingsStore;
struct PasswordNotice;
struct ProgramSettings;

/// The modal "Settings" dialog of the File menu (and of a run that finds the
/// mail settings missing). Created for one use: on creation it reads the
/// stored settings into memory and shows them; "&Ok" stores them.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SettingsDialog(ProgramSettings &settings, SettingsStore &store, QWidget *parent = nullptr);

    /// Re-reads the twelve settings of the dialog into memory and fills the controls.
    void FormCreate();
    /// Copies the controls into memory, switches the hints, stores, closes with OK.
    /// A write error keeps the dialog open.
    void OkBtnClick();

    /// Tells the user what became of the proxy password, when anything went wrong.
    static void ReportPassword(const PasswordNotice &notice);

    QTabWidget *PageControl() const { return m_pages; }
    QLineEdit *smtpedit() const { return m_smtpEdit; }
    QLineEdit *emailedit() const { return m_emailEdit; }
    QLineEdit *nameedit() const { return m_nameEdit; }
    QSpinBox *SmtpPortSpin() const { return m_smtpPortSpin; }
    QComboBox *SmtpSecurityCombo() const { return m_smtpSecurityCombo; }
    QLineEdit *SmtpUserNameEdit() const { return m_smtpUserNameEdit; }
    QLineEdit *SmtpPasswordEdit() const { return m_smtpPasswordEdit; }
    QLineEdit *HTTPproxyServerEdit() const { return m_proxyServerEdit; }
    QLineEdit *HTTPproxyUserNameEdit() const { return m_proxyUserNameEdit; }
    QLineEdit *HTTPproxyPasswordEdit() const { return m_proxyPasswordEdit; }
    QLineEdit *portedit() const { return m_portEdit; }
    QCheckBox *PassiveChk() const { return m_passiveChk; }
    QCheckBox *TlsChk() const { return m_tlsChk; }
    QSpinBox *MaxRetrySpin() const { return m_maxRetrySpin; }
    QSpinBox *HTTPTimeOutSpin() const { return m_timeOutSpin; }
    QSpinBox *FTPTimeOutSpin() const { return m_ftpTimeOutSpin; }
    QSpinBox *SMTPTimeOutSpin() const { return m_smtpTimeOutSpin; }
    QSpinBox *SitesAtOnceEdit() const { return m_sitesAtOnceSpin; }
    QCheckBox *ShowHintsChk() const { return m_showHintsChk; }
    QCheckBox *ResetToNOChk() const { return m_resetToNoChk; }
    QPushButton *OkBtn() const { return m_okBtn; }
    QPushButton *CancelBtn() const { return m_cancelBtn; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildLayout();

    ProgramSettings &m_settings;
    SettingsStore &m_store;

    QTabWidget *m_pages;
    QLineEdit *m_smtpEdit;
    QLineEdit *m_emailEdit;
    QLineEdit *m_nameEdit;
    QSpinBox *m_smtpPortSpin;
    QComboBox *m_smtpSecurityCombo;
    QLineEdit *m_smtpUserNameEdit;
    QLineEdit *m_smtpPasswordEdit;
    QLineEdit *m_proxyServerEdit;
    QLineEdit *m_proxyUserNameEdit;
    QLineEdit *m_proxyPasswordEdit;
    QLineEdit *m_portEdit;
    QCheckBox *m_passiveChk;
    QCheckBox *m_tlsChk;
    QSpinBox *m_maxRetrySpin;
    QSpinBox *m_timeOutSpin;
    QSpinBox *m_ftpTimeOutSpin;
    QSpinBox *m_smtpTimeOutSpin;
    QSpinBox *m_sitesAtOnceSpin;
    QCheckBox *m_showHintsChk;
    QCheckBox *m_resetToNoChk;
    QPushButton *m_okBtn;
    QPushButton *m_cancelBtn;
};
