/*
 * Copies the mail fields of the program settings into the setup, turning the stored security
 * number into the client's security value.
 */
#include "MailSetup.h"

#include "store/ProgramSettings.h"

void MailSetup::fill(const ProgramSettings &settings)
{
    SMTPServer = settings.SMTP;
    EMailAddress = settings.EMAIL;
    Name = settings.NAME;
    Port = settings.SMTPPORT;
    Security = SmtpClient::securityFromNumber(settings.SMTPSECURITY);
    UserName = settings.SMTPUSERNAME;
    Password = settings.SMTPPASSWORD;
    TimeOut = settings.SMTPTimeOut;
}
