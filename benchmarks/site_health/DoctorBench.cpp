// Measures `sendora-cli doctor` over 50 sites against one loopback server
// that waits 50 ms before every answer, with its default number of probes at
// once against --jobs 1, in the same run, and prints the ratio: what running
// probes side by side saves when sites are slow.
//
//     sendora_doctor_bench [--runs N] [--sites N] [--delay MS]
//
// Each site has its own host (the server listens on 127.0.0.1 to 127.0.0.N),
// a form address (one HEAD) and a web page with its form (one GET), so two
// probes of a site never run at once, as two probes of one server never do.

#include "LoopbackServers.h"
#include "RunDataTree.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

/// The median wall time of `runs` doctor runs with these options, in ms; -1
/// when a run did not end as it should.
qint64 medianMs(const QString &root, const QString &home, const QStringList &options, int runs)
{
    QList<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home);
        cli.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        cli.start(QStringLiteral(SENDORA_CLI_PATH),
                  QStringList{QStringLiteral("--data-root"), root, QStringLiteral("doctor"),
                              QStringLiteral("--json")} +
                      options);
        if (!cli.waitForFinished(300000) || cli.exitCode() != 0) {
            std::fprintf(stderr, "doctor %s: exit %d\n%s\n", qPrintable(options.join(QLatin1Char(' '))),
                         cli.exitCode(), cli.readAllStandardError().constData());
            return -1;
        }
        times.append(clock.elapsed());
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each (median)."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption sitesOption(QStringLiteral("sites"), QStringLiteral("Sites checked."),
                                         QStringLiteral("N"), QStringLiteral("50"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("The server's wait per answer."),
                                         QStringLiteral("MS"), QStringLiteral("50"));
    parser.addHelpOption();
    parser.addOption(runsOption);
    parser.addOption(sitesOption);
    parser.addOption(delayOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int sites = std::clamp(parser.value(sitesOption).toInt(), 1, 250);
    const int delay = std::max(0, parser.value(delayOption).toInt());

    HealthTestServer::Options options;
    options.delayMs = delay;
    options.hosts = sites;
    HealthTestServer server(options);
    if (!server.started()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.problem()));
        return 1;
    }
    RunDataTree tree;
    for (int i = 0; i < sites; ++i) {
        const QString host = QStringLiteral("http://127.0.0.%1:%2").arg(i + 1).arg(server.port());
        const QString name = QStringLiteral("Site %1").arg(i, 3, 10, QLatin1Char('0'));
        tree.writeBytes(QStringLiteral("sites/") + name + QStringLiteral(" HTTP_NEW.scp"),
                        "name=%APPNAME%&version=%APPVERSION%&cat=x\r\n");
        tree.addSite({name,
                      {QStringLiteral("USE_HTTP_POST=1"),
                       QStringLiteral("HTTP_NEW_SCRIPT_URL=") + host + QStringLiteral("/submit"),
                       QStringLiteral("SITES_WEB_URL=") + host + QStringLiteral("/page/same")}});
    }
    QTemporaryDir home;

    const qint64 serial =
        medianMs(tree.path(), home.path(), {QStringLiteral("--jobs"), QStringLiteral("1")}, runs);
    const qint64 parallel = medianMs(tree.path(), home.path(), {}, runs);
    if (serial < 0 || parallel < 0)
        return 1;
    std::printf("doctor over %d sites (%d probes), server waits %d ms per answer, median of %d runs:\n",
                sites, 2 * sites, delay, runs);
    std::printf("  --jobs 1        %6lld ms\n", static_cast<long long>(serial));
    std::printf("  default jobs    %6lld ms\n", static_cast<long long>(parallel));
    std::printf("  ratio           %6.2f (--jobs 1 / default)\n",
                double(serial) / double(std::max<qint64>(1, parallel)));
    return 0;
}
