#include "EngineFiles.h"
#include "submission/SubmissionSession.h"

#include "engines/EngineLibrary.h"
#include "platform/FlagStore.h"
#include "platform/TextFiles.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "submission/SiteList.h"
#include "submission/SiteListEntry.h"
#include "store/DataTree.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

/// A data root with `count` engines, each with a full settings file written
/// by the engine code, and a saved site list holding a line for every engine.
struct EngineTree
{
    explicit EngineTree(int count)
    {
        global = std::make_unique<AppContext>(workspace, flags, dir.path());
        global->StartUp();
        const QStringList names = writeEngineFiles(*global, count);
        QStringList saved;
        for (const QString &name : names)
            saved.append(TextFiles::joinFields({name, QStringLiteral("Update"), QStringLiteral("Utilities"),
                                                QStringLiteral("N/A"), QStringLiteral("5/3/99"),
                                                QStringLiteral("Y")}));
        global->engineLibrary()->LoadSiteLists();
        workspace.application.name = QStringLiteral("Tool");
        workspace.application.PLATFORM = QStringLiteral("Windows 95");
        workspace.application.STATUS = QStringLiteral("Shareware");
        TextFiles::writeList(global->tree().siteListFile(workspace.application.name), saved);
    }

    QTemporaryDir dir;
    MemoryFlagStore flags;
    Workspace workspace;
    std::unique_ptr<AppContext> global;
};

// Building reads every engine's settings file once and saves the list.
void BM_BuildSiteList(benchmark::State &state)
{
    EngineTree tree(int(state.range(0)));
    for (auto _ : state) {
        tree.global->session().siteList.BuildSiteList(tree.global->tree(), tree.global->engineLibrary());
        benchmark::DoNotOptimize(tree.global->session().siteList.count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildSiteList)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The floor for BM_BuildSiteList: only reading the bytes of the same settings
// files with QFile::readAll, no INI parsing, no list.
void BM_ReadSettingsBytes(benchmark::State &state)
{
    EngineTree tree(int(state.range(0)));
    const EngineLibrary &engines = *tree.global->engineLibrary();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const QString &site : engines.allSites()) {
            QFile file(engines.settingsFile(site));
            if (!file.open(QIODevice::ReadOnly))
                state.SkipWithError("settings file missing");
            total += file.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadSettingsBytes)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Merging a saved list into a list that names one site `n` times, with a
// saved line per entry: every line sets every entry of the name, but the cost
// must grow with entries plus lines, not with their product.
void BM_MergeDuplicateSites(benchmark::State &state)
{
    const int n = int(state.range(0));
    SiteListEntry entry;
    entry.Site = QStringLiteral("Same");
    entry.Category1 = SiteListEntry::notSet();
    entry.Category2 = SiteListEntry::notApplicable();
    const QList<SiteListEntry> entries(n, entry);
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines.append(
            TextFiles::joinFields({entry.Site, QStringLiteral("Update"), QStringLiteral("Cat %1").arg(i),
                                   QStringLiteral("N/A"), QStringLiteral("5/3/99"), QStringLiteral("Y")}));
    for (auto _ : state) {
        QList<SiteListEntry> merged = entries;
        SiteList::mergeSavedLines(merged, lines);
        benchmark::DoNotOptimize(merged.data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_MergeDuplicateSites)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
