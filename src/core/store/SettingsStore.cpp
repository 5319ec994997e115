#include "SettingsStore.h"

#include "platform/CredentialStore.h"
#include "platform/IniFile.h"

#include <algorithm>

namespace {

const QString section = QString::fromLatin1(SettingsStore::Section);

// The settings the dialog edits, all but the proxy password.
void readDialogKeys(const IniFile &file, ProgramSettings &s)
{
    s.SMTP = file.readString(section, QStringLiteral("SMTP"));
    s.EMAIL = file.readString(section, QStringLiteral("EMAIL"));
    s.NAME = file.readString(section, QStringLiteral("NAME"));
    s.PROXY = file.readString(section, QStringLiteral("PROXY"));
    s.PROXYUSERNAME = file.readString(section, QStringLiteral("PROXYUSERNAME"));
    s.PORT =
        file.readString(section, QStringLiteral("PORT"), QString::fromLatin1(ProgramSettings::DefaultPort));
    s.FTPRetries =
        file.readInteger(section, QStringLiteral("FTPRetries"), ProgramSettings::DefaultFTPRetries);
    s.HTTPTimeOut =
        file.readInteger(section, QStringLiteral("HTTPTimeOut"), ProgramSettings::DefaultHTTPTimeOut);
    s.ShowHints = file.readBool(section, QStringLiteral("ShowHints"), ProgramSettings::DefaultShowHints);
    s.ResetToNoPost =
        file.readBool(section, QStringLiteral("ResetToNoPost"), ProgramSettings::DefaultResetToNoPost);
    s.FTPPassiveMode =
        file.readBool(section, QStringLiteral("FTPPassiveMode"), ProgramSettings::DefaultFTPPassiveMode);
    s.FTPTLS = file.readBool(section, QStringLiteral("FTPTLS"), ProgramSettings::DefaultFTPTLS);
    s.SMTPPORT = file.readInteger(section, QStringLiteral("SMTPPORT"), ProgramSettings::DefaultSMTPPORT);
    s.SMTPSECURITY =
        file.readInteger(section, QStringLiteral("SMTPSECURITY"), ProgramSettings::DefaultSMTPSECURITY);
    s.SMTPUSERNAME = file.readString(section, QStringLiteral("SMTPUSERNAME"));
    s.FTPTimeOut =
        file.readInteger(section, QStringLiteral("FTPTimeOut"), ProgramSettings::DefaultFTPTimeOut);
    s.SMTPTimeOut =
        file.readInteger(section, QStringLiteral("SMTPTimeOut"), ProgramSettings::DefaultSMTPTimeOut);
    // A size that does not read as a positive number of bytes gives the default.
    bool isNumber = false;
    const qint64 maxBytes =
        file.readString(section, QStringLiteral("UPDATEMAXBYTES")).trimmed().toLongLong(&isNumber);
    s.UPDATEMAXBYTES = isNumber && maxBytes > 0 ? maxBytes : ProgramSettings::DefaultUPDATEMAXBYTES;
    // A count the dialog could not have written runs as the nearest it could.
    s.SitesAtOnce = std::clamp(
        file.readInteger(section, QStringLiteral("SitesAtOnce"), ProgramSettings::DefaultSitesAtOnce),
        ProgramSettings::MinSitesAtOnce, ProgramSettings::MaxSitesAtOnce);
}

/// A key beyond the dialog's first eleven: written while it differs from its
/// default, removed otherwise, so a file of the first design stays as it was.
void writeUnlessDefault(IniFile &file, const QString &key, const QString &value, const QString &defaultValue)
{
    if (value == defaultValue)
        file.removeKey(section, key);
    else
        file.writeString(section, key, value);
}

} // namespace

QString PasswordNotice::message() const
{
    const QString password =
        mailServer ? QStringLiteral("the mail server password") : QStringLiteral("the proxy password");
    switch (kind) {
    case None:
        break;
    case NotStored:
    case NotRead:
        return QStringLiteral("The desktop key ring is locked or not available; ") + password +
               QStringLiteral(" is kept until Sendora closes.");
    case NotMoved:
        return QStringLiteral("The desktop key ring is locked or not available; ") + password +
               QStringLiteral(" stays in \"settings.dat\" until it can be moved to the key ring.");
    }
    return {};
}

SettingsStore::SettingsStore(const QString &settingsFile, CredentialStore &credentials)
    : m_settingsFile(settingsFile), m_credentials(credentials)
{
}

void SettingsStore::LoadSettings(ProgramSettings &settings)
{
    IniFile file(m_settingsFile);
    settings.LastAppLoaded = file.readString(section, QStringLiteral("LastAppLoaded"));
    readDialogKeys(file, settings);
    settings.UseGridLines =
        file.readBool(section, QStringLiteral("UseGridLines"), ProgramSettings::DefaultUseGridLines);
    // The first display must not wait on the key ring (or have it ask the
    // user anything): the passwords come from there when they are needed.
    loadPassword(file, m_proxy, settings);
    loadPassword(file, m_smtp, settings);
}

void SettingsStore::loadPassword(const IniFile &file, Secret &secret, ProgramSettings &settings) const
{
    const QString legacy = file.readString(section, QString::fromLatin1(secret.key));
    settings.*secret.password = !legacy.isEmpty()                ? legacy
                                : secret.known != Known::Nothing ? secret.value
                                                                 : QString();
}

void SettingsStore::SaveSettings(const ProgramSettings &settings)
{
    IniFile file(m_settingsFile);
    file.writeString(section, QStringLiteral("LastAppLoaded"), settings.LastAppLoaded);
    file.save();
}

PasswordNotice SettingsStore::ReadDialogSettings(ProgramSettings &settings)
{
    IniFile file(m_settingsFile);
    readDialogKeys(file, settings);
    const PasswordNotice proxy = readPassword(file, m_proxy, settings);
    const PasswordNotice smtp = readPassword(file, m_smtp, settings);
    return proxy ? proxy : smtp;
}

PasswordNotice SettingsStore::ProvideProxyPassword(ProgramSettings &settings)
{
    if (!settings.proxyNeedsPassword())
        return {};
    return providePassword(m_proxy, settings);
}

PasswordNotice SettingsStore::ProvideSmtpPassword(ProgramSettings &settings)
{
    if (settings.SMTPUSERNAME.isEmpty())
        return {};
    return providePassword(m_smtp, settings);
}

PasswordNotice SettingsStore::providePassword(Secret &secret, ProgramSettings &settings)
{
    if (secret.known != Known::Nothing) {
        settings.*secret.password = secret.value;
        return {};
    }
    IniFile file(m_settingsFile);
    return readPassword(file, secret, settings);
}

PasswordNotice SettingsStore::readPassword(IniFile &file, Secret &secret, ProgramSettings &settings)
{
    const QString key = QString::fromLatin1(secret.key);
    QString &password = settings.*secret.password;
    // An older settings file holds the password in the clear: move it to the
    // credential store. Only once the store holds it does the key leave the
    // file, so a failed move loses nothing; it is tried again on the next start.
    if (secret.known != Known::Kept && file.hasKey(section, key)) {
        const QString legacy = file.readString(section, key);
        if (!legacy.isEmpty()) {
            password = legacy;
            if (!storePassword(secret, legacy))
                return once(PasswordNotice::NotMoved, secret);
            file.removeKey(section, key);
            file.save();
            return {};
        }
        // An empty key holds nothing worth keeping; the store decides.
        file.removeKey(section, key);
        file.save();
    }

    if (secret.known != Known::Nothing) {
        password = secret.value;
        return {};
    }
    // Without a user name no password is used: the store is not asked (it
    // might ask the user to unlock it for nothing).
    if ((settings.*secret.userName).isEmpty()) {
        password.clear();
        return {};
    }

    const CredentialStore::Result read = m_credentials.read(key);
    switch (read.status) {
    case CredentialStore::Status::Ok:
        secret.known = Known::Stored;
        secret.value = read.secret;
        password = read.secret;
        return {};
    case CredentialStore::Status::NotFound:
        secret.known = Known::Stored;
        secret.value.clear();
        password.clear();
        return {};
    case CredentialStore::Status::Failed:
        break;
    }
    // Keep what memory holds; the next need asks the store again.
    return once(PasswordNotice::NotRead, secret);
}

PasswordNotice SettingsStore::StoreDialogSettings(const ProgramSettings &settings)
{
    IniFile file(m_settingsFile);
    file.writeString(section, QStringLiteral("SMTP"), settings.SMTP);
    file.writeString(section, QStringLiteral("EMAIL"), settings.EMAIL);
    file.writeString(section, QStringLiteral("NAME"), settings.NAME);
    file.writeString(section, QStringLiteral("PROXY"), settings.PROXY);
    file.writeString(section, QStringLiteral("PROXYUSERNAME"), settings.PROXYUSERNAME);
    file.writeString(section, QStringLiteral("PORT"), settings.PORT);
    file.writeInteger(section, QStringLiteral("FTPRetries"), settings.FTPRetries);
    file.writeInteger(section, QStringLiteral("HTTPTimeOut"), settings.HTTPTimeOut);
    file.writeBool(section, QStringLiteral("ShowHints"), settings.ShowHints);
    file.writeBool(section, QStringLiteral("ResetToNoPost"), settings.ResetToNoPost);
    file.writeBool(section, QStringLiteral("FTPPassiveMode"), settings.FTPPassiveMode);
    // A file of an older version, without the key, gets it once TLS is chosen.
    if (settings.FTPTLS || file.hasKey(section, QStringLiteral("FTPTLS")))
        file.writeBool(section, QStringLiteral("FTPTLS"), settings.FTPTLS);
    writeUnlessDefault(file, QStringLiteral("SMTPPORT"), QString::number(settings.SMTPPORT),
                       QString::number(ProgramSettings::DefaultSMTPPORT));
    writeUnlessDefault(file, QStringLiteral("SMTPSECURITY"), QString::number(settings.SMTPSECURITY),
                       QString::number(ProgramSettings::DefaultSMTPSECURITY));
    writeUnlessDefault(file, QStringLiteral("SMTPUSERNAME"), settings.SMTPUSERNAME, QString());
    writeUnlessDefault(file, QStringLiteral("FTPTimeOut"), QString::number(settings.FTPTimeOut),
                       QString::number(ProgramSettings::DefaultFTPTimeOut));
    writeUnlessDefault(file, QStringLiteral("SMTPTimeOut"), QString::number(settings.SMTPTimeOut),
                       QString::number(ProgramSettings::DefaultSMTPTimeOut));
    writeUnlessDefault(file, QStringLiteral("UPDATEMAXBYTES"), QString::number(settings.UPDATEMAXBYTES),
                       QString::number(ProgramSettings::DefaultUPDATEMAXBYTES));
    writeUnlessDefault(file, QStringLiteral("SitesAtOnce"), QString::number(settings.SitesAtOnce),
                       QString::number(ProgramSettings::DefaultSitesAtOnce));
    // A write error stops here, before a password is stored.
    file.save();
    const PasswordNotice proxy = storeDialogPassword(file, m_proxy, settings);
    const PasswordNotice smtp = storeDialogPassword(file, m_smtp, settings);
    return proxy ? proxy : smtp;
}

PasswordNotice SettingsStore::storeDialogPassword(IniFile &file, Secret &secret,
                                                  const ProgramSettings &settings)
{
    const QString key = QString::fromLatin1(secret.key);
    const QString &password = settings.*secret.password;
    if (password.isEmpty()) {
        // No password: an old clear-text copy in the file is no longer wanted.
        if (file.removeKey(section, key))
            file.save();
        // The store is asked to forget only what it may hold: a password it
        // is known to hold, or one not known while a user name would use it.
        const bool storeMayHoldOne = secret.known == Known::Stored ? !secret.value.isEmpty()
                                     : secret.known == Known::Kept ? true
                                                                   : !(settings.*secret.userName).isEmpty();
        if (storeMayHoldOne) {
            // A store that cannot be reached has nothing of ours to lose.
            secret.known = m_credentials.remove(key).ok() ? Known::Stored : Known::Kept;
            secret.value.clear();
        }
        return {};
    }

    // Confirming the dialog with the password unchanged leaves the store alone.
    if ((secret.known != Known::Stored || password != secret.value) && !storePassword(secret, password))
        return once(PasswordNotice::NotStored, secret);
    // The store holds the password now: a clear-text copy an older version
    // left in the file must not come back on the next start.
    if (file.removeKey(section, key))
        file.save();
    return {};
}

bool SettingsStore::storePassword(Secret &secret, const QString &password)
{
    secret.value = password;
    secret.known =
        m_credentials.write(QString::fromLatin1(secret.key), password).ok() ? Known::Stored : Known::Kept;
    return secret.known == Known::Stored;
}

PasswordNotice SettingsStore::once(PasswordNotice::Kind kind, const Secret &secret)
{
    if (m_told)
        return {};
    m_told = true;
    return {kind, secret.mailServer};
}

void SettingsStore::SetUseGridLines(ProgramSettings &settings, const QString &settingsFile, bool on)
{
    settings.UseGridLines = on;
    IniFile file(settingsFile);
    file.writeBool(section, QStringLiteral("UseGridLines"), on);
    file.save();
}

void SettingsStore::SetMailSender(ProgramSettings &settings, const QString &settingsFile, const QString &smtp,
                                  const QString &email, const QString &name)
{
    settings.SMTP = smtp;
    settings.EMAIL = email;
    settings.NAME = name;
    IniFile file(settingsFile);
    file.writeString(section, QStringLiteral("SMTP"), smtp);
    file.writeString(section, QStringLiteral("EMAIL"), email);
    file.writeString(section, QStringLiteral("NAME"), name);
    file.save();
}
