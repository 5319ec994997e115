/*
 * Builds a modal, fixed-width dialog in two stacked parts: an upper part that gathers the sender's
 * details and sends a request mail, and a password section that shows only while the agreement box
 * is ticked. On every show the mail fields are refilled from ProgramSettings and the height is
 * recomputed. Button1Click checks the fields and hands the mail to the injected Sender, which
 * reports back through requestSent. Button2Click stores a typed password through m_simtel, and
 * done() takes the upload rows out of the run whenever the dialog closes with the password field
 * empty.
 */
#include "SimtelPasswordDialog.h"

#include "shell/AppInfo.h"
#include "shell/Dialogs.h"
#include "store/ProgramSettings.h"
#include "store/SettingsStore.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Creates a label owned by parent with word wrap on, so each paragraph breaks within the dialog's
// fixed 600-pixel width instead of widening it.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The flags keep only a title bar and a close button, so the window has no minimize, maximize or
// help button; closing it still ends in done().
SimtelPasswordDialog::SimtelPasswordDialog(SimtelPassword &simtel, ProgramSettings &settings,
                                           const QString &settingsFile, const QString &mailbox, Sender sender,
                                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_simtel(simtel), m_settings(settings), m_settingsFile(settingsFile), m_mailbox(mailbox),
      m_sender(std::move(sender))
{
    setObjectName(QStringLiteral("simtellpassfrm"));
    setWindowTitle(QStringLiteral("Simtel Password - PLEASE READ!"));
    setModal(true);

    m_upper = new QWidget(this);
    auto *upper = new QVBoxLayout(m_upper);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(4);
    upper->addWidget(
        wrapped(QStringLiteral("You have chosen to post your application to Simtel.  For legal reasons, "
                               "Simtel requires that you first send them an e-mail and read their "
                               "submission rules in order to gain the upload password for their site."),
                m_upper));
    upper->addWidget(wrapped(
        QStringLiteral(
            "In cooperation with Simtel, we have taken measures to simplify the process.  Please enter "
            "your e-mail information below and click on the Send button.  A response by Simtel will "
            "arrive in your e-mail.  Please read it in full and note the FTP Password. "),
        m_upper));
    upper->addWidget(
        wrapped(QStringLiteral("Once you have the FTP password, you can enter it below and Sendora will "
                               "automatically post and upload to Simtel from that point forward."),
                m_upper));

    m_fullName = new QLineEdit(m_upper);
    m_fullName->setObjectName(QStringLiteral("Edit1"));
    m_fullName->installEventFilter(this);
    m_replyTo = new QLineEdit(m_upper);
    m_replyTo->setObjectName(QStringLiteral("Edit2"));
    m_smtp = new QLineEdit(m_upper);
    m_smtp->setObjectName(QStringLiteral("Edit3"));
    m_application = new QLineEdit(m_upper);
    m_application->setObjectName(QStringLiteral("Edit5"));
    m_description = new QPlainTextEdit(m_upper);
    m_description->setObjectName(QStringLiteral("Memo1"));
    m_description->setFixedHeight(44);
    auto *fields = new QFormLayout;
    fields->setVerticalSpacing(2);
    fields->addRow(QStringLiteral("Your Full name:"), m_fullName);
    fields->addRow(QStringLiteral("E-Mail Reply-To Address:"), m_replyTo);
    fields->addRow(QStringLiteral("SMTP Server:"), m_smtp);
    fields->addRow(QStringLiteral("Name of Application you will be uploading:"), m_application);
    fields->addRow(QStringLiteral("Brief Description of file you will be uploading:"), m_description);
    upper->addLayout(fields);

    m_author = new QCheckBox(
        QStringLiteral("I am the author of this software or the author's authorized agent"), m_upper);
    m_author->setObjectName(QStringLiteral("authorcheck"));
    m_sendBtn = new QPushButton(QStringLiteral("Send Request to Simtel"), m_upper);
    m_sendBtn->setObjectName(QStringLiteral("Button1"));
    // Not auto-default, so pressing Enter in one of the line edits does not send the request; the
    // accept button below is set the same way.
    m_sendBtn->setAutoDefault(false);
    auto *sendRow = new QHBoxLayout;
    sendRow->addWidget(m_author, 1);
    sendRow->addWidget(m_sendBtn);
    upper->addLayout(sendRow);
    m_okbox = new QCheckBox(
        QStringLiteral("Click here if you have received the Simtel password and agree to all terms."),
        m_upper);
    m_okbox->setObjectName(QStringLiteral("okbox"));
    QFont bold = m_okbox->font();
    bold.setBold(true);
    m_okbox->setFont(bold);
    upper->addWidget(m_okbox);

    // The password section is its own widget so setHeightFromAgreement can hide it as a whole and
    // measure its size hint apart from the upper part.
    m_section = new QWidget(this);
    m_section->setObjectName(QStringLiteral("PasswordSection"));
    auto *section = new QVBoxLayout(m_section);
    section->setContentsMargins(0, 6, 0, 0);
    section->addWidget(
        wrapped(QStringLiteral("Enter the password below ONLY after you have received the agreement "
                               "in your e-mail with the current Simtel password:"),
                m_section));
    m_password = new QLineEdit(m_section);
    m_password->setObjectName(QStringLiteral("Edit4"));
    m_password->setEchoMode(QLineEdit::Password);
    m_acceptBtn = new QPushButton(QStringLiteral("Accept Password"), m_section);
    m_acceptBtn->setObjectName(QStringLiteral("Button2"));
    m_acceptBtn->setAutoDefault(false);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_password, 1);
    passwordRow->addWidget(m_acceptBtn);
    section->addLayout(passwordRow);
    section->addWidget(
        wrapped(QStringLiteral(
                    "If you enter an incorrect password in this section, all uploads to Simtel will fail."),
                m_section));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_upper);
    layout->addWidget(m_section);
    layout->addStretch();
    // Only the width is fixed here; the height is set by setHeightFromAgreement on every show and
    // on every click of the agreement box.
    setFixedWidth(600);

    // clicked fires on user clicks only, not on setChecked, so a state set in code resizes the
    // dialog only at its next show.
    connect(m_okbox, &QCheckBox::clicked, this, &SimtelPasswordDialog::okboxClick);
    connect(m_sendBtn, &QPushButton::clicked, this, &SimtelPasswordDialog::Button1Click);
    connect(m_acceptBtn, &QPushButton::clicked, this, &SimtelPasswordDialog::Button2Click);
}

void SimtelPasswordDialog::showEvent(QShowEvent *event)
{
    // The base event comes first; FormShow then overwrites name, reply-to and server on every
    // show, while application and description keep what was typed earlier.
    QDialog::showEvent(event);
    FormShow();
}

void SimtelPasswordDialog::FormShow()
{
    setHeightFromAgreement();
    m_smtp->setText(m_settings.SMTP);
    m_replyTo->setText(m_settings.EMAIL);
    m_fullName->setText(m_settings.NAME);
}

void SimtelPasswordDialog::setHeightFromAgreement()
{
    const bool open = m_okbox->isChecked();
    // Visibility follows the box directly, so unticking it hides the password field again, but any
    // text typed there stays and still counts in done().
    m_section->setVisible(open);
    // The heights of the design, or more where this desktop's fonts need it.
    const int closed =
        std::max(ClosedHeight, layout()->contentsMargins().top() + m_upper->sizeHint().height() +
                                   layout()->contentsMargins().bottom());
    const int extra =
        std::max(OpenHeight - ClosedHeight, m_section->sizeHint().height() + layout()->spacing());
    // Example: with margins of 9 and an upper part wanting 300, closed is max(327, 318) = 327;
    // with a section wanting 90 and spacing 6, extra is max(116, 96) = 116, so open is 443. Larger
    // fonts giving an upper part of 340 make closed 358 and open 474.
    setFixedHeight(open ? closed + extra : closed);
}

void SimtelPasswordDialog::okboxClick()
{
    setHeightFromAgreement();
}

bool SimtelPasswordDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A name with "." or "(" is likely not the full name; the character is kept.
    if (watched == m_fullName && event->type() == QEvent::KeyPress) {
        // text() is the character the key types, so the check follows the keyboard layout; keys
        // that type nothing, such as arrows, pass unnoticed.
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        if (typed == QLatin1String(".") || typed == QLatin1String("("))
            Dialogs::ShowMessageBox(
                Dialogs::MessageKind::Information,
                QStringLiteral(
                    "This field should contain your FULL NAME.  You have entered an invalid character."),
                Dialogs::Buttons::Ok, false);
    }
    return QDialog::eventFilter(watched, event);
}

void SimtelPasswordDialog::Button1Click()
{
    const QString fullName = m_fullName->text();
    const QString replyTo = m_replyTo->text();
    const QString smtp = m_smtp->text();
    const QString application = m_application->text();
    const QString description = m_description->toPlainText();
    // Only emptiness is checked: a field holding just a space passes, and the addresses are not
    // checked for form.
    if (fullName.isEmpty() || replyTo.isEmpty() || smtp.isEmpty() || description.isEmpty() ||
        application.isEmpty()) {
        Dialogs::ShowMessageBox(
            Dialogs::MessageKind::Information,
            QStringLiteral("You must enter valid information in all fields.  If any of your "
                           "information is not valid, Simtel will reject your request."),
            Dialogs::Buttons::Ok, false);
        return;
    }
    if (!m_author->isChecked()) {
        Dialogs::ShowMessageBox(
            Dialogs::MessageKind::Information,
            QStringLiteral("You did not check the Author checkbox.  If you are not the author or "
                           "the author's authorized agent, you cannot upload to Simtel."),
            Dialogs::Buttons::Ok, false);
        return;
    }
    const SimtelPassword::RequestMail mail = SimtelPassword::requestMail(
        fullName, replyTo, application, description, m_mailbox, AppInfo::caption());
    // The send button stays disabled and the wait cursor on until requestSent runs, which keeps a
    // second request from starting while one is pending.
    m_sendBtn->setEnabled(false);
    Dialogs::WaitCursorOn();
    // The lambda holds its own copies of server, address and name, so the settings saved
    // afterwards are those that were mailed even if the fields change meanwhile; it also holds
    // this, so the dialog must still exist when the sender calls back.
    m_sender(mail, smtp, [this, smtp, replyTo, fullName](const QString &error) {
        requestSent(error, smtp, replyTo, fullName);
    });
}

void SimtelPasswordDialog::requestSent(const QString &error, const QString &smtp, const QString &replyTo,
                                       const QString &fullName)
{
    // Cursor and button are restored before either outcome, so a failed send leaves the dialog
    // open and ready to try again.
    Dialogs::WaitCursorOff();
    m_sendBtn->setEnabled(true);
    if (!error.isEmpty()) {
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Error, error);
        return;
    }
    Dialogs::ShowMessageBox(Dialogs::MessageKind::Information,
                            QStringLiteral("Message sent successfully to server"), Dialogs::Buttons::Ok,
                            false);
    // With the request sent but no password yet, the upload rows leave this run; the sender
    // details are then stored in the settings file for the next showing.
    m_simtel.UnmarkSimtelRows();
    Dialogs::Guarded(
        [&] { SettingsStore::SetMailSender(m_settings, m_settingsFile, smtp, replyTo, fullName); });
    accept();
}

void SimtelPasswordDialog::Button2Click()
{
    const QString typed = m_password->text();
    // An empty password closes the dialog and leaves the upload rows out of this run, as closing
    // it any other way does.
    if (typed.isEmpty()) {
        m_simtel.UnmarkSimtelRows();
        accept();
        return;
    }
    // Because the field is not empty, the done() that accept() reaches leaves the rows marked.
    m_simtel.setPassword(typed);
    Dialogs::Guarded([&] { m_simtel.WriteToFiles(); });
    accept();
}

void SimtelPasswordDialog::done(int result)
{
    // Closed by any way without a password: Simtel stays out of this run.
    if (m_password->text().isEmpty())
        m_simtel.UnmarkSimtelRows();
    QDialog::done(result);
}
