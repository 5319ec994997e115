#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "shell/MainFrm.h"
#include "shell/SplashFrm.h"

#include "engines/EngineBuilder.h"
#include "platform/FlagStore.h"
#include "store/DataRoot.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"

#include <QCommandLineParser>
#include <QEventLoop>

#include <cstdio>
#include <memory>

namespace {

struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption dataRoot{QStringLiteral("data-root"),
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

    bool startedUp = true;
    TApplication app(argc, argv);
    CommandLine commandLine;
    commandLine.parser.process(app);

    auto splash = std::make_unique<TSplashFrm>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    // Destroyed in reverse order: the window first, then the global context
    // with its engine builder, then the profiles it pointed to.
    auto workspace = std::make_unique<Workspace>();
    SettingsFlagStore flags;
    std::unique_ptr<TGWide> global;
    std::unique_ptr<TMainFrm> mainFrm;
    try {
        const QString dataRoot = DataRoot::locate(commandLine.parser.value(commandLine.dataRoot), QCoreApplication::applicationDirPath());
        global = std::make_unique<TGWide>(*workspace, flags, dataRoot);
        mainFrm = std::make_unique<TMainFrm>(*workspace, *global);
        if (global->StartUp()) {
            // The engine builder's refusals (a duplicate site name) reach the user in the error dialog.
            global->engineBuilder()->setErrorDialog(
                [](const QString &line1, const QString &line2) { Dialogs::ShowErrorDialog(line1, line2); });
        } else {
            startedUp = false;
        }
    } catch (...) {
        startedUp = false;
        std::fprintf(stderr, "sendora: %s\n", qPrintable(Dialogs::errorText(std::current_exception())));
    }

    // The splash stays until its timer has run out, with the window alive meanwhile.
    while (splash->showing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    if (!startedUp) {
        splash.reset();
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain, QStringLiteral("Unable to initialize Sendora!"));
        return 1;
    }
    mainFrm->show();
    splash.reset();
    return app.exec();
}
