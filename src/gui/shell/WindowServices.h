#pragma once

#include <memory>

class CredentialStore;
class ReportWriter;
class SettingsStore;
class SimtelPassword;

/// What the main window stands on besides the data tree, built at start-up
/// (ProgramStart::windowServices) and kept by the window: where secrets are
/// kept, the settings store over it, the report writer of submission runs
/// and the Simtel upload password.
struct WindowServices
{
    WindowServices();
    WindowServices(WindowServices &&) noexcept;
    WindowServices &operator=(WindowServices &&) noexcept;
    ~WindowServices();

    std::unique_ptr<CredentialStore> credentials;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<ReportWriter> reports;
    std::unique_ptr<SimtelPassword> simtel;
};
