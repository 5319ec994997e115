// Measures a whole submission run of `sendora-cli submit` against loopback
// servers and the same transfers made by one plain curl process, in the same
// run, and prints the ratio: what the run costs beyond the transfers
// (expansion, report pages, site list saves, event pumping, the start).
//
//     sendora_run_bench [--runs N] [--sites N] [--http-only]
//
// Every site uploads a 1 MB archive to pyftpdlib and posts its form to the
// recording HTTP server.

#include "LoopbackServers.h"
#include "RunDataTree.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ArchiveBytes = 1024 * 1024;

/// The site list as the tree wrote it, so every run posts every site.
struct Tree
{
    Tree(const RecordingHttpServer &http, const FtpTestServer &ftp, int sites, bool withFtp)
    {
        tree.writeBytes(QStringLiteral("files/tool.zip"), QByteArray(ArchiveBytes, 'z'));
        tree.writeApplication({QStringLiteral("FILENAME=tool.zip")});
        for (int i = 0; i < sites; ++i)
            tree.addFormSite(
                QStringLiteral("Site %1").arg(i, 3, 10, QLatin1Char('0')),
                http.url(QStringLiteral("/form/%1").arg(i)),
                {withFtp ? QStringLiteral("USE_FTP_UPLOAD=1") : QStringLiteral("USE_FTP_UPLOAD=0"),
                 QStringLiteral("FTP_SERVER=") + ftp.address(), QStringLiteral("LOGIN_NAME=ann"),
                 QStringLiteral("LOGIN_PASSWORD=s3cret-word"), QStringLiteral("REMOTE_PATH=incoming/")});
        siteList = tree.readBytes(QStringLiteral("data/Tool_SITES.dat"));
    }
    void reset() const { tree.writeBytes(QStringLiteral("data/Tool_SITES.dat"), siteList); }

    RunDataTree tree;
    QByteArray siteList;
};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

/// Runs a program to its end; the time in milliseconds, or -1 when it failed.
double timed(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each (median)."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption sitesOption(QStringLiteral("sites"), QStringLiteral("Sites of the run."),
                                         QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption httpOnlyOption(QStringLiteral("http-only"),
                                            QStringLiteral("Sites post their form only."));
    parser.addHelpOption();
    parser.addOption(httpOnlyOption);
    parser.addOption(runsOption);
    parser.addOption(sitesOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int sites = std::max(1, parser.value(sitesOption).toInt());

    RecordingHttpServer http;
    FtpTestServer ftp;
    if (!http.started() || !ftp.started()) {
        std::fprintf(stderr, "servers: %s %s\n", qPrintable(http.problem()), qPrintable(ftp.problem()));
        return 1;
    }
    const bool withFtp = !parser.isSet(httpOnlyOption);
    const Tree tree(http, ftp, sites, withFtp);
    QTemporaryDir home;

    // The same requests from one curl process: the same bodies to the same addresses.
    QTemporaryDir work;
    const QString body = work.filePath(QStringLiteral("body"));
    {
        QFile file(body);
        if (!file.open(QIODevice::WriteOnly) || file.write("app=Tool\r\n") < 0)
            return 1;
    }
    QStringList curl;
    for (int i = 0; i < sites; ++i) {
        if (i > 0)
            curl << QStringLiteral("--next");
        if (withFtp) {
            curl << QStringLiteral("-s") << QStringLiteral("-T")
                 << tree.tree.file(QStringLiteral("files/tool.zip"))
                 << QStringLiteral("ftp://ann:s3cret-word@%1/incoming/tool.zip").arg(ftp.address())
                 << QStringLiteral("--next");
        }
        curl << QStringLiteral("-s") << QStringLiteral("-o") << QStringLiteral("/dev/null")
             << QStringLiteral("-H") << QStringLiteral("Connection: close") << QStringLiteral("--data-binary")
             << QLatin1Char('@') + body << http.url(QStringLiteral("/form/%1").arg(i));
    }

    QList<double> runTimes;
    QList<double> curlTimes;
    for (int r = 0; r < runs; ++r) {
        tree.reset();
        const double run = timed(QStringLiteral(SENDORA_CLI_PATH),
                                 {QStringLiteral("--data-root"), tree.tree.path(), QStringLiteral("submit"),
                                  QStringLiteral("--app"), QStringLiteral("Tool"), QStringLiteral("--yes")},
                                 home.path());
        const double plain = timed(QStringLiteral("curl"), curl, home.path());
        if (run < 0 || plain < 0)
            return 1;
        runTimes << run;
        curlTimes << plain;
    }
    const double run = median(runTimes);
    const double plain = median(curlTimes);
    std::printf("%d sites (%s), median of %d runs\n", sites,
                withFtp ? "1 MB FTP upload and HTTP post each" : "HTTP post each", runs);
    std::printf("  sendora-cli submit  %9.1f ms\n", run);
    std::printf("  plain curl          %9.1f ms\n", plain);
    std::printf("  ratio run / curl    %9.2f\n", run / plain);
    return 0;
}
