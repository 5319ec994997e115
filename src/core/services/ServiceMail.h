#pragma once

#include "services/EngineContribution.h"
#include "services/SimtelPassword.h"

#include <QString>

class SettingsStore;
class SmtpClient;
struct ProgramSettings;
struct ServiceAddresses;

/// The two mails of the online services, through the program's SMTP client.
/// Each returns the error text, empty when the server took the message.
namespace ServiceMail {

/// The Simtel upload request through the user's mail server `smtpServer` (the
/// dialog's field), with the port, security and login of the settings; the
/// settings store provides the mail password when a login is set.
QString SendSimtelRequest(const SimtelPassword::RequestMail &mail, const QString &smtpServer,
                          ProgramSettings &settings, SettingsStore &store);

/// The engine contribution through the maker's mail server (MAKERSMTP, port
/// 25 unless it names one), without a login.
QString SendContribution(const EngineContribution::Mail &mail, const ServiceAddresses &addresses);

} // namespace ServiceMail
