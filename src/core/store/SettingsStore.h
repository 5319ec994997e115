#pragma once

#include "ProgramSettings.h"

#include <QString>

class CredentialStore;
class IniFile;

/// What became of the proxy password when it was read or stored. The proxy
/// password is never written to a file: when the credential store cannot take
/// it, it is kept in memory for this run and the user is told.
struct PasswordNotice
{
    enum Kind {
        None,
        /// The dialog's password could not be stored; kept for this run only.
        NotStored,
        /// A password found in the settings file could not be moved to the
        /// credential store; it is used for this run and the file is left as it was.
        NotMoved,
        /// The credential store could not be read while a proxy user name is set.
        NotRead,
    };
    Kind kind = None;
    /// The credential store's reason.
    QString detail;

    explicit operator bool() const { return kind != None; }
    /// The text the user is shown.
    QString message() const;
};

/// Reads and writes the program settings: "settings.dat" (one section
/// "SETTINGS") and the proxy password in the credential store. File errors
/// are thrown as FileError ("Unable to write to %s", "Cannot open file %s").
class SettingsStore
{
public:
    static constexpr const char *Section = "SETTINGS";
    /// The key of the proxy password, in the credential store and in older settings files.
    static constexpr const char *PasswordKey = "PROXYPASSWORD";

    SettingsStore(const QString &settingsFile, CredentialStore &credentials);

    const QString &settingsFile() const { return m_settingsFile; }

    /// Every setting, missing keys as their defaults. A proxy password still
    /// in the file is moved to the credential store and its key removed.
    PasswordNotice LoadSettings(ProgramSettings &settings);

    /// Writes LastAppLoaded and nothing else.
    void SaveSettings(const ProgramSettings &settings);

    /// The twelve settings of the dialog (all but LastAppLoaded and
    /// UseGridLines), replacing those in memory. A password that cannot be read
    /// leaves the one in memory as it is.
    PasswordNotice ReadDialogSettings(ProgramSettings &settings);

    /// Writes the dialog's eleven file keys in their fixed order (integers in
    /// decimal, switches "1"/"0"), then the proxy password to the credential
    /// store. A write error stops before the password is stored.
    PasswordNotice StoreDialogSettings(const ProgramSettings &settings);

    /// The Sites tab's "Use Grid Lines": sets the value in memory and writes
    /// that one key at once. Needs no credential store.
    static void SetUseGridLines(ProgramSettings &settings, const QString &settingsFile, bool on);

private:
    PasswordNotice readProxyPassword(IniFile &file, ProgramSettings &settings);

    QString m_settingsFile;
    CredentialStore &m_credentials;
};
