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
    s.PORT = file.readString(section, QStringLiteral("PORT"), QString::fromLatin1(ProgramSettings::DefaultPort));
    s.FTPRetries = file.readInteger(section, QStringLiteral("FTPRetries"), ProgramSettings::DefaultFTPRetries);
    s.HTTPTimeOut = file.readInteger(section, QStringLiteral("HTTPTimeOut"), ProgramSettings::DefaultHTTPTimeOut);
    s.ShowHints = file.readBool(section, QStringLiteral("ShowHints"), ProgramSettings::DefaultShowHints);
    s.ResetToNoPost = file.readBool(section, QStringLiteral("ResetToNoPost"), ProgramSettings::DefaultResetToNoPost);
    s.FTPPassiveMode = file.readBool(section, QStringLiteral("FTPPassiveMode"), ProgramSettings::DefaultFTPPassiveMode);
}

} // namespace

QString PasswordNotice::message() const
{
    switch (kind) {
    case None:
        break;
    case NotStored:
        return QStringLiteral("The proxy password could not be saved in the credential store (%1).\n"
                              "It is kept for this session only.")
            .arg(detail);
    case NotMoved:
        return QStringLiteral("The proxy password in \"settings.dat\" could not be moved to the credential "
                              "store (%1).\nIt is used for this session and stays where it is until it "
                              "can be moved.")
            .arg(detail);
    case NotRead:
        return QStringLiteral("The proxy password could not be read from the credential store (%1).")
            .arg(detail);
    }
    return {};
}

SettingsStore::SettingsStore(const QString &settingsFile, CredentialStore &credentials)
    : m_settingsFile(settingsFile)
    , m_credentials(credentials)
{
}

PasswordNotice SettingsStore::LoadSettings(ProgramSettings &settings)
{
    IniFile file(m_settingsFile);
    settings.LastAppLoaded = file.readString(section, QStringLiteral("LastAppLoaded"));
    readDialogKeys(file, settings);
    settings.UseGridLines
        = file.readBool(section, QStringLiteral("UseGridLines"), ProgramSettings::DefaultUseGridLines);
    return readProxyPassword(file, settings);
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

PasswordNotice SettingsStore::readProxyPassword(IniFile &file, ProgramSettings &settings)
{
    // An older settings file holds the password in the clear: move it to the
    // credential store. Only once the store holds it does the key leave the
    // file, so a failed move loses nothing.
    if (file.hasKey(section, passwordKey)) {
        const QString legacy = file.readString(section, passwordKey);
        if (!legacy.isEmpty()) {
            settings.PROXYPASSWORD = legacy;
            const CredentialStore::Result stored = m_credentials.write(passwordKey, legacy);
            if (!stored.ok())
                return {PasswordNotice::NotMoved, stored.error};
            file.removeKey(section, passwordKey);
            file.save();
            return {};
        }
        // An empty key holds nothing worth keeping; the store decides.
        file.removeKey(section, passwordKey);
        file.save();
    }

    const CredentialStore::Result read = m_credentials.read(passwordKey);
    switch (read.status) {
    case CredentialStore::Status::Ok:
        settings.PROXYPASSWORD = read.secret;
        return {};
    case CredentialStore::Status::NotFound:
        settings.PROXYPASSWORD.clear();
        return {};
    case CredentialStore::Status::Failed:
        break;
    }
    // Keep what memory holds (a password kept for this run only). Without a
    // proxy user name no password is used, so the failure is not worth a word.
    if (settings.PROXYUSERNAME.isEmpty())
        return {};
    return {PasswordNotice::NotRead, read.error};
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

    if (settings.PROXYPASSWORD.isEmpty()) {
        // No password: an old clear-text copy in the file is no longer wanted.
        // A store that cannot be reached has nothing of ours to lose either.
        file.removeKey(section, passwordKey);
        file.save();
        m_credentials.remove(passwordKey);
        return {};
    }

    file.save();
    const CredentialStore::Result stored = m_credentials.write(passwordKey, settings.PROXYPASSWORD);
    if (!stored.ok())
        return {PasswordNotice::NotStored, stored.error};
    // The store holds the password now: a clear-text copy an older version
    // left in the file must not come back on the next start.
    if (file.removeKey(section, passwordKey))
        file.save();
    return {};
}

void SettingsStore::SetUseGridLines(ProgramSettings &settings, const QString &settingsFile, bool on)
{
    settings.UseGridLines = on;
    IniFile file(settingsFile);
    file.writeBool(section, QStringLiteral("UseGridLines"), on);
    file.save();
}
