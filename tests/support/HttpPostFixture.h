#pragma once

#include "RecordingLog.h"
#include "SignalWait.h"
#include "TempDataRoot.h"
#include "engines/EngineLibrary.h"
#include "platform/CredentialStore.h"
#include "platform/FlagStore.h"
#include "shell/AppContext.h"
#include "store/ProgramSettings.h"
#include "store/Workspace.h"
#include "submission/FormPoster.h"

#include "CoreApplication.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

/// The form post of the site "Tucows" for the application "My Tool" 1.0 (a
/// POST of "name=%APPNAME%&ver=%APPVERSION%" unless a test changes the
/// engine), with the run log and the site's page recorded and the settings
/// of a fresh installation.
class HttpPostFixture : public ::testing::Test
{
protected:
    // The post runs on the event loop.
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }

    HttpPostFixture()
    {
        m_global.StartUp();
        SiteEngine &e = engine();
        e.Name = QStringLiteral("Tucows");
        e.USE_HTTP_POST = true;
        e.HTTP_POST_TYPE = SiteEngine::Post;
        e.HTTP_NEW = QStringLiteral("name=%APPNAME%&ver=%APPVERSION%");
        m_workspace.application.name = QStringLiteral("My Tool");
        m_workspace.application.VERSION = QStringLiteral("1.0");
        m_settings.PORT = QString::fromLatin1(ProgramSettings::DefaultPort);
        m_settings.HTTPTimeOut = ProgramSettings::DefaultHTTPTimeOut;
        m_form = std::make_unique<FormPoster>(*m_global.engineLibrary(), m_log);
    }

    static QString q(const char *text) { return QString::fromUtf8(text); }
    static QStringList lines(std::initializer_list<const char *> texts)
    {
        QStringList result;
        for (const char *text : texts)
            result.append(q(text));
        return result;
    }

    SiteEngine &engine() { return m_global.engineLibrary()->engine(); }
    FormPoster &form() { return *m_form; }
    HttpClient &client() { return m_form->client(); }

    /// Configures the client from the settings and posts the new submission
    /// (or the update) to `url`.
    bool post(const QString &url, bool isNew = true)
    {
        (isNew ? engine().HTTP_NEW_SCRIPT_URL : engine().HTTP_UPDATE_SCRIPT_URL) = url;
        SettingsStore store(m_root.file(QStringLiteral("settings.dat")), m_credentials);
        m_form->ConfigureHttpClient(m_settings, store);
        const std::optional<bool> posted =
            waitForSignal(*m_form, &FormPoster::finished, [&] { m_form->PostHttp(isNew); });
        if (!posted)
            ADD_FAILURE() << "the post did not end";
        return posted.value_or(false);
    }

    TempDataRoot m_root;
    Workspace m_workspace;
    MemoryFlagStore m_flags;
    AppContext m_global{m_workspace, m_flags, m_root.path()};
    RecordingLog m_log;
    MemoryCredentialStore m_credentials;
    ProgramSettings m_settings;
    std::unique_ptr<FormPoster> m_form;
};
