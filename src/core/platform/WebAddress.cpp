/*
 * Turns an address into a QUrl for the browser. The program's own "file:" links are parsed here,
 * and other addresses are left to Qt's guess.
 */
#include "WebAddress.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace WebAddress {

QUrl toUrl(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};

    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        // The path follows the slashes, as typed; a drive's "|" stands for ":".
        QString path = text.mid(5);
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        static const QRegularExpression drive(QStringLiteral("^[A-Za-z]\\|"));
        // A drive letter gets its ":" back ("C:/x"). Any other path gets a single root slash again
        // ("/home/me").
        if (drive.match(path).hasMatch())
            path[1] = QLatin1Char(':');
        else
            path.prepend(QLatin1Char('/'));
        return QUrl::fromLocalFile(path);
    }
    // A plain absolute path is opened as a local file.
    if (text.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(text);
    return QUrl::fromUserInput(text);
}

QUrl fromLocalPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
}

} // namespace WebAddress
