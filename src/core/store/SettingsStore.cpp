#include "SettingsStore.h"

#include "platform/CredentialStore.h"
#include "platform/IniFile.h"

namespace {

const QString section = QString::fromLatin1(SettingsStore::Section);
const QString passwordKey = QString::fromLatin1(SettingsStore::PasswordKey);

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
}

} // namespace

QString PasswordNotice::message() const
{
    switch (kind) {
    case None:
        break;
    case NotStored:
    case NotRead:
        return QStringLiteral(
            "The desktop key ring is locked or not available; the proxy password is kept until "
            "Sendora closes.");
    case NotMoved:
        return QStringLiteral("The desktop key ring is locked or not available; the proxy password stays in "
                              "\"settings.dat\" until it can be moved to the key ring.");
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
    // user anything): the password comes from there when it is needed.
    const QString legacy = file.readString(section, passwordKey);
    settings.PROXYPASSWORD = !legacy.isEmpty() ? legacy : m_known != Known::Nothing ? m_password : QString();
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
    return readProxyPassword(file, settings);
}

PasswordNotice SettingsStore::ProvideProxyPassword(ProgramSettings &settings)
{
    if (!settings.proxyNeedsPassword())
        return {};
    if (m_known != Known::Nothing) {
        settings.PROXYPASSWORD = m_password;
        return {};
    }
    IniFile file(m_settingsFile);
    return readProxyPassword(file, settings);
}

PasswordNotice SettingsStore::readProxyPassword(IniFile &file, ProgramSettings &settings)
{
    // An older settings file holds the password in the clear: move it to the
    // credential store. Only once the store holds it does the key leave the
    // file, so a failed move loses nothing; it is tried again on the next start.
    if (m_known != Known::Kept && file.hasKey(section, passwordKey)) {
        const QString legacy = file.readString(section, passwordKey);
        if (!legacy.isEmpty()) {
            settings.PROXYPASSWORD = legacy;
            if (!storePassword(legacy))
                return once(PasswordNotice::NotMoved);
            file.removeKey(section, passwordKey);
            file.save();
            return {};
        }
        // An empty key holds nothing worth keeping; the store decides.
        file.removeKey(section, passwordKey);
        file.save();
    }

    if (m_known != Known::Nothing) {
        settings.PROXYPASSWORD = m_password;
        return {};
    }
    // Without a proxy user name no password is used: the store is not asked
    // (it might ask the user to unlock it for nothing).
    if (settings.PROXYUSERNAME.isEmpty()) {
        settings.PROXYPASSWORD.clear();
        return {};
    }

    const CredentialStore::Result read = m_credentials.read(passwordKey);
    switch (read.status) {
    case CredentialStore::Status::Ok:
        m_known = Known::Stored;
        m_password = read.secret;
        settings.PROXYPASSWORD = read.secret;
        return {};
    case CredentialStore::Status::NotFound:
        m_known = Known::Stored;
        m_password.clear();
        settings.PROXYPASSWORD.clear();
        return {};
    case CredentialStore::Status::Failed:
        break;
    }
    // Keep what memory holds; the next need asks the store again.
    return once(PasswordNotice::NotRead);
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

    const QString &password = settings.PROXYPASSWORD;
    if (password.isEmpty()) {
        // No password: an old clear-text copy in the file is no longer wanted.
        file.removeKey(section, passwordKey);
        file.save();
        // The store is asked to forget only what it may hold: a password it
        // is known to hold, or one not known while a user name would use it.
        const bool storeMayHoldOne = m_known == Known::Stored ? !m_password.isEmpty()
                                     : m_known == Known::Kept ? true
                                                              : !settings.PROXYUSERNAME.isEmpty();
        if (storeMayHoldOne) {
            // A store that cannot be reached has nothing of ours to lose.
            m_known = m_credentials.remove(passwordKey).ok() ? Known::Stored : Known::Kept;
            m_password.clear();
        }
        return {};
    }

    file.save();
    // Confirming the dialog with the password unchanged leaves the store alone.
    if ((m_known != Known::Stored || password != m_password) && !storePassword(password))
        return once(PasswordNotice::NotStored);
    // The store holds the password now: a clear-text copy an older version
    // left in the file must not come back on the next start.
    if (file.removeKey(section, passwordKey))
        file.save();
    return {};
}

bool SettingsStore::storePassword(const QString &password)
{
    m_password = password;
    m_known = m_credentials.write(passwordKey, password).ok() ? Known::Stored : Known::Kept;
    return m_known == Known::Stored;
}

PasswordNotice SettingsStore::once(PasswordNotice::Kind kind)
{
    if (m_told)
        return {};
    m_told = true;
    return {kind};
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
