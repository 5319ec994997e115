#pragma once

#include "engines/EngineBuilder.h"
#include "engines/SiteEngine.h"
#include "platform/IniFile.h"
#include "platform/TextFiles.h"
#include "store/GlobalWide.h"

#include <QStringList>

/// Writes `count` site engines ("Site 0000", ...) with full settings files
/// and the maker's site list naming them all; returns their names. The
/// engines differ in categories, upload and site system as real ones do.
inline QStringList writeEngineFiles(TGWide &global, int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Site %1").arg(i, 4, 10, QLatin1Char('0'));
        names.append(name);
        SiteEngine engine;
        engine.USE_CAT1 = i % 2 == 0;
        engine.USE_FTP_UPLOAD = i % 3 == 0;
        engine.SITE_SYSTEM = 1 + i % 3;
        IniFile ini(global.engineBuilder()->settingsFile(name));
        SiteEngine::writeSettings(ini, engine, global.fieldTranslations());
        ini.save();
    }
    TextFiles::writeList(global.engineBuilder()->makerListFile(), names);
    return names;
}
