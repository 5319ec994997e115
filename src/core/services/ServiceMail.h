#pragma once

#include "platform/SmtpClient.h"
#include "services/EngineContribution.h"
#include "services/SimtelPassword.h"

#include <QObject>
#include <QString>

class SettingsStore;
struct ProgramSettings;
struct ServiceAddresses;

/// The two mails of the online services, through the program's SMTP client.
/// Each call starts one mail and returns at once; finished() tells its end
/// from the event loop with the error text, empty when the server took the
/// message. One mail at a time.
class ServiceMail : public QObject
{
    Q_OBJECT

public:
    explicit ServiceMail(QObject *parent = nullptr);

    /// The Simtel upload request through the user's mail server `smtpServer` (the
    /// dialog's field), with the port, security and login of the settings; the
    /// settings store provides the mail password when a login is set.
    void SendSimtelRequest(const SimtelPassword::RequestMail &mail, const QString &smtpServer,
                           ProgramSettings &settings, SettingsStore &store);

    /// The engine contribution through the maker's mail server (MAKERSMTP, port
    /// 25 unless it names one), without a login.
    void SendContribution(const EngineContribution::Mail &mail, const ServiceAddresses &addresses);

    SmtpClient &client() { return m_client; }
    /// Ends the mail in progress; finished() follows with the cancel's text.
    void cancel() { m_client.cancel(); }

signals:
    void finished(const QString &error);

private:
    void finishLater(const QString &error);

    SmtpClient m_client;
};
