/*
 * Builds the program step by step behind a splash: the data root is located, then the workspace,
 * the global context and the main window are created, and the context's start-up runs. An
 * exception or a false StartUp marks the start as failed. The splash stays up until its timer has
 * run out. Then either the generic failure message is shown and false is returned, or the window
 * is shown and true is returned.
 */
#include "ProgramStart.h"

#include "Dialogs.h"
#include "WindowQuestions.h"
#include "MainWindow.h"
#include "SplashScreen.h"

#include "engines/EngineLibrary.h"
#include "platform/SessionBus.h"
#include "store/DataRoot.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>

void ProgramStart::beforeApplication()
{
    SessionBus::settle(BusCheckMs);
}

ProgramStart::ProgramStart() = default;

ProgramStart::~ProgramStart() = default;

bool ProgramStart::run(const QString &dataRootOption)
{
    auto splash = std::make_unique<SplashScreen>();
    splash->show();
    splash->repaint();
    // Pending window-system events run here so the splash is on screen before the blocking
    // start-up steps below.
    QCoreApplication::processEvents();

    bool startedUp = true;
    try {
        const QString dataRoot = DataRoot::locate(dataRootOption, QCoreApplication::applicationDirPath());
        m_workspace = std::make_unique<Workspace>();
        m_global = std::make_unique<AppContext>(*m_workspace, m_flags, dataRoot);
        m_mainFrm = std::make_unique<MainWindow>(*m_workspace, *m_global);
        if (m_global->StartUp()) {
            // The engine library's refusals (a duplicate site name) reach the user in the error dialog.
            m_global->engineLibrary()->setQuestions(&WindowQuestions::instance());
        } else {
            startedUp = false;
        }
    } catch (...) {
        startedUp = false;
        // The user sees only the generic message further down, while the exception's own text goes
        // to standard error.
        std::fprintf(stderr, "sendora: %s\n", qPrintable(Dialogs::errorText(std::current_exception())));
    }

    // The splash stays until its timer has run out, with the window alive meanwhile.
    while (splash->showing())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    if (!startedUp) {
        // The splash is freed before the message box so that it does not stay up alongside it.
        splash.reset();
        Dialogs::ShowMessageBox(Dialogs::MessageKind::Plain, QStringLiteral("Unable to initialize Sendora!"));
        return false;
    }
    // The window is shown before the splash is freed, so some window of the program is always on
    // screen.
    m_mainFrm->show();
    splash.reset();
    return true;
}
