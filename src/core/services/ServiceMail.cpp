#include "ServiceMail.h"

#include "platform/MailMessage.h"
#include "platform/SmtpClient.h"
#include "services/ServiceAddresses.h"
#include "store/ProgramSettings.h"
#include "store/SettingsStore.h"

namespace ServiceMail {

namespace {

QString sendThrough(SmtpClient &client, const MailMessage &message)
{
    if (client.send(message))
        return {};
    return client.errorMessage().isEmpty() ? QStringLiteral("The mail server refused the message.")
                                           : client.errorMessage();
}

} // namespace

QString SendSimtelRequest(const SimtelPassword::RequestMail &mail, const QString &smtpServer,
                          ProgramSettings &settings, SettingsStore &store)
{
    MailMessage message;
    message.setFrom(mail.fromAddress, mail.fromName);
    message.setRecipient(mail.recipient);
    message.setSubject(mail.subject);
    message.setBody(mail.body);
    for (const QString &line : mail.headerLines)
        message.addHeaderLine(line);

    SmtpClient client;
    client.setHost(smtpServer.trimmed());
    client.setPort(settings.SMTPPORT);
    client.setSecurity(SmtpClient::securityFromNumber(settings.SMTPSECURITY));
    client.setTimeOut(settings.SMTPTimeOut);
    if (!settings.SMTPUSERNAME.isEmpty()) {
        // The key ring is asked only when a login is set; without the
        // password the server would refuse the login anyway.
        const PasswordNotice notice = store.ProvideSmtpPassword(settings);
        if (notice && settings.SMTPPASSWORD.isEmpty())
            return notice.message();
        client.setCredentials(settings.SMTPUSERNAME, settings.SMTPPASSWORD);
    }
    return sendThrough(client, message);
}

QString SendContribution(const EngineContribution::Mail &mail, const ServiceAddresses &addresses)
{
    MailMessage message;
    message.setFrom(mail.fromAddress, mail.fromName);
    message.setRecipient(mail.recipient, mail.recipientName);
    message.setSubject(mail.subject);
    message.setBody(mail.body);
    for (const auto &[name, data] : mail.attachments)
        message.addAttachment(name, data);
    SmtpClient client;
    client.setHost(addresses.makerSmtpHost());
    client.setPort(addresses.makerSmtpPort());
    return sendThrough(client, message);
}

} // namespace ServiceMail
