/*
 * Returns the program's fixed strings; the web addresses, manual folder and desktop id come from
 * build macros, each with a fallback here, while SENDORA_VERSION has none and must come from the
 * build.
 */
#include "AppInfo.h"

#include "platform/DataFiles.h"

#include <QCoreApplication>
#include <QDir>

#ifndef SENDORA_HOME_PAGE
#define SENDORA_HOME_PAGE "https://www.sendora.com/"
#endif
#ifndef SENDORA_MANUAL_FROM_BIN
#define SENDORA_MANUAL_FROM_BIN "../share/sendora"
#endif
#ifndef SENDORA_APP_ID
#define SENDORA_APP_ID "com.delmora.Sendora"
#endif
#ifndef SENDORA_MAKER_HOME_PAGE
#define SENDORA_MAKER_HOME_PAGE "https://www.delmora.com/"
#endif

namespace AppInfo {

QString title()
{
    return QStringLiteral("Sendora");
}

QString version()
{
    return QStringLiteral(SENDORA_VERSION);
}

QString caption()
{
    return title() + QLatin1Char(' ') + version();
}

QString productHomePage()
{
    return QStringLiteral(SENDORA_HOME_PAGE);
}

QString makerHomePage()
{
    return QStringLiteral(SENDORA_MAKER_HOME_PAGE);
}

QString helpFile()
{
    const QDir program(QCoreApplication::applicationDirPath());
    const QString beside = program.filePath(helpFileName());
    if (DataFiles::exists(beside))
        return beside;
    // Example with the default folder: a program in /opt/x/bin with no manual beside it gets
    // /opt/x/bin/../share/sendora/Sendora.html, cleaned to /opt/x/share/sendora/Sendora.html; this
    // path is returned without checking that it exists.
    return QDir::cleanPath(program.filePath(QStringLiteral(SENDORA_MANUAL_FROM_BIN "/") + helpFileName()));
}

QString helpFileName()
{
    return QStringLiteral("Sendora.html");
}

QString desktopId()
{
    return QStringLiteral(SENDORA_APP_ID);
}

} // namespace AppInfo
