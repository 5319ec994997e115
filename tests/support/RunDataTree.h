#pragma once

#include "TempDataRoot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// A data tree for submission runs: the company "Acme" with the application
/// "Tool" (Shareware, Windows 95, its archive in files/tool.zip), the mail
/// settings filled in, and the sites a test adds, in the order added. Each
/// site's line of the site list is written with it (New, no categories, to
/// post). The program lists the sites in alphabetical order.
class RunDataTree : public TempDataRoot
{
public:
    RunDataTree();

    struct Site
    {
        QString name;
        /// Lines of the engine's [SETTINGS] section ("USE_HTTP_POST=1").
        QStringList settings;
        /// The site list fields after the name (Submit, categories, Last Post, P).
        QString submit = QStringLiteral("New");
        QString category1 = QStringLiteral("N/A");
        QString category2 = QStringLiteral("N/A");
        QString post = QStringLiteral("Y");
    };
    /// Adds a site; writes Sites.dat, the engine file and the site list again.
    void addSite(const Site &site);
    /// A site that posts its form to `url` (script "app=%APPNAME%"), its
    /// update form to `url` + "?update" ("upd=%APPNAME%").
    void addFormSite(const QString &name, const QString &url, const QStringList &more = {});
    /// Lines of settings.dat's [SETTINGS] section, replacing the defaults given here.
    void writeSettings(const QStringList &lines);
    /// Keys of the application file's [APPINFO] section, replacing the defaults.
    void writeApplication(const QStringList &lines);

    /// The site list file's lines, split into fields.
    QList<QStringList> savedSiteList() const;
    QString siteListFile() const { return file(QStringLiteral("data/Tool_SITES.dat")); }

private:
    void writeLists();
    QList<Site> m_sites;
};
