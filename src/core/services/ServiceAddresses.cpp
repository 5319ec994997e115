/*
 * Builds the service addresses from the values compiled in and lets non-empty keys of the settings
 * file replace them one by one. bhsPage() joins the BHS base with a page path. makerSmtpHost() and
 * makerSmtpPort() split MAKERSMTP for the mail client, with the port falling back to 25.
 */
#include "ServiceAddresses.h"

#include "platform/IniFile.h"
#include "store/SettingsStore.h"

#ifndef SENDORA_UPDATE_URL
#define SENDORA_UPDATE_URL "https://www.delmora.com/sendora/engines/snsites.zip"
#endif
#ifndef SENDORA_UPDATE_KEYS
#define SENDORA_UPDATE_KEYS ""
#endif
#ifndef SENDORA_BHS_URL
#define SENDORA_BHS_URL "http://www.bhs.com"
#endif
#ifndef SENDORA_SIMTEL_MAILBOX
#define SENDORA_SIMTEL_MAILBOX "upload-info@simtel.net"
#endif
#ifndef SENDORA_MAKER_SMTP
#define SENDORA_MAKER_SMTP "mail.delmora.com"
#endif
#ifndef SENDORA_MAKER_MAILBOX
#define SENDORA_MAKER_MAILBOX "engines@delmora.com"
#endif

ServiceAddresses ServiceAddresses::defaults()
{
    return {
        QStringLiteral(SENDORA_UPDATE_URL), QStringLiteral(SENDORA_UPDATE_KEYS),
        QStringLiteral(SENDORA_BHS_URL),    QStringLiteral(SENDORA_SIMTEL_MAILBOX),
        QStringLiteral(SENDORA_MAKER_SMTP), QStringLiteral(SENDORA_MAKER_MAILBOX),
    };
}

ServiceAddresses ServiceAddresses::read(const QString &settingsFile)
{
    ServiceAddresses a = defaults();
    const IniFile file(settingsFile);
    const QString section = QString::fromLatin1(SettingsStore::Section);
    // A key that is missing, empty or only blanks leaves the built value in place; a given value
    // is stored trimmed.
    const auto take = [&](QString &value, const char *key) {
        const QString given = file.readString(section, QString::fromLatin1(key)).trimmed();
        if (!given.isEmpty())
            value = given;
    };
    take(a.UPDATEURL, "UPDATEURL");
    take(a.UPDATEKEY, "UPDATEKEY");
    take(a.BHSURL, "BHSURL");
    take(a.SIMTELMAILBOX, "SIMTELMAILBOX");
    take(a.MAKERSMTP, "MAKERSMTP");
    take(a.MAKERMAILBOX, "MAKERMAILBOX");
    return a;
}

QString ServiceAddresses::bhsPage(const QString &page) const
{
    QString base = BHSURL;
    // All trailing slashes go, so a base of "host//" with "/additem1.asp" gives
    // "host/additem1.asp".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + page;
}

QString ServiceAddresses::makerSmtpHost() const
{
    // "host:2525" gives "host" and "[::1]:2525" gives "[::1]". "::1" and "[::1]" stay whole,
    // because they have more than one colon and the last colon is not preceded by ']'.
    const qsizetype colon = MAKERSMTP.lastIndexOf(QLatin1Char(':'));
    // "[::1]:2525" or "host:2525"; a bare IPv6 address has more than one colon.
    if (colon > 0 && (MAKERSMTP.count(QLatin1Char(':')) == 1 || MAKERSMTP.at(colon - 1) == QLatin1Char(']')))
        return MAKERSMTP.left(colon);
    return MAKERSMTP;
}

int ServiceAddresses::makerSmtpPort() const
{
    const QString host = makerSmtpHost();
    // A host as long as the whole string means no port was split off. "host:abc", "host:0" and
    // "host:70000" also fall back to 25.
    if (host.size() == MAKERSMTP.size())
        return 25;
    bool ok = false;
    const int port = MAKERSMTP.mid(host.size() + 1).toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : 25;
}
