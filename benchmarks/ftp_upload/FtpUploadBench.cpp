// How live the window stays while a large archive goes up by FTP: a timer
// that should tick every 10 ms runs during a 50 MB upload to pyftpdlib on
// loopback, and the longest gap between two of its ticks is set against the
// longest gap of the same timer while the event loop only waits, for as long.
#include "LoopbackServers.h"
#include "platform/FtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 ArchiveBytes = 50LL << 20;

/// Watches a 10 ms timer and keeps the longest gap between two ticks.
class TickGaps
{
public:
    TickGaps()
    {
        m_timer.setInterval(10);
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

void BM_FtpUpload50MBTimerGaps(benchmark::State &state)
{
    FtpTestServer server;
    if (!server.started()) {
        state.SkipWithError(server.problem().toUtf8().constData());
        return;
    }
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("tool.exe"));
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the archive");
            return;
        }
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 7919 >> 3);
        for (qint64 written = 0; written < ArchiveBytes; written += block.size())
            file.write(block);
    }

    double uploadGap = 0;
    double idleGap = 0;
    qint64 uploadNs = 0;
    for (auto _ : state) {
        FtpClient client;
        client.setHost(server.address());
        client.setUser(QStringLiteral("ann"));
        client.setPassword(QStringLiteral("s3cret-word"));
        client.setPassive(true);
        client.setLocalFile(archive);
        client.setRemoteFile(QStringLiteral("incoming/tool.exe"));
        QElapsedTimer clock;
        bool ok = false;
        {
            TickGaps gaps;
            clock.start();
            ok = client.logon() && client.upload();
            uploadNs = clock.nsecsElapsed();
            uploadGap = std::max(uploadGap, gaps.longestMs());
        }
        client.logoff();
        if (!ok) {
            state.SkipWithError(client.errorMessage().toUtf8().constData());
            return;
        }
        // The baseline: the same timer while the loop has nothing else to do.
        state.PauseTiming();
        {
            TickGaps gaps;
            QEventLoop loop;
            QTimer::singleShot(int(uploadNs / 1000000), &loop, &QEventLoop::quit);
            loop.exec();
            idleGap = std::max(idleGap, gaps.longestMs());
        }
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = uploadGap;
    state.counters["idle_longest_gap_ms"] = idleGap;
    state.counters["gap_ratio"] = idleGap > 0 ? uploadGap / idleGap : 0;
    state.SetBytesProcessed(state.iterations() * ArchiveBytes);
}
BENCHMARK(BM_FtpUpload50MBTimerGaps)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
