#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

/// The probes a site health check makes of one engine, in the order shown.
enum class HealthProbe
{
    /// The form address of a new submission: lookup, connection, certificate, status.
    FormNew,
    /// The form address of an update, when the engine has another one.
    FormUpdate,
    /// The form on the site's web page against the names the script sends.
    FormDrift,
    /// Logon to the FTP server and change into the remote path.
    Ftp,
    /// The recipient of the submission e-mail.
    Mail,
    /// The recipient of update e-mails, when the engine has another one.
    MailUpdate,
};

enum class HealthState
{
    Ok,
    Warn,
    Fail,
};

/// One row of a health check: a site, one probe, its state and what a person
/// can act on. Texts from servers reach `detail` with their control
/// characters made visible.
struct HealthResult
{
    QString site;
    HealthProbe probe = HealthProbe::FormNew;
    HealthState state = HealthState::Ok;
    /// What was probed: the address, server or recipient.
    QString target;
    QString detail;
    QDateTime checkedAt;

    /// "form-new", "form-update", "form-drift", "ftp", "mail", "mail-update".
    static QString probeName(HealthProbe probe);
    /// "Form (new)", "Form (update)", "Form drift", "FTP", "E-mail", "E-mail (update)".
    static QString probeCaption(HealthProbe probe);
    /// "ok", "warn", "fail".
    static QString stateName(HealthState state);
};

Q_DECLARE_METATYPE(HealthResult)

/// Text from outside, shown with every control character (C0, DEL, C1) as a
/// visible escape ("\x1b"), so a server's reply cannot move the cursor,
/// retitle a terminal or clear it; a backslash stays as it is.
QString visibleText(const QString &text);
/// The worst state of some results (Ok for none).
HealthState worstState(const QList<HealthResult> &results);
