#include "EngineFiles.h"
#include "engines/EngineLibrary.h"
#include "engines/ScriptVariables.h"
#include "engines/SiteEngine.h"
#include "engines/SiteEntrySource.h"
#include "engines/TextHelpers.h"
#include "platform/FlagStore.h"
#include "platform/TextFiles.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A 100 KB template with about a thousand variables spread over the table,
// expanded in run mode (categories from the entry, sizes in megabytes).
void BM_ExpandScript(benchmark::State &state)
{
    Program program;
    EngineLibrary &engines = program.engines();
    engines.SelectSite(QStringLiteral("Bench"));
    SiteEngine &engine = engines.engine();
    engine.BYTE_FORMAT = SiteEngine::Megabytes;
    engine.USE_CAT1 = engine.USE_CAT2 = true;
    for (int i = 0; i < 40; ++i)
        engine.Categories1.append(QStringLiteral("c%1\">Category %1").arg(i));
    engine.Categories2 = engine.Categories1;
    FixedSiteEntry entry({QStringLiteral("Bench"), QStringLiteral("New"), QStringLiteral("Category 31"),
                          QStringLiteral("Category 7")});
    engines.setSiteEntrySource(&entry);

    const auto &variables = ScriptVariables::all();
    QString text;
    int count = 0;
    while (text.size() < 100 * 1024) {
        text += QStringLiteral("field%1=").arg(count);
        text += variables[count % variables.size()].token();
        text += QStringLiteral("&some plain text between the variables, as forms have them ");
        ++count;
    }
    for (auto _ : state) {
        const QString out = engines.ExpandScript(text, ExpandMode::Run);
        if (engines.ScriptError())
            state.SkipWithError("expansion failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["variables"] = count;
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_ExpandScript)->Unit(benchmark::kMicrosecond);

// Selecting every one of 1,000 engines, each with its settings file, two
// category files and five scripts.
void BM_SelectEverySite(benchmark::State &state)
{
    Program program;
    EngineLibrary &engines = program.engines();
    const int sites = int(state.range(0));
    makeSites(engines, sites);
    for (auto _ : state) {
        for (const QString &name : engines.allSites())
            engines.SelectSite(name);
        benchmark::DoNotOptimize(engines.engine().FTP_SERVER.data());
    }
    state.SetItemsProcessed(state.iterations() * sites);
}
BENCHMARK(BM_SelectEverySite)->Arg(1000)->Unit(benchmark::kMillisecond);

// The floor for selecting every site: the same engine files read with plain
// QFile::readAll and nothing else done with them.
void BM_ReadEveryEngineFile(benchmark::State &state)
{
    Program program;
    const int sites = int(state.range(0));
    const QStringList files = makeSites(program.engines(), sites);
    for (auto _ : state) {
        benchmark::DoNotOptimize(readEveryFile(files));
    }
    state.SetItemsProcessed(state.iterations() * sites);
}
BENCHMARK(BM_ReadEveryEngineFile)->Arg(1000)->Unit(benchmark::kMillisecond);

// Wrapping a description whose line is one long word and a blank far behind
// it: the time grows with the length of the line, not with its square.
void BM_WrapLongWord(benchmark::State &state)
{
    const QString text =
        QStringLiteral("a ") + QString(qsizetype(state.range(0)), u'w') + QStringLiteral(" end");
    for (auto _ : state) {
        const QString out = WrapText(text, 72);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(BM_WrapLongWord)->RangeMultiplier(4)->Range(64 * 1024, 4 * 1024 * 1024)->Complexity(benchmark::oN);

} // namespace
