#pragma once

#include "WindowServices.h"
#include "platform/FlagStore.h"

#include <QString>

#include <memory>

class AppContext;
class MainWindow;
class Workspace;

/// The start of the program as `sendora` runs it, between its QApplication
/// and its event loop: the splash, the data root, the global context with its
/// start-up steps, and the main window, shown once the splash has had its
/// time. Holds what the window stands on and frees it in reverse order.
class ProgramStart
{
public:
    /// How long the start waits for a session bus that is set but silent.
    static constexpr int BusCheckMs = 2000;

    /// Before the QApplication, while the process has one thread: settles
    /// which session bus the libraries use, so that none of them starts one
    /// or waits on one that does not answer (SessionBus::settle).
    static void beforeApplication();

    /// The services of the main window as the desktop program uses them:
    /// secrets in the desktop's key ring.
    static WindowServices windowServices(Workspace &workspace, AppContext &global);

    ProgramStart();
    ~ProgramStart();

    /// Runs the start with the --data-root value (may be empty). False when
    /// it failed; the user has been told "Unable to initialize Sendora!".
    bool run(const QString &dataRootOption);
    /// The main window, shown after a start that succeeded.
    MainWindow *mainWindow() const { return m_mainFrm.get(); }

private:
    std::unique_ptr<Workspace> m_workspace;
    SettingsFlagStore m_flags;
    std::unique_ptr<AppContext> m_global;
    std::unique_ptr<MainWindow> m_mainFrm;
};
