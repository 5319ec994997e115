#include "AppInfo.h"

#include <QCoreApplication>

#ifndef SENDORA_HOME_PAGE
#define SENDORA_HOME_PAGE "https://www.sendora.com/"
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
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Sendora.Hlp");
}

} // namespace AppInfo
