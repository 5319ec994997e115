#pragma once

#include "engines/EngineLibrary.h"
#include "engines/SiteEngine.h"
#include "platform/IniFile.h"
#include "platform/TextFiles.h"
#include "shell/AppContext.h"

#include "platform/FlagStore.h"
#include "store/Workspace.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/// Writes `count` site engines ("Site 0000", ...) with full settings files
/// and the maker's site list naming them all; returns their names. The
/// engines differ in categories, upload and site system as real ones do.
inline QStringList writeEngineFiles(AppContext &global, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Site %1").arg(i, 4, 10, QLatin1Char('0'));
        names.append(name);
        SiteEngine engine;
        engine.USE_CAT1 = i % 2 == 0;
        engine.USE_FTP_UPLOAD = i % 3 == 0;
        engine.SITE_SYSTEM = 1 + i % 3;
        IniFile ini(global.engineLibrary()->settingsFile(name));
        SiteEngine::writeSettings(ini, engine, global.fieldTranslations());
        ini.save();
    }
    TextFiles::writeList(global.engineLibrary()->makerListFile(), names);
    return names;
}

/// A started program on a temporary data root with a filled-in application.
struct Program
{
    Program()
    {
        global = std::make_unique<AppContext>(workspace, flags, dir.path());
        global->StartUp();
        ApplicationProfile &a = workspace.application;
        a.name = QStringLiteral("Tool");
        a.VERSION = QStringLiteral("2.1");
        a.PLATFORM = QStringLiteral("Windows 95");
        a.STATUS = QStringLiteral("Shareware");
        a.SIZE32 = QStringLiteral("1500000");
        a.CHAR8 = QStringLiteral("tool");
        a.SHORTDESC = QStringLiteral("A tool for everything");
        a.longDescription = QStringLiteral("Line one of the long description.\r\nLine two.");
        workspace.company.CONAME = QStringLiteral("Acme Software");
        workspace.company.CEMAIL = QStringLiteral("ann@acme.example");
    }
    EngineLibrary &engines() { return *global->engineLibrary(); }

    QTemporaryDir dir;
    MemoryFlagStore flags;
    Workspace workspace;
    std::unique_ptr<AppContext> global;
};

// One engine saved by the program, its eight files copied for `sites` sites
// listed in the maker's list; returns the paths of every copied file.
inline QStringList makeSites(EngineLibrary &engines, int sites)
{
    engines.SelectSite(QStringLiteral("Model"));
    SiteEngine &e = engines.engine();
    e.USE_CAT1 = true;
    e.FTP_SERVER = QStringLiteral("ftp.site.example");
    e.Categories1 = QStringList{QStringLiteral("1\">Utilities"), QStringLiteral("2\">Games")};
    e.Categories2 = e.Categories1;
    e.HTTP_NEW = e.HTTP_UPDATE = QStringLiteral("name=%APPNAME%\r\nversion=%APPVERSION%");
    e.FTP_NEW = e.EMAIL_NEW = e.EMAIL_UPDATE = QStringLiteral("%APPNAME% %APPVERSION%\r\n%APPLONGDESC%");
    engines.SaveSite();
    const QString files[] = {
        engines.settingsFile(QStringLiteral("Model")),
        engines.categoryFile(QStringLiteral("Model"), 1),
        engines.categoryFile(QStringLiteral("Model"), 2),
        engines.scriptFile(QStringLiteral("Model"), EngineLibrary::Script::HttpNew),
        engines.scriptFile(QStringLiteral("Model"), EngineLibrary::Script::HttpUpdate),
        engines.scriptFile(QStringLiteral("Model"), EngineLibrary::Script::FtpNew),
        engines.scriptFile(QStringLiteral("Model"), EngineLibrary::Script::EmailNew),
        engines.scriptFile(QStringLiteral("Model"), EngineLibrary::Script::EmailUpdate),
    };
    QStringList names;
    QStringList copies;
    for (int i = 0; i < sites; ++i) {
        const QString name = QStringLiteral("Site %1").arg(i, 4, 10, QLatin1Char('0'));
        names.append(name);
        for (const QString &file : files) {
            QString target = file;
            target.replace(QStringLiteral("Model"), name);
            QFile::copy(file, target);
            copies.append(target);
        }
    }
    TextFiles::writeList(engines.makerListFile(), names);
    engines.LoadSiteLists();
    return copies;
}

/// The floor the engine benchmarks are measured against: every file read
/// with plain QFile::readAll and nothing else done with it. Returns the bytes read.
inline qsizetype readEveryFile(const QStringList &files)
{
    qsizetype total = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().size();
    }
    return total;
}
