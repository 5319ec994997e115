#pragma once

#include <QString>

/// The program-wide settings, one field per key of "settings.dat". The main
/// window holds one value in memory; until LoadSettings has read it every text
/// is empty, every number 0 and every switch off. Everybody reads the values
/// here, never the file.
struct ProgramSettings
{
    /// Name of the application loaded last; reaches the file only at close.
    QString LastAppLoaded;
    /// Mail server and sender of e-mail submissions.
    QString SMTP;
    QString EMAIL;
    QString NAME;
    /// HTTP proxy host; fewer than 4 characters means no proxy.
    QString PROXY;
    QString PROXYUSERNAME;
    /// Kept in the user's credential store, never in the settings file; read
    /// from there only when it is needed (SettingsStore).
    QString PROXYPASSWORD;
    QString PORT;
    /// Further attempts after a failed FTP upload of a site.
    int FTPRetries = 0;
    /// Time-out of the HTTP client in seconds.
    int HTTPTimeOut = 0;
    bool UseGridLines = false;
    bool ShowHints = false;
    bool ResetToNoPost = false;
    bool FTPPassiveMode = false;
    /// FTP uploads ask the server for TLS and go on in the clear without it.
    bool FTPTLS = false;

    // How the mail server is reached; not in the dialog's first design, as
    // mail servers of today take mail only over a secured login. Written to
    // the file only when they differ from their defaults.
    /// The mail server's port (1 to 65535).
    int SMTPPORT = 25;
    /// 0 none, 1 STARTTLS if offered, 2 STARTTLS required, 3 TLS from the start.
    int SMTPSECURITY = 1;
    /// The login at the mail server; empty for none.
    QString SMTPUSERNAME;
    /// Kept in the credential store like the proxy password; read from there
    /// only when a mail server user name is set and the password is needed.
    QString SMTPPASSWORD;
    /// The longest wait of an FTP upload and of a mail, in seconds: for the
    /// connection, each reply of the server and data that stops moving.
    int FTPTimeOut = 60;
    int SMTPTimeOut = 60;
    /// The largest engine archive the data file update downloads, in bytes;
    /// not in the dialog (a key to set in the file).
    qint64 UPDATEMAXBYTES = 64 * 1024 * 1024;
    /// How many sites a run serves at once (1 to 16); written only when not 1.
    int SitesAtOnce = 1;

    bool operator==(const ProgramSettings &) const = default;

    /// Requests go through the proxy only when its host has at least 4 characters.
    bool usesProxy() const { return PROXY.size() >= 4; }
    /// The proxy password is used (and so read) only with a proxy and a user name.
    bool proxyNeedsPassword() const { return usesProxy() && !PROXYUSERNAME.isEmpty(); }

    // The values of keys missing from the file.
    static constexpr const char *DefaultPort = "80";
    static constexpr int DefaultFTPRetries = 3;
    static constexpr int DefaultHTTPTimeOut = 60;
    static constexpr bool DefaultUseGridLines = false;
    static constexpr bool DefaultShowHints = true;
    static constexpr bool DefaultResetToNoPost = true;
    static constexpr bool DefaultFTPPassiveMode = false;
    static constexpr bool DefaultFTPTLS = false;
    static constexpr int DefaultSMTPPORT = 25;
    static constexpr int DefaultSMTPSECURITY = 1;
    static constexpr int DefaultFTPTimeOut = 60;
    static constexpr int DefaultSMTPTimeOut = 60;
    static constexpr qint64 DefaultUPDATEMAXBYTES = 64 * 1024 * 1024;
    static constexpr int DefaultSitesAtOnce = 1;

    // What the settings dialog accepts; memory keeps a stored value outside
    // these until the dialog is confirmed.
    static constexpr int MinFTPRetries = 0;
    static constexpr int MaxFTPRetries = 50;
    static constexpr int MinHTTPTimeOut = 10;
    static constexpr int MaxHTTPTimeOut = 60;
    static constexpr int MinSMTPPORT = 1;
    static constexpr int MaxSMTPPORT = 65535;
    static constexpr int MinFTPTimeOut = 5;
    static constexpr int MaxFTPTimeOut = 600;
    static constexpr int MinSMTPTimeOut = 5;
    static constexpr int MaxSMTPTimeOut = 600;
    static constexpr int MinSitesAtOnce = 1;
    static constexpr int MaxSitesAtOnce = 16;
};
