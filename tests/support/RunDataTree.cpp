/*
 * Writes a fixed company, application, archive and mail settings into the temporary tree when it
 * is constructed. Tests then override keys and add sites. Every text file is written as Latin-1
 * lines, each ending in CR LF, and both site lists are rewritten in full from m_sites after each
 * addition.
 */
#include "RunDataTree.h"

namespace {

// toLatin1 replaces characters outside Latin-1; the last line gets CR LF too, and an empty list
// gives no bytes.
QByteArray crlfLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

// The field separator of the site list lines; writeLists() joins with it and savedSiteList()
// splits on it.
const QChar Separator(0x00B1);

} // namespace

RunDataTree::RunDataTree()
{
    writeBytes(QStringLiteral("companies/companies.dat"), "Acme\r\n");
    writeBytes(QStringLiteral("companies/Acme.dat"), "[COMPANY]\r\nCONAME=Acme\r\nCEMAIL=me@acme.test\r\n");
    writeBytes(QStringLiteral("files/tool.zip"), "PK archive");
    writeApplication({});
    writeSettings({});
    // With no sites yet, Sites.dat and the site list are written empty.
    writeLists();
}

void RunDataTree::writeApplication(const QStringList &lines)
{
    QStringList keys = {QStringLiteral("CONAME=Acme"),
                        QStringLiteral("8CHAR=tool"),
                        QStringLiteral("VERSION=2.1"),
                        QStringLiteral("PLATFORM=Windows 95"),
                        QStringLiteral("DSTATUS=Full Version"),
                        QStringLiteral("STATUS=Shareware"),
                        QStringLiteral("PATH=") + file(QStringLiteral("files/tool.zip"))};
    // Each line's key is its text up to the first '=' plus '='. Defaults with that key are removed
    // and the line goes to the end: {"VERSION=3.0"} drops "VERSION=2.1" and puts "VERSION=3.0"
    // after PATH. A later line with the same key removes an earlier one as well.
    for (const QString &line : lines) {
        const QString key = line.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        keys.removeIf([&](const QString &k) { return k.startsWith(key); });
        keys.append(line);
    }
    writeBytes(QStringLiteral("data/Applications.dat"), "Tool\r\n");
    // The application file holds a [COMPANY] section, then [APPINFO] with the merged keys.
    writeBytes(QStringLiteral("data/Tool.dat"),
               crlfLines(QStringList{QStringLiteral("[COMPANY]"), QStringLiteral("CONAME=Acme"),
                                     QStringLiteral("[APPINFO]")} +
                         keys));
}

void RunDataTree::writeSettings(const QStringList &lines)
{
    QStringList keys = {QStringLiteral("SMTP=127.0.0.1"), QStringLiteral("EMAIL=me@acme.test"),
                        QStringLiteral("NAME=Me"), QStringLiteral("LastAppLoaded=Tool")};
    for (const QString &line : lines) {
        const QString key = line.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
        keys.removeIf([&](const QString &k) { return k.startsWith(key); });
        keys.append(line);
    }
    writeBytes(QStringLiteral("settings.dat"), crlfLines(QStringList{QStringLiteral("[SETTINGS]")} + keys));
}

void RunDataTree::addSite(const Site &site)
{
    // Sites are not checked for duplicates, so adding a name twice lists it twice.
    m_sites.append(site);
    writeBytes(QStringLiteral("sites/") + site.name + QStringLiteral(".ini"),
               crlfLines(QStringList{QStringLiteral("[SETTINGS]")} + site.settings));
    writeLists();
}

void RunDataTree::addFormSite(const QString &name, const QString &url, const QStringList &more)
{
    writeBytes(QStringLiteral("sites/") + name + QStringLiteral(" HTTP_NEW.scp"), "app=%APPNAME%\r\n");
    writeBytes(QStringLiteral("sites/") + name + QStringLiteral(" HTTP_UPDATE.scp"), "upd=%APPNAME%\r\n");
    // Keys in `more` are appended after these and do not replace them.
    addSite({name, QStringList{QStringLiteral("USE_HTTP_POST=1"), QStringLiteral("HTTP_POST_TYPE=1"),
                               QStringLiteral("HTTP_NEW_SCRIPT_URL=") + url,
                               QStringLiteral("HTTP_UPDATE_SCRIPT_URL=") + url + QStringLiteral("?update")} +
                       more});
}

void RunDataTree::writeLists()
{
    QStringList names;
    QStringList entries;
    for (const Site &site : std::as_const(m_sites)) {
        names.append(site.name);
        // Six fields per site, e.g. a default site "X" gives X, New, N/A, N/A, Unknown, Y.
        entries.append(QStringList{site.name, site.submit, site.category1, site.category2,
                                   QStringLiteral("Unknown"), site.post}
                           .join(Separator));
    }
    writeBytes(QStringLiteral("sites/Sites.dat"), crlfLines(names));
    QByteArray list;
    for (const QString &line : std::as_const(entries))
        list += line.toLatin1() + "\r\n";
    writeBytes(QStringLiteral("data/Tool_SITES.dat"), list);
}

QList<QStringList> RunDataTree::savedSiteList() const
{
    QList<QStringList> result;
    const QString text = QString::fromLatin1(readBytes(QStringLiteral("data/Tool_SITES.dat")));
    // Blank lines are skipped; each remaining line becomes its list of fields.
    for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        result.append(line.split(Separator));
    return result;
}
