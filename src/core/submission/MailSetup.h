#pragma once

#include "platform/SmtpClient.h"

#include <QString>

struct ProgramSettings;

/// The mail setup of the submission e-mails: the three fields of the setup
/// dialog ("SMTP Server", "EMail address", "Name") and how the server is
/// reached. It lives as long as the program; the run fills it from the
/// settings at every start, and a sending with no server lets the user fill
/// it in (SubmissionMailer::setSetupPrompt).
struct MailSetup
{
    QString SMTPServer;
    QString EMailAddress;
    QString Name;
    int Port = SmtpClient::DefaultPort;
    SmtpClient::Security Security = SmtpClient::DefaultSecurity;
    QString UserName;
    /// The mail server password as the settings in memory hold it (the
    /// settings store provides it before a run).
    QString Password;
    /// The longest wait of a sending, in seconds (SMTPTimeOut).
    int TimeOut = 60;

    /// Every field from the settings in memory.
    void fill(const ProgramSettings &settings);
};
