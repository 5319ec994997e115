#include "shell/Application.h"
#include "shell/ProgramStart.h"
#include "shell/SingleInstance.h"

#include "shell/MainWindow.h"

#include <QCommandLineParser>

#include <cstdio>

namespace {

struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption dataRoot{
        QStringLiteral("data-root"),
        QStringLiteral("Keep the data tree in DIR (default: SENDORA_DATA_ROOT, a portable "
                       "data tree beside the program, or ~/.local/share/Sendora)."),
        QStringLiteral("DIR")};

    CommandLine()
    {
        parser.setApplicationDescription(QStringLiteral("Submits your programs to software download sites."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(dataRoot);
    }
};

/// --help and --version only print: they must work without a display.
bool onlyPrints(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version")
            return true;
    }
    return false;
}

/// An empty --data-root is a slip, not a wish for the default root.
bool emptyDataRoot(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--data-root=" || arg == "-data-root=")
            return true;
        if ((arg == "--data-root" || arg == "-data-root") && i + 1 < argc && argv[i + 1][0] == '\0')
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (onlyPrints(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Sendora"));
        QCoreApplication::setApplicationVersion(QStringLiteral(SENDORA_VERSION));
        CommandLine commandLine;
        commandLine.parser.process(app); // prints and ends the program
        return 0;
    }

    if (emptyDataRoot(argc, argv)) {
        std::fputs("sendora: --data-root: the value (DIR) is empty\n", stderr);
        return 2;
    }

    ProgramStart::beforeApplication();
    Application app(argc, argv);
    CommandLine commandLine;
    commandLine.parser.process(app);

    // A second start only wakes the running copy.
    SingleInstance instance;
    if (!instance.claim())
        return 0;

    ProgramStart start;
    QObject::connect(&instance, &SingleInstance::wakeRequested, &app, [&start] {
        // During the start-up the window is not there to show yet.
        if (start.mainWindow() && start.mainWindow()->isVisible())
            SingleInstance::bringToFront(start.mainWindow());
    });
    if (!start.run(commandLine.parser.value(commandLine.dataRoot)))
        return 1;
    return app.exec();
}
