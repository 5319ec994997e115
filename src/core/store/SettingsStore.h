#pragma once

#include "ProgramSettings.h"

#include <QString>

class CredentialStore;
class IniFile;

/// What became of the proxy password when it was read or stored. The proxy
/// password is never written to a file: when the credential store cannot take
/// it, it is kept in memory until the program closes and the user is told.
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
    /// The notice is about the mail server password, not the proxy password.
    bool mailServer = false;

    explicit operator bool() const { return kind != None; }
    /// The text the user is shown: the problem in plain words, never the key
    /// ring's own text.
    QString message() const;
};

/// Reads and writes the program settings: "settings.dat" (one section
/// "SETTINGS") and the proxy password in the credential store. File errors
/// are thrown as FileError ("Unable to write to %s", "Cannot open file %s").
///
/// One object serves the whole run (the main window holds it): it remembers
/// what the credential store holds as far as this run knows, so the store is
/// asked only when the password is needed and not yet known (the Settings
/// dialog opening, a proxy with a user name being used), never for the first
/// display and never when no proxy user name is set. A trouble with the store
/// is told once per run; afterwards the password simply stays in memory.
class SettingsStore
{
public:
    static constexpr const char *Section = "SETTINGS";
    /// The key of the proxy password, in the credential store and in older settings files.
    static constexpr const char *PasswordKey = "PROXYPASSWORD";
    /// The key of the mail server password, kept the same way.
    static constexpr const char *SmtpPasswordKey = "SMTPPASSWORD";

    SettingsStore(const QString &settingsFile, CredentialStore &credentials);

    const QString &settingsFile() const { return m_settingsFile; }

    /// Every setting of the file, missing keys as their defaults; the
    /// credential store is not asked. A proxy password still in an older file
    /// is taken into memory; it moves to the credential store the next time
    /// the password is read from there.
    void LoadSettings(ProgramSettings &settings);

    /// Writes LastAppLoaded and nothing else.
    void SaveSettings(const ProgramSettings &settings);

    /// The settings of the dialog (all but LastAppLoaded and UseGridLines),
    /// replacing those in memory. Each password (proxy, mail server) is the
    /// one known in this run, or read from the credential store when its user
    /// name is set; a password that cannot be read leaves the one in memory as
    /// it is. A password still in the file is moved to the store.
    PasswordNotice ReadDialogSettings(ProgramSettings &settings);

    /// Before a request through a proxy with a user name: makes sure memory
    /// holds the proxy password, reading it from the credential store unless
    /// it is known in this run. Touches nothing without a proxy or a user name.
    PasswordNotice ProvideProxyPassword(ProgramSettings &settings);
    /// The same for the mail server password, before a sending with a mail
    /// server user name.
    PasswordNotice ProvideSmtpPassword(ProgramSettings &settings);

    /// Writes the dialog's eleven file keys in their fixed order (integers in
    /// decimal, switches "1"/"0") and the mail server keys SMTPPORT,
    /// SMTPSECURITY and SMTPUSERNAME while they differ from their defaults,
    /// then each password to the credential store when it differs from what
    /// the store is known to hold. A write error stops before a password is stored.
    PasswordNotice StoreDialogSettings(const ProgramSettings &settings);

    /// The Sites tab's "Use Grid Lines": sets the value in memory and writes
    /// that one key at once. Needs no credential store.
    static void SetUseGridLines(ProgramSettings &settings, const QString &settingsFile, bool on);
    /// The mail server, sender address and name a request mail was sent with
    /// (the Simtel password request): set in memory and written at once,
    /// those three keys only. Needs no credential store.
    static void SetMailSender(ProgramSettings &settings, const QString &settingsFile, const QString &smtp,
                              const QString &email, const QString &name);

private:
    /// What this run knows of a password in the credential store.
    enum class Known
    {
        /// Not read yet (or the read failed).
        Nothing,
        /// The store holds `value` (none when it is empty).
        Stored,
        /// The store could not take `value`; it lives in memory until the program closes.
        Kept,
    };
    /// One password of the settings: its key and its fields in memory.
    struct Secret
    {
        const char *key;
        QString ProgramSettings::*password;
        QString ProgramSettings::*userName;
        bool mailServer;
        Known known = Known::Nothing;
        QString value = {};
    };

    /// The password in memory, from the file of an older version or what the
    /// run knows; the store is not asked.
    void loadPassword(const IniFile &file, Secret &secret, ProgramSettings &settings) const;
    PasswordNotice readPassword(IniFile &file, Secret &secret, ProgramSettings &settings);
    PasswordNotice providePassword(Secret &secret, ProgramSettings &settings);
    PasswordNotice storeDialogPassword(IniFile &file, Secret &secret, const ProgramSettings &settings);
    /// Writes the password to the credential store; false when it is kept in memory instead.
    bool storePassword(Secret &secret, const QString &password);
    /// The first notice of the run; later ones are not told again.
    PasswordNotice once(PasswordNotice::Kind kind, const Secret &secret);

    QString m_settingsFile;
    CredentialStore &m_credentials;
    Secret m_proxy{PasswordKey, &ProgramSettings::PROXYPASSWORD, &ProgramSettings::PROXYUSERNAME, false};
    Secret m_smtp{SmtpPasswordKey, &ProgramSettings::SMTPPASSWORD, &ProgramSettings::SMTPUSERNAME, true};
    bool m_told = false;
};
