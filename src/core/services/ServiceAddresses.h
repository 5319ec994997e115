#pragma once

#include <QString>

/// Where the online services reach the maker, BHS and Simtel. Each address is
/// a setting of the build (CMake cache variables SENDORA_UPDATE_URL,
/// SENDORA_UPDATE_KEYS (for UPDATEKEY), SENDORA_BHS_URL, SENDORA_SIMTEL_MAILBOX, SENDORA_MAKER_SMTP,
/// SENDORA_MAKER_MAILBOX) that a non-empty key of the same name in the
/// SETTINGS section of "settings.dat" replaces, so a user can point the program
/// at a mirror and the tests at servers on loopback. Addresses may be https://.
struct ServiceAddresses
{
    /// The whole address of the engine archive of the data file update.
    QString UPDATEURL;
    /// The public keys the engine archive's signature is checked against:
    /// raw 32-byte Ed25519 keys in base64, separated by blanks.
    QString UPDATEKEY;
    /// The BHS account server's base address; "/additem1.asp" and
    /// "/additem2.asp" follow it.
    QString BHSURL;
    /// The Simtel upload-information mailbox.
    QString SIMTELMAILBOX;
    /// The maker's mail server: host, optionally ":port" (25 without one).
    QString MAKERSMTP;
    /// The maker's engine-submission mailbox.
    QString MAKERMAILBOX;

    /// The values the program was built with.
    static ServiceAddresses defaults();
    /// The built values with the overrides of `settingsFile`. Throws FileError
    /// "Cannot open file" when the file exists but cannot be read.
    static ServiceAddresses read(const QString &settingsFile);

    /// BHSURL with `page` ("/additem1.asp") behind it, one "/" between them.
    QString bhsPage(const QString &page) const;
    /// MAKERSMTP split into host and port (25 when none or not a port number).
    QString makerSmtpHost() const;
    int makerSmtpPort() const;
};
