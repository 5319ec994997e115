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

    // What the settings dialog accepts; memory keeps a stored value outside
    // these until the dialog is confirmed.
    static constexpr int MinFTPRetries = 0;
    static constexpr int MaxFTPRetries = 50;
    static constexpr int MinHTTPTimeOut = 10;
    static constexpr int MaxHTTPTimeOut = 60;
};
