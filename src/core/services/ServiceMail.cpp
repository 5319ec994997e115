/*
 * Turns the two service mails into MailMessage objects and sends them through the one SmtpClient
 * owned here. Each sender configures the client and starts it. The constructor's connection relays
 * the client's end as finished() with an error text. finishLater() reports a failure found before
 * sending in the same way, from the event loop.
 */
#include "ServiceMail.h"

#include "platform/MailMessage.h"
#include "services/ServiceAddresses.h"
#include "store/ProgramSettings.h"
#include "store/SettingsStore.h"

ServiceMail::ServiceMail(QObject *parent) : QObject(parent)
{
    // A refusal whose client error text is empty still reports a message, so from this connection
    // an empty text means only success.
    connect(&m_client, &SmtpClient::finished, this, [this](bool sent) {
        if (sent)
            emit finished(QString());
        else
            emit finished(m_client.errorMessage().isEmpty()
                              ? QStringLiteral("The mail server refused the message.")
                              : m_client.errorMessage());
    });
}

void ServiceMail::finishLater(const QString &error)
{
    // Queued so that finished() comes after the caller has returned, as it does for a real send,
    // and a listener connected just after the call still receives it.
    QMetaObject::invokeMethod(
        this, [this, error] { emit finished(error); }, Qt::QueuedConnection);
}

void ServiceMail::SendSimtelRequest(const SimtelPassword::RequestMail &mail, const QString &smtpServer,
                                    ProgramSettings &settings, SettingsStore &store)
{
    MailMessage message;
    message.setFrom(mail.fromAddress, mail.fromName);
    message.setRecipient(mail.recipient);
    message.setSubject(mail.subject);
    message.setBody(mail.body);
    for (const QString &line : mail.headerLines)
        message.addHeaderLine(line);

    m_client.setHost(smtpServer.trimmed());
    m_client.setPort(settings.SMTPPORT);
    m_client.setSecurity(SmtpClient::securityFromNumber(settings.SMTPSECURITY));
    m_client.setTimeOut(settings.SMTPTimeOut);
    // Credentials are cleared first so that a login from an earlier send is not reused when the
    // settings have none.
    m_client.setCredentials(QString(), QString());
    if (!settings.SMTPUSERNAME.isEmpty()) {
        // The key ring is asked only when a login is set; without the
        // password the server would refuse the login anyway.
        const PasswordNotice notice = store.ProvideSmtpPassword(settings);
        // A notice alone does not stop the mail: only when no password came back is the notice's
        // text reported as the error, and no send is started.
        if (notice && settings.SMTPPASSWORD.isEmpty()) {
            finishLater(notice.message());
            return;
        }
        m_client.setCredentials(settings.SMTPUSERNAME, settings.SMTPPASSWORD);
    }
    m_client.startSend(message);
}

void ServiceMail::SendContribution(const EngineContribution::Mail &mail, const ServiceAddresses &addresses)
{
    MailMessage message;
    message.setFrom(mail.fromAddress, mail.fromName);
    message.setRecipient(mail.recipient, mail.recipientName);
    message.setSubject(mail.subject);
    message.setBody(mail.body);
    for (const auto &[name, data] : mail.attachments)
        message.addAttachment(name, data);
    // The host and port come from MAKERSMTP: "host:2525" gives host and 2525, and a bare host
    // gives port 25.
    m_client.setHost(addresses.makerSmtpHost());
    m_client.setPort(addresses.makerSmtpPort());
    m_client.startSend(message);
}
