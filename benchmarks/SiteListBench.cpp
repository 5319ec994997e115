#include "engines/EngineBuilder.h"
#include "engines/SiteEngine.h"
#include "platform/FlagStore.h"
#include "platform/IniFile.h"
#include "platform/TextFiles.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"
#include "submission/SiteList.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

/// A data root with `count` engines, each with a full settings file written
/// by the engine code, and a saved site list holding a line for every engine.
struct EngineTree
{
    explicit EngineTree(int count)
    {
        global = std::make_unique<TGWide>(workspace, flags, dir.path());
        global->StartUp();
        QStringList names;
        QStringList saved;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("Site %1").arg(i, 4, 10, QLatin1Char('0'));
            names.append(name);
            SiteEngine engine;
            engine.USE_CAT1 = i % 2 == 0;
            engine.USE_FTP_UPLOAD = i % 3 == 0;
            engine.SITE_SYSTEM = 1 + i % 3;
            IniFile ini(global->engineBuilder()->settingsFile(name));
            SiteEngine::writeSettings(ini, engine, global->fieldTranslations());
            ini.save();
            saved.append(TextFiles::joinFields({name, QStringLiteral("Update"), QStringLiteral("Utilities"),
                                                QStringLiteral("N/A"), QStringLiteral("5/3/99"),
                                                QStringLiteral("Y")}));
        }
        TextFiles::writeList(global->engineBuilder()->makerListFile(), names);
        global->engineBuilder()->LoadSiteLists();
        workspace.application.name = QStringLiteral("Tool");
        workspace.application.PLATFORM = QStringLiteral("Windows 95");
        workspace.application.STATUS = QStringLiteral("Shareware");
        TextFiles::writeList(SiteList::siteListFile(*global, workspace.application.name), saved);
    }

    QTemporaryDir dir;
    MemoryFlagStore flags;
    Workspace workspace;
    std::unique_ptr<TGWide> global;
};

// Building reads every engine's settings file once and saves the list.
void BM_BuildSiteList(benchmark::State &state)
{
    EngineTree tree(int(state.range(0)));
    for (auto _ : state) {
        tree.workspace.siteList.BuildSiteList(*tree.global);
        benchmark::DoNotOptimize(tree.workspace.siteList.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildSiteList)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
