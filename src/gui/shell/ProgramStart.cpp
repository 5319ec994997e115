#include "ProgramStart.h"

#include "Dialogs.h"
#include "MainWindow.h"
#include "SplashScreen.h"
#include "WindowQuestions.h"

#include "engines/EngineLibrary.h"
#include "platform/CredentialStore.h"
#include "platform/SessionBus.h"
#include "reports/ReportWriter.h"
#include "services/SimtelPassword.h"
#include "shell/AppContext.h"
#include "store/DataRoot.h"
#include "store/DataTree.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"
#include "submission/SubmissionSession.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>

void ProgramStart::beforeApplication()
{
    SessionBus::settle(BusCheckMs);
}

WindowServices::WindowServices() = default;
WindowServices::WindowServices(WindowServices &&) noexcept = default;
WindowServices &WindowServices::operator=(WindowServices &&) noexcept = default;
WindowServices::~WindowServices() = default;

WindowServices ProgramStart::windowServices(Workspace &workspace, AppContext &global)
{
    WindowServices services;
    services.credentials = std::make_unique<KeychainCredentialStore>();
    services.settingsStore =
        std::make_unique<SettingsStore>(global.tree().settingsFile(), *services.credentials);
    services.reports = std::make_unique<ReportWriter>(global.tree(), workspace, global.session().runMonitor);
    services.simtel = std::make_unique<SimtelPassword>(global.tree(), global.session());
    return services;
}

ProgramStart::ProgramStart() = default;

ProgramStart::~ProgramStart() = default;

bool ProgramStart::run(const QString &dataRootOption)
{
    auto splash = std::make_unique<SplashScreen>();
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    bool startedUp = true;
    try {
        const QString dataRoot = DataRoot::locate(dataRootOption, QCoreApplication::applicationDirPath());
        m_workspace = std::make_unique<Workspace>();
        m_global = std::make_unique<AppContext>(*m_workspace, m_flags, dataRoot);
        m_mainFrm =
            std::make_unique<MainWindow>(*m_workspace, *m_global, windowServices(*m_workspace, *m_global));
        if (m_global->StartUp()) {
            // The engine library's refusals (a duplicate site name) reach the user in the error dialog.
            m_global->engineLibrary()->setQuestions(&WindowQuestions::instance());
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
        return false;
    }
    m_mainFrm->show();
    splash.reset();
    return true;
}
