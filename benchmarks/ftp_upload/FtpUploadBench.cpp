// How live the window stays during a whole FTP site: a timer that should
// tick every 5 ms runs while one upload attempt zips a 50 MB archive, logs on
// to pyftpdlib on loopback, uploads the zip, waits for the server's final
// reply (sent at once, or 1.5 s late) and logs off; the longest gap between two of its ticks is set
// against the longest gap of the same timer while the event loop only waits,
// for as long.
#include "LoopbackServers.h"
#include "RecordingLog.h"
#include "TempDataRoot.h"
#include "engines/EngineLibrary.h"
#include "platform/FlagStore.h"
#include "shell/AppContext.h"
#include "store/DataTree.h"
#include "store/ProgramSettings.h"
#include "store/Workspace.h"
#include "submission/FtpUpload.h"
#include "submission/SubmissionSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 ArchiveBytes = 50LL << 20;

/// Watches a 5 ms timer and keeps the longest gap between two ticks.
class TickGaps
{
public:
    TickGaps()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_clock.isValid())
                m_longest = std::max(m_longest, m_clock.nsecsElapsed());
            m_clock.start();
        });
        m_timer.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

/// An archive that deflate shrinks to about a third, as a program's does.
QByteArray archiveBlock()
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (qsizetype i = 0; i < block.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        block[i] = (i & 3) == 0 ? char(x >> 24) : char(i >> 10);
    }
    return block;
}

void BM_FtpSite50MBLongestGap(benchmark::State &state)
{
    // A server that confirms the upload at once, and one that takes a moment
    // (as one that checks what it received does).
    FtpTestServer::Options options;
    options.finalReplyDelayMs = int(state.range(0));
    FtpTestServer server(options);
    if (!server.started()) {
        state.SkipWithError(server.problem().toUtf8().constData());
        return;
    }
    TempDataRoot root;
    Workspace workspace;
    MemoryFlagStore flags;
    AppContext global{workspace, flags, root.path()};
    global.StartUp();
    SiteEngine &engine = global.engineLibrary()->engine();
    engine.Name = QStringLiteral("Simtel");
    engine.USE_FTP_UPLOAD = true;
    engine.USE_ZIP_FILE = true;
    engine.FTP_SERVER = server.address();
    engine.LOGIN_NAME = QStringLiteral("ann");
    engine.LOGIN_PASSWORD = QStringLiteral("s3cret-word");
    engine.REMOTE_PATH = QStringLiteral("incoming/");
    ApplicationProfile &application = workspace.application;
    application.name = QStringLiteral("My Tool");
    application.VERSION = QStringLiteral("1.0");
    application.FILENAME = QStringLiteral("tool32.exe");
    application.CHAR8 = QStringLiteral("TOOL32");
    application.PATH = root.file(QStringLiteral("dist/TOOL.EXE"));
    {
        root.writeBytes(QStringLiteral("dist/TOOL.EXE"), QByteArray());
        QFile file(application.PATH);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the archive");
            return;
        }
        const QByteArray block = archiveBlock();
        for (qint64 written = 0; written < ArchiveBytes; written += block.size())
            file.write(block);
    }
    ProgramSettings settings;
    settings.FTPPassiveMode = true;
    RecordingLog log;

    double siteGap = 0;
    double idleGap = 0;
    qint64 siteNs = 0;
    for (auto _ : state) {
        // A run of its own each time: nothing is left of the zip made before.
        FtpUpload upload(*global.engineLibrary(), application, global.tree().filesDirectory(), log);
        FtpAttempt form(global.session().runMonitor);
        form.ApplySettings(settings);
        bool ok = false;
        {
            TickGaps gaps;
            QElapsedTimer clock;
            clock.start();
            QEventLoop loop;
            upload.UploadToSite(form, [&](bool done) {
                ok = done;
                loop.quit();
            });
            loop.exec();
            siteNs = clock.nsecsElapsed();
            siteGap = std::max(siteGap, gaps.longestMs());
        }
        if (!ok) {
            state.SkipWithError(upload.lastFtpError().toUtf8().constData());
            return;
        }
        // The baseline: the same timer while the loop has nothing else to do.
        state.PauseTiming();
        {
            TickGaps gaps;
            QEventLoop loop;
            QTimer::singleShot(int(siteNs / 1000000), &loop, &QEventLoop::quit);
            loop.exec();
            idleGap = std::max(idleGap, gaps.longestMs());
        }
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = siteGap;
    state.counters["idle_longest_gap_ms"] = idleGap;
    state.counters["gap_ratio"] = idleGap > 0 ? siteGap / idleGap : 0;
    state.SetBytesProcessed(state.iterations() * ArchiveBytes);
}
BENCHMARK(BM_FtpSite50MBLongestGap)->Arg(0)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
