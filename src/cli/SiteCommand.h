#pragma once

#include "CoreSession.h"

#include "engines/SiteEntrySource.h"
#include "submission/SiteListEntry.h"
#include "platform/CredentialStore.h"
#include "reports/ReportWriter.h"
#include "store/SettingsStore.h"
#include "reports/RunReportLog.h"

#include <memory>

struct CommandContext;
class LineList;
class EngineLibrary;

/// What the single-site transport commands (post, upload, mail) share: the
/// --app and --site options, a session with the application loaded as the
/// window loads it, the site's engine selected and the settings read, and a
/// report of that one site as a run writes it (the site's page, the log page
/// and the main page).
class SiteCommand
{
public:
    // Inline, so they are set before the command tables that include them.
    static inline const QString App = QStringLiteral("--app");
    static inline const QString Site = QStringLiteral("--site");

    explicit SiteCommand(CommandContext &c);

    /// Checks the options, starts the session, loads the site's entry and the
    /// settings: ExitOk, or the exit code after the command's error.
    int open();

    EngineLibrary &engines() const;
    /// Prints every line of `lines` as it is added.
    void print(LineList &lines);

    /// Opens the site's report page of `kind` ("HTTP", "FTP", "EMAIL"); the
    /// engine sees the entry with `submit` as its submission type.
    RunReportLog &beginPage(const QString &kind, const QString &submit);
    /// Closes the page, counts the outcome, writes the main page and prints its
    /// path; the command's exit code.
    int finish(bool ok);

    CoreSession core;
    Workspace &workspace;
    KeychainCredentialStore credentials;
    SettingsStore settingsStore;
    /// The entry's row in the site list, and the entry as loaded.
    int row = -1;
    SiteListEntry entry;

private:
    CommandContext &m_c;
    QString m_kind;
    std::unique_ptr<ReportWriter> m_reports;
    std::unique_ptr<FixedSiteEntry> m_source;
    std::unique_ptr<RunReportLog> m_log;
};
