// Engine settings files: the input is a site's settings file (section
// SETTINGS with the engine's keys and the "MUF_" field translations). Saving
// what was read into the same file, as the Site Builder does, and reading it
// again gives the same engine and translations. (A file without the keys is
// what a new site's file is: every key is added.)

#include "FuzzSupport.h"
#include "engines/FieldTranslations.h"
#include "engines/SiteEngine.h"
#include "platform/IniFile.h"

namespace {

// The engine and translations a settings file reads as.
std::pair<SiteEngine, FieldTranslations> readBack(const IniFile &ini)
{
    SiteEngine engine;
    FieldTranslations translations;
    SiteEngine::readSettings(IniFile::fromBytes(ini.toBytes()), engine, translations);
    return {engine, translations};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile file = IniFile::fromBytes(Fuzz::bytes(data, size));
    SiteEngine engine;
    FieldTranslations translations;
    SiteEngine::readSettings(file, engine, translations);

    Fuzz::require(engine.BYTE_FORMAT >= 1 && engine.BYTE_FORMAT <= 3, "BYTE_FORMAT is one of its choices");
    Fuzz::require(engine.SITE_TYPE >= 1 && engine.SITE_TYPE <= 2, "SITE_TYPE is one of its choices");
    Fuzz::require(engine.SITE_SYSTEM >= 1 && engine.SITE_SYSTEM <= 3, "SITE_SYSTEM is one of its choices");
    Fuzz::require(engine.HTTP_POST_TYPE >= 1 && engine.HTTP_POST_TYPE <= 2,
                  "HTTP_POST_TYPE is one of its choices");
    Fuzz::require(int(engine.ADD_FILE_TO_ZIP) + int(engine.INCLUDE_IN_ZIP) + int(engine.ADDED_TEXT_BOTH) <= 1,
                  "at most one added text key is set");

    SiteEngine engineOnly;
    SiteEngine::readSettings(file, engineOnly);
    Fuzz::require(engineOnly == engine, "reading without translations reads the same engine");

    SiteEngine::writeSettings(file, engine, translations);
    const auto [engineBack, translationsBack] = readBack(file);
    const QString savedText = AnsiText::decode(file.toBytes());
    Fuzz::require(engineBack == engine, "a saved engine reads back the same", savedText);
    Fuzz::require(translationsBack == translations, "saved translations read back the same", savedText);
    return 0;
}
