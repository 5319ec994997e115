#include "EngineFiles.h"

#include "engines/EngineChecker.h"

#include <benchmark/benchmark.h>

namespace {

// The script files among an engine's files.
QStringList scriptFiles(const QStringList &files)
{
    QStringList scripts;
    for (const QString &path : files) {
        if (path.endsWith(QLatin1String(".scp")))
            scripts.append(path);
    }
    return scripts;
}

// The engine checker over 1,000 engines with five scripts each: every file
// found, read, decoded and expanded in check mode.
void BM_CheckEveryEngine(benchmark::State &state)
{
    Program program;
    const int sites = int(state.range(0));
    makeSites(program.engines(), sites);
    EngineChecker checker(program.engines());
    for (auto _ : state) {
        const EngineChecker::Scan scan = checker.CheckAll();
        if (!scan.faults.isEmpty())
            state.SkipWithError("a script failed");
        benchmark::DoNotOptimize(scan.faults.size());
    }
    state.SetItemsProcessed(state.iterations() * sites * 5);
}
BENCHMARK(BM_CheckEveryEngine)->Arg(1000)->Unit(benchmark::kMillisecond);

// The floor of the checker: the same script files read with plain
// QFile::readAll and nothing else done with them.
void BM_ReadEveryScriptFile(benchmark::State &state)
{
    Program program;
    const int sites = int(state.range(0));
    const QStringList files = scriptFiles(makeSites(program.engines(), sites));
    for (auto _ : state) {
        benchmark::DoNotOptimize(readEveryFile(files));
    }
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(BM_ReadEveryScriptFile)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
