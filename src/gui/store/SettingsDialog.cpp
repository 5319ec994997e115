/*
 * Implements the modal settings dialog. The constructor creates every control through the named
 * and spinBox helpers, then calls buildLayout to arrange them and FormCreate to load the stored
 * settings. Controls must exist before both steps run, because buildLayout fetches the page back
 * from the tab widget and FormCreate writes into the controls. FormCreate fills the shared
 * ProgramSettings from the store and copies it into the controls. OkBtnClick reverses that copy,
 * switches the hints, writes through the store and accepts the dialog. Cancel rejects without
 * touching the settings.
 */
#include "SettingsDialog.h"

#include "HintSwitch.h"

#include "platform/SmtpClient.h"
#include "shell/Dialogs.h"
#include "shell/WindowPlacement.h"
#include "store/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Gives the widget its object name, decoded from Latin-1, and its tool tip, then returns the same
// pointer with its own type so a creation can be wrapped in one expression.
template <class W> W *named(W *widget, const char *objectName, const QString &hint)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setToolTip(hint);
    return widget;
}

// The range is set before the value because QSpinBox clamps setValue to its current range. Set
// first against the default 0..99 range, an initial 587 would become 99.
QSpinBox *spinBox(QWidget *parent, const char *objectName, int minimum, int maximum, int initial,
                  const QString &hint)
{
    auto *spin = named(new QSpinBox(parent), objectName, hint);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(1);
    spin->setValue(initial);
    spin->setAlignment(Qt::AlignRight);
    return spin;
}

// Fields grow to the form's width and captions sit right-aligned next to them, the same in every
// group.
QFormLayout *formLayout(QGroupBox *group)
{
    auto *form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

} // namespace

// CustomizeWindowHint turns off the default decorations, so the window keeps only a title bar and
// a close button.
SettingsDialog::SettingsDialog(ProgramSettings &settings, SettingsStore &store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_settings(settings), m_store(store), m_pages(new QTabWidget(this))
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Settings"));
    setModal(true);

    // The page is parented to the tab widget at once and added as its only tab further down.
    QWidget *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("SettingsSheet"));
    m_smtpEdit =
        named(new QLineEdit(page), "smtpedit", tr("The mail server that sends your e-mail submissions"));
    m_emailEdit =
        named(new QLineEdit(page), "emailedit", tr("Your e-mail address: the sender of e-mail submissions"));
    m_nameEdit = named(new QLineEdit(page), "nameedit", tr("Your name as the sender of e-mail submissions"));
    // How the mail server is reached: today's servers want a secured login.
    m_smtpPortSpin = spinBox(page, "SmtpPortSpin", ProgramSettings::MinSMTPPORT, ProgramSettings::MaxSMTPPORT,
                             ProgramSettings::DefaultSMTPPORT,
                             tr("Port of the mail server: 25, 587 for STARTTLS, 465 for TLS from the start"));
    m_smtpSecurityCombo =
        named(new QComboBox(page), "SmtpSecurityCombo",
              tr("How the connection to the mail server is secured; certificates are verified"));
    // The item order must follow the numbering of SmtpClient's security values. FormCreate selects
    // an item by that value's number, and OkBtnClick stores the selected index as the number.
    m_smtpSecurityCombo->addItems(
        {tr("None"), tr("STARTTLS if offered"), tr("STARTTLS required"), tr("TLS from the start")});
    m_smtpUserNameEdit = named(new QLineEdit(page), "SmtpUserNameEdit",
                               tr("User name at the mail server; leave it empty when it asks for no login"));
    m_smtpPasswordEdit = named(new QLineEdit(page), "SmtpPasswordEdit",
                               tr("Password at the mail server, kept in your desktop's key ring"));
    m_smtpPasswordEdit->setEchoMode(QLineEdit::Password);
    m_proxyServerEdit = named(new QLineEdit(page), "HTTPproxyServerEdit",
                              tr("Host name of your HTTP proxy server; leave it empty to connect directly"));
    m_proxyUserNameEdit = named(new QLineEdit(page), "HTTPproxyUserNameEdit",
                                tr("User name for the proxy server, if it asks for one"));
    m_proxyPasswordEdit = named(new QLineEdit(page), "HTTPproxyPasswordEdit",
                                tr("Password for the proxy server, kept in your desktop's key ring"));
    m_proxyPasswordEdit->setEchoMode(QLineEdit::Password);
    m_portEdit = named(new QLineEdit(page), "portedit", tr("Port of the proxy server"));
    // This is only the starting text; FormCreate replaces it with the stored port.
    m_portEdit->setText(QString::fromLatin1(ProgramSettings::DefaultPort));
    m_passiveChk = named(new QCheckBox(tr("Passive Mode (Firewalls)"), page), "PassiveChk",
                         tr("Use passive FTP transfers (recommended): the program opens the data connection "
                            "to the server, as most firewalls and routers need. In active mode the server "
                            "connects back, and the program cannot tell that it is the server that does"));
    m_tlsChk =
        named(new QCheckBox(tr("FTP over TLS"), page), "TlsChk",
              tr("Ask FTP servers for an encrypted session (TLS); a server without it is used unencrypted"));
    m_maxRetrySpin = spinBox(page, "MaxRetrySpin", ProgramSettings::MinFTPRetries,
                             ProgramSettings::MaxFTPRetries, ProgramSettings::DefaultFTPRetries,
                             tr("How many more times a failed FTP upload to a site is tried"));
    m_timeOutSpin = spinBox(page, "HTTPTimeOutSpin", ProgramSettings::MinHTTPTimeOut,
                            ProgramSettings::MaxHTTPTimeOut, ProgramSettings::DefaultHTTPTimeOut,
                            tr("Seconds to wait for a download site to answer a form post"));
    m_ftpTimeOutSpin = spinBox(page, "FTPTimeOutSpin", ProgramSettings::MinFTPTimeOut,
                               ProgramSettings::MaxFTPTimeOut, ProgramSettings::DefaultFTPTimeOut,
                               tr("Seconds an FTP upload waits for the server, or for its data to move, "
                                  "before the attempt fails"));
    m_smtpTimeOutSpin = spinBox(page, "SMTPTimeOutSpin", ProgramSettings::MinSMTPTimeOut,
                                ProgramSettings::MaxSMTPTimeOut, ProgramSettings::DefaultSMTPTimeOut,
                                tr("Seconds a mail waits for the mail server before it fails"));
    m_sitesAtOnceSpin =
        spinBox(page, "SitesAtOnceEdit", ProgramSettings::MinSitesAtOnce, ProgramSettings::MaxSitesAtOnce,
                ProgramSettings::DefaultSitesAtOnce,
                tr("How many sites a submission run serves at the same time; sites on one FTP server "
                   "or form host never run together"));
    m_showHintsChk = named(new QCheckBox(tr("Show Hints"), page), "ShowHintsChk",
                           tr("Show hints like this one on the controls of every window"));
    m_resetToNoChk = named(
        new QCheckBox(tr("Reset post to 'N' in site list for successful submissions"), page), "ResetToNOChk",
        tr("After a successful submission, set the site's post flag to 'N' so it is not "
           "posted again"));
    m_okBtn = named(new QPushButton(tr("&Ok"), this), "OkBtn", tr("Save the settings"));
    // Enter in any field presses Ok.
    m_okBtn->setDefault(true);
    m_cancelBtn = named(new QPushButton(tr("&Cancel"), this), "CancelBtn", tr("Close without saving"));
    // Cancel must not become the default button when it has focus, so Enter stays with Ok.
    m_cancelBtn->setAutoDefault(false);
    connect(m_okBtn, &QPushButton::clicked, this, &SettingsDialog::OkBtnClick);
    // reject closes the dialog and leaves m_settings as it was.
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(page, tr("Settings"));
    buildLayout();
    // Loading comes last, so the stored values override the defaults set above.
    FormCreate();
}

void SettingsDialog::buildLayout()
{
    // The page is the first and only tab, created in the constructor.
    QWidget *page = m_pages->widget(0);

    auto *email = new QGroupBox(tr("Email Settings:"), page);
    email->setObjectName(QStringLiteral("EmailGroup"));
    QFormLayout *emailForm = formLayout(email);
    emailForm->addRow(tr("SMTP Server:"), m_smtpEdit);
    emailForm->addRow(tr("Email Address:"), m_emailEdit);
    emailForm->addRow(tr("Your Name:"), m_nameEdit);
    emailForm->addRow(tr("SMTP Port:"), m_smtpPortSpin);
    emailForm->addRow(tr("Security:"), m_smtpSecurityCombo);
    emailForm->addRow(tr("SMTP UserName:"), m_smtpUserNameEdit);
    emailForm->addRow(tr("SMTP Password:"), m_smtpPasswordEdit);
    emailForm->addRow(tr("Time out Seconds:"), m_smtpTimeOutSpin);

    auto *proxy = new QGroupBox(tr("HTTP Proxy Server Info (If any):"), page);
    proxy->setObjectName(QStringLiteral("ProxyGroup"));
    QFormLayout *proxyForm = formLayout(proxy);
    proxyForm->addRow(tr("Proxy Server:"), m_proxyServerEdit);
    proxyForm->addRow(tr("Proxy UserName:"), m_proxyUserNameEdit);
    proxyForm->addRow(tr("Proxy Password:"), m_proxyPasswordEdit);
    proxyForm->addRow(tr("Proxy Port:"), m_portEdit);

    auto *ftp = new QGroupBox(tr("FTP Settings:"), page);
    ftp->setObjectName(QStringLiteral("FtpGroup"));
    QFormLayout *ftpForm = formLayout(ftp);
    ftpForm->addRow(m_passiveChk);
    ftpForm->addRow(m_tlsChk);
    ftpForm->addRow(tr("Maximum retries:"), m_maxRetrySpin);
    ftpForm->addRow(tr("Time out Seconds:"), m_ftpTimeOutSpin);

    auto *http = new QGroupBox(tr("HTTP Settings:"), page);
    http->setObjectName(QStringLiteral("HttpGroup"));
    QFormLayout *httpForm = formLayout(http);
    httpForm->addRow(tr("Time out Seconds:"), m_timeOutSpin);

    auto *misc = new QGroupBox(tr("Misc. Settings:"), page);
    misc->setObjectName(QStringLiteral("MiscGroup"));
    auto *miscLayout = new QVBoxLayout(misc);
    miscLayout->addWidget(m_showHintsChk);
    miscLayout->addWidget(m_resetToNoChk);
    auto *sitesAtOnce = new QHBoxLayout;
    auto *sitesAtOnceLabel = new QLabel(tr("Sites at once:"), misc);
    sitesAtOnceLabel->setBuddy(m_sitesAtOnceSpin);
    sitesAtOnce->addWidget(sitesAtOnceLabel);
    sitesAtOnce->addWidget(m_sitesAtOnceSpin);
    sitesAtOnce->addStretch(1);
    miscLayout->addLayout(sitesAtOnce);
    miscLayout->addStretch(1);

    // Spin boxes of a few digits stay narrow instead of growing with the group.
    for (QSpinBox *spin :
         {m_maxRetrySpin, m_timeOutSpin, m_ftpTimeOutSpin, m_smtpTimeOutSpin, m_sitesAtOnceSpin}) {
        // The box gets the width of three digits plus a fixed allowance for the arrows and frame.
        // The Fixed policy stops it from growing.
        spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 40);
        spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The port box gets the width of six digits instead of three.
    m_smtpPortSpin->setMinimumWidth(
        m_smtpPortSpin->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 40);
    m_smtpPortSpin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (QLineEdit *edit : {m_smtpEdit, m_emailEdit, m_nameEdit, m_smtpUserNameEdit, m_smtpPasswordEdit,
                            m_proxyServerEdit, m_proxyUserNameEdit, m_proxyPasswordEdit, m_portEdit})
        edit->setMinimumWidth(190);

    // The captions of each column share one width, so the fields line up.
    for (const auto &column :
         {QList<QFormLayout *>{emailForm, proxyForm}, QList<QFormLayout *>{ftpForm, httpForm}}) {
        // Every caption of both groups in a column is collected, and the widest size hint is kept.
        QList<QWidget *> labels;
        int width = 0;
        for (QFormLayout *form : column) {
            for (int row = 0; row < form->rowCount(); ++row) {
                // Rows added without a caption, such as the two FTP check boxes, have no label
                // item and are skipped.
                if (QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget()) {
                    labels.append(item->widget());
                    width = qMax(width, item->widget()->sizeHint().width());
                }
            }
        }
        for (QWidget *label : labels) {
            label->setMinimumWidth(width);
            // Each label is now wider than its text, so it is right-aligned again to sit against
            // its field.
            if (auto *text = qobject_cast<QLabel *>(label))
                text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }

    // Two columns whose last groups take up the difference, so both end level.
    auto *left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(email);
    // The proxy group stretches to fill the left column.
    left->addWidget(proxy, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(ftp);
    right->addWidget(http);
    // The misc group stretches to fill the right column.
    right->addWidget(misc, 1);
    auto *columns = new QHBoxLayout(page);
    columns->setContentsMargins(10, 10, 10, 10);
    columns->setSpacing(10);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    // The dialog is held at its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingsDialog::FormCreate()
{
    // The key ring may take a moment (or, locked, ask the user): the wait
    // pointer shows it while the main window goes on painting.
    PasswordNotice notice;
    // The lambda fills m_settings from the store and keeps the password notice it returns. The
    // result of the guarded call is not checked here, so the controls are filled either way.
    Dialogs::GuardedWithWaitCursor([this, &notice] { notice = m_store.ReadDialogSettings(m_settings); });
    // An error box appears only when the notice converts to true.
    ReportPassword(notice);

    m_smtpEdit->setText(m_settings.SMTP);
    m_emailEdit->setText(m_settings.EMAIL);
    m_nameEdit->setText(m_settings.NAME);
    m_smtpPortSpin->setValue(m_settings.SMTPPORT);
    // The stored number is turned into a security value, whose integer value is the combo index.
    m_smtpSecurityCombo->setCurrentIndex(int(SmtpClient::securityFromNumber(m_settings.SMTPSECURITY)));
    m_smtpUserNameEdit->setText(m_settings.SMTPUSERNAME);
    m_smtpPasswordEdit->setText(m_settings.SMTPPASSWORD);
    m_proxyServerEdit->setText(m_settings.PROXY);
    m_proxyUserNameEdit->setText(m_settings.PROXYUSERNAME);
    m_proxyPasswordEdit->setText(m_settings.PROXYPASSWORD);
    m_portEdit->setText(m_settings.PORT);
    m_passiveChk->setChecked(m_settings.FTPPassiveMode);
    m_tlsChk->setChecked(m_settings.FTPTLS);
    // A stored value outside a spin box's limits shows as the nearest limit;
    // memory keeps it until the dialog is confirmed.
    m_maxRetrySpin->setValue(m_settings.FTPRetries);
    m_timeOutSpin->setValue(m_settings.HTTPTimeOut);
    m_ftpTimeOutSpin->setValue(m_settings.FTPTimeOut);
    m_smtpTimeOutSpin->setValue(m_settings.SMTPTimeOut);
    m_sitesAtOnceSpin->setValue(m_settings.SitesAtOnce);
    m_showHintsChk->setChecked(m_settings.ShowHints);
    m_resetToNoChk->setChecked(m_settings.ResetToNoPost);
}

// Spin box values are always within their limits, so a stored value outside a limit is saved as
// that limit.
void SettingsDialog::OkBtnClick()
{
    m_settings.SMTP = m_smtpEdit->text();
    m_settings.EMAIL = m_emailEdit->text();
    m_settings.NAME = m_nameEdit->text();
    m_settings.SMTPPORT = m_smtpPortSpin->value();
    // The raw combo index is saved, matching how FormCreate reads it back.
    m_settings.SMTPSECURITY = m_smtpSecurityCombo->currentIndex();
    m_settings.SMTPUSERNAME = m_smtpUserNameEdit->text();
    m_settings.SMTPPASSWORD = m_smtpPasswordEdit->text();
    m_settings.PROXY = m_proxyServerEdit->text();
    m_settings.PROXYUSERNAME = m_proxyUserNameEdit->text();
    m_settings.PROXYPASSWORD = m_proxyPasswordEdit->text();
    m_settings.PORT = m_portEdit->text();
    m_settings.FTPRetries = m_maxRetrySpin->value();
    m_settings.HTTPTimeOut = m_timeOutSpin->value();
    m_settings.FTPTimeOut = m_ftpTimeOutSpin->value();
    m_settings.SMTPTimeOut = m_smtpTimeOutSpin->value();
    m_settings.SitesAtOnce = m_sitesAtOnceSpin->value();
    m_settings.FTPPassiveMode = m_passiveChk->isChecked();
    m_settings.FTPTLS = m_tlsChk->isChecked();
    m_settings.ShowHints = m_showHintsChk->isChecked();
    m_settings.ResetToNoPost = m_resetToNoChk->isChecked();

    // The hint switch takes effect before storing, so it has already changed when storing fails.
    HintSwitch::setHintsShown(m_settings.ShowHints);

    PasswordNotice notice;
    // When the guarded store call reports failure, the dialog returns without reporting or
    // accepting and stays open.
    if (!Dialogs::GuardedWithWaitCursor(
            [this, &notice] { notice = m_store.StoreDialogSettings(m_settings); }))
        return;
    ReportPassword(notice);
    accept();
}

// Static, so code outside the dialog can report a notice the same way.
void SettingsDialog::ReportPassword(const PasswordNotice &notice)
{
    if (notice)
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, notice.message());
}

void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring runs after the base show event, when the fixed size is already known, and again on
    // each show.
    WindowPlacement::centreOnScreen(this);
}
