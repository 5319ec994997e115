#include "EngineFiles.h"

#include "engines/EngineBuilder.h"
#include "platform/FlagStore.h"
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
        const QStringList names = writeEngineFiles(*global, count);
        QStringList saved;
        for (const QString &name : names)
            saved.append(TextFiles::joinFields({name, QStringLiteral("Update"), QStringLiteral("Utilities"),
                                                QStringLiteral("N/A"), QStringLiteral("5/3/99"),
                                                QStringLiteral("Y")}));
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
