// Measures how long `sendora` takes from the start of its process to the first
// paint of its main window, against a bare QMainWindow measured in the same
// run, on a data root with many engines and applications. Each start is a
// process of its own (this program again, in a child mode), so every figure
// includes loading the program, the splash and the first display.
//
//     sendora_first_paint [--runs N] [--engines N] [--applications N]
//
// Needs a display (QT_QPA_PLATFORM=offscreen works, or xvfb-run -a).

#include "EngineFiles.h"

#include "platform/FlagStore.h"
#include "platform/IniFile.h"
#include "shell/Application.h"
#include "shell/MainWindow.h"
#include "shell/ProgramStart.h"
#include "shell/SplashScreen.h"
#include "store/ApplicationStore.h"
#include "store/CompanyStore.h"
#include "shell/AppContext.h"
#include "submission/SubmissionSession.h"
#include "store/Workspace.h"
#include "store/DataTree.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// One clock for every process of the run: the monotonic clock of the system.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

const QString lastApplication = QStringLiteral("App 0100");

/// The data root: `engines` site engines with their settings and the maker's
/// site list, one company, `applications` applications, and settings that
/// select one of them on the first display and name a proxy user (so a key
/// ring read there would show in the figure).
void makeDataRoot(const QString &root, int engines, int applications)
{
    MemoryFlagStore flags;
    Workspace workspace;
    AppContext global(workspace, flags, root);
    global.StartUp();
    writeEngineFiles(global, engines);

    global.companies().NewCompany(QStringLiteral("Acme Software"));
    ApplicationStore store = global.applications();
    for (int i = 0; i < applications; ++i) {
        workspace.application.PLATFORM = QStringLiteral("Windows 95");
        workspace.application.STATUS = QStringLiteral("Shareware");
        store.NewApplication(QStringLiteral("App %1").arg(i, 4, 10, QLatin1Char('0')));
    }

    IniFile settings(global.tree().settingsFile());
    const QString section = QStringLiteral("SETTINGS");
    settings.writeString(section, QStringLiteral("LastAppLoaded"), lastApplication);
    settings.writeString(section, QStringLiteral("PROXY"), QStringLiteral("proxy.lan"));
    settings.writeString(section, QStringLiteral("PROXYUSERNAME"), QStringLiteral("jo"));
    settings.save();
}

/// The site list build of the first display alone, in this process.
double siteListBuildMs(const QString &root)
{
    MemoryFlagStore flags;
    flags.setFlag(QString::fromLatin1(AppContext::Convert210), true);
    Workspace workspace;
    AppContext global(workspace, flags, root);
    global.StartUp();
    global.applications().LoadApplication(lastApplication);
    QElapsedTimer timer;
    timer.start();
    global.session().siteList.BuildSiteList(global.tree(), global.engineLibrary());
    return double(timer.nsecsElapsed()) / 1e6;
}

/// Child mode: reports the first paint of `window` (any widget in it) as
/// "painted <ns>", then closes it and reports "closed <ns>".
class FirstPaintProbe : public QObject
{
public:
    explicit FirstPaintProbe(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            m_seen = true;
            std::printf("painted %lld\n", nowNs());
            QTimer::singleShot(0, m_window, [this] {
                m_window->close();
                std::printf("closed %lld\n", nowNs());
                std::fflush(stdout);
            });
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

int runChild(int argc, char *argv[], const QString &mode, const QString &dataRoot)
{
    if (mode == QLatin1String("bare")) {
        QApplication app(argc, argv);
        QMainWindow window;
        window.resize(596, 430);
        window.show();
        FirstPaintProbe probe(&window);
        std::printf("exec %lld\n", nowNs());
        return app.exec();
    }
    // As src/app/main.cpp starts the program.
    ProgramStart::beforeApplication();
    Application app(argc, argv);
    ProgramStart start;
    if (!start.run(dataRoot))
        return 1;
    FirstPaintProbe probe(start.mainWindow());
    std::printf("exec %lld\n", nowNs());
    return app.exec();
}

struct Sample
{
    double firstPaintMs = 0;
    /// From QApplication::exec to the first paint.
    double execToPaintMs = 0;
    double exitAfterCloseMs = 0;
};

bool runOnce(const QString &mode, const QString &dataRoot, const QString &home, Sample &sample)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = nowNs();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), mode, QStringLiteral("--data-root"), dataRoot});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
        std::fprintf(stderr, "the %s child failed\n", qPrintable(mode));
        return false;
    }
    const qint64 exited = nowNs();
    qint64 painted = 0;
    qint64 closed = 0;
    qint64 exec = 0;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("painted "))
            painted = line.mid(8).toLongLong();
        else if (line.startsWith("closed "))
            closed = line.mid(7).toLongLong();
        else if (line.startsWith("exec "))
            exec = line.mid(5).toLongLong();
    }
    if (!painted || !closed || !exec)
        return false;
    sample.firstPaintMs = ms(painted - started);
    sample.execToPaintMs = ms(painted - exec);
    sample.exitAfterCloseMs = ms(exited - closed);
    return true;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0) {
            const QString dataRoot = i + 3 < argc ? QString::fromLocal8Bit(argv[i + 3]) : QString();
            return runChild(argc, argv, QString::fromLatin1(argv[i + 1]), dataRoot);
        }
    }

    // Both kinds of start see the same session bus, or none: without this a
    // bare QMainWindow on a desktop without a bus starts one of its own.
    ProgramStart::beforeApplication();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Start-to-first-paint of Sendora's main window against a bare "
                       "QMainWindow."));
    parser.addHelpOption();
    QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Starts of each kind (default 7)."),
                                  QStringLiteral("N"), QStringLiteral("7"));
    QCommandLineOption enginesOption(QStringLiteral("engines"),
                                     QStringLiteral("Site engines (default 1000)."), QStringLiteral("N"),
                                     QStringLiteral("1000"));
    QCommandLineOption applicationsOption(QStringLiteral("applications"),
                                          QStringLiteral("Applications (default 200)."), QStringLiteral("N"),
                                          QStringLiteral("200"));
    parser.addOptions({runsOption, enginesOption, applicationsOption});
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOption).toInt());
    const int engines = parser.value(enginesOption).toInt();
    const int applications = qMax(101, parser.value(applicationsOption).toInt());

    QTemporaryDir dir;
    const QString dataRoot = dir.filePath(QStringLiteral("data"));
    const QString home = dir.filePath(QStringLiteral("home"));
    makeDataRoot(dataRoot, engines, applications);
    const double buildMs = siteListBuildMs(dataRoot);

    QList<double> bare;
    QList<double> window;
    QList<double> exitAfterClose;
    QList<double> bareExec;
    QList<double> windowExec;
    // Alternating, so a change in the machine's load falls on both kinds alike.
    for (int run = 0; run < runs; ++run) {
        Sample sample;
        if (!runOnce(QStringLiteral("bare"), dataRoot, home, sample))
            return 1;
        bare.append(sample.firstPaintMs);
        bareExec.append(sample.execToPaintMs);
        if (!runOnce(QStringLiteral("window"), dataRoot, home, sample))
            return 1;
        window.append(sample.firstPaintMs);
        windowExec.append(sample.execToPaintMs);
        exitAfterClose.append(sample.exitAfterCloseMs);
    }

    const double bareMs = median(bare);
    const double windowMs = median(window);
    std::printf("%d engines, %d applications; medians of %d starts each\n", engines, applications, runs);
    std::printf("bare QMainWindow, start to first paint:       %8.1f ms\n", bareMs);
    std::printf("Sendora main window, start to first paint:    %8.1f ms  (%.1f x bare)\n", windowMs,
                windowMs / bareMs);
    std::printf("  of which beyond the bare window:            %8.1f ms\n", windowMs - bareMs);
    const int splashMs = SplashScreen::ShowingMs;
    std::printf("  splash %d ms + site list build %.1f ms:      %8.1f ms\n", splashMs, buildMs,
                splashMs + buildMs);
    std::printf("  left beyond splash and build:               %8.1f ms\n",
                windowMs - bareMs - splashMs - buildMs);
    std::printf("QApplication::exec to first paint, bare:      %8.1f ms\n", median(bareExec));
    std::printf("QApplication::exec to first paint, Sendora:   %8.1f ms\n", median(windowExec));
    std::printf("main window closed to process exit:           %8.1f ms\n", median(exitAfterClose));
    return 0;
}
