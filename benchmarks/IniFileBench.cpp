#include "engines/FieldTranslations.h"
#include "engines/SiteEngine.h"
#include "platform/IniFile.h"

#include <benchmark/benchmark.h>

namespace {

// A settings file of `lines` lines: the engine's section holding keys the
// engine does not know, as a file from outside may.
QByteArray largeSettingsFile(int lines)
{
    QByteArray bytes = "[" + SiteEngine::settingsSection().toLatin1() + "]\r\n";
    for (int i = 1; i < lines; ++i)
        bytes += "FOREIGN_" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Saving an engine into a large settings file adds all its keys at the end
// of the section: the cost follows the file's size, not size times keys.
void BM_WriteSettingsIntoLargeFile(benchmark::State &state)
{
    const QByteArray bytes = largeSettingsFile(int(state.range(0)));
    SiteEngine engine;
    engine.FTP_SERVER = QStringLiteral("ftp.site.example");
    const FieldTranslations translations;
    for (auto _ : state) {
        IniFile ini = IniFile::fromBytes(bytes);
        SiteEngine::writeSettings(ini, engine, translations);
        const QByteArray out = ini.toBytes();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_WriteSettingsIntoLargeFile)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Adding one new key per eight lines of a large file: each insert costs the
// same whatever the number of lines before it.
void BM_AddManyKeys(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QByteArray bytes = largeSettingsFile(lines);
    QStringList keys;
    for (int i = 0; i < lines / 8; ++i)
        keys.append(QStringLiteral("NEW_%1").arg(i));
    const QString section = SiteEngine::settingsSection();
    const QString value = QStringLiteral("1");
    for (auto _ : state) {
        IniFile ini = IniFile::fromBytes(bytes);
        for (const QString &key : std::as_const(keys))
            ini.writeString(section, key, value);
        const QByteArray out = ini.toBytes();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(lines);
    state.SetItemsProcessed(state.iterations() * keys.size());
}
BENCHMARK(BM_AddManyKeys)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
