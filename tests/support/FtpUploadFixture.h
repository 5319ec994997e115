#pragma once

#include "LoopbackServers.h"
#include "RecordingLog.h"
#include "TempDataRoot.h"
#include "ZipListing.h"
#include "engines/EngineLibrary.h"
#include "platform/FlagStore.h"
#include "shell/AppContext.h"
#include "store/DataTree.h"
#include "store/ProgramSettings.h"
#include "store/Workspace.h"
#include "submission/FtpUpload.h"
#include "submission/SubmissionSession.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

/// The upload attempt of the site "Simtel" for the application "My Tool" 1.0
/// against an FTP server on loopback: the engine logs on as the server's user
/// and sends the archive "dist/TOOL.EXE" (FILENAME "tool32.exe", 8CHAR
/// "TOOL32") to "incoming/" without a zip or a text file until a test changes
/// it. The run log is recorded; the transcript is the workspace's.
class FtpUploadFixture : public ::testing::Test
{
protected:
    // The attempt moves by the application's events.
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "ftp_upload_tests";
            static char *argv[] = {name, nullptr};
            s_app = std::make_unique<QCoreApplication>(argc, argv);
        }
    }
    static void TearDownTestSuite() { s_app.reset(); }

    explicit FtpUploadFixture(const FtpTestServer::Options &options = {}) : m_server(options)
    {
        m_global.StartUp();
        SiteEngine &e = engine();
        e.Name = QStringLiteral("Simtel");
        e.USE_FTP_UPLOAD = true;
        e.FTP_SERVER = m_server.address();
        e.LOGIN_NAME = options.user;
        e.LOGIN_PASSWORD = options.password;
        e.REMOTE_PATH = QStringLiteral("incoming/");
        e.setAddedText(SiteEngine::AddedText::AddToUpload);
        ApplicationProfile &a = m_workspace.application;
        a.name = QStringLiteral("My Tool");
        a.VERSION = QStringLiteral("1.0");
        a.FILENAME = QStringLiteral("tool32.exe");
        a.CHAR8 = QStringLiteral("TOOL32");
        setArchive(QStringLiteral("TOOL.EXE"), archiveBytes(3000));
        m_upload = std::make_unique<FtpUpload>(*m_global.engineLibrary(), a, m_global.tree().filesDirectory(),
                                               m_log);
    }

    void SetUp() override { ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString(); }

    /// Bytes that do not repeat within a few kilobytes, as an archive's do not.
    static QByteArray archiveBytes(qsizetype size, char seed = 1)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        quint32 x = 2463534242u + quint32(seed);
        for (qsizetype i = 0; i < size; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            bytes[i] = char(x >> 24);
        }
        return bytes;
    }

    /// Makes `name` in the fixture's "dist" directory the application's archive (PATH).
    void setArchive(const QString &name, const QByteArray &bytes)
    {
        m_root.writeBytes(QStringLiteral("dist/") + name, bytes);
        m_workspace.application.PATH = m_root.file(QStringLiteral("dist/") + name);
    }

    /// One attempt with a fresh client set up from m_settings, as the run makes it.
    bool attempt(bool passive = true)
    {
        FtpAttempt form(m_global.session().runMonitor);
        form.ApplySettings(m_settings);
        form.client().setPassive(passive);
        return upload(form);
    }
    /// Runs the attempt of `form` to its end; its outcome.
    bool upload(FtpAttempt &form)
    {
        QEventLoop loop;
        std::optional<bool> outcome;
        m_upload->UploadToSite(form, [&](bool ok) {
            outcome = ok;
            loop.quit();
        });
        if (!outcome)
            loop.exec();
        return outcome.value_or(false);
    }

    SiteEngine &engine() { return m_global.engineLibrary()->engine(); }
    const QStringList &transcript() const { return m_global.session().runMonitor.ftplist.lines(); }
    /// The transcript's own lines, without the client's trail.
    QStringList steps() const
    {
        QStringList result;
        for (const QString &line : transcript()) {
            if (!line.startsWith(QStringLiteral("CLIENT: ")) &&
                !line.startsWith(QStringLiteral("SERVER: ")) && !line.startsWith(QStringLiteral("INFO: ")))
                result.append(line);
        }
        return result;
    }
    /// The work directory's path with its closing separator, as the transcript shows it.
    QString files() const { return m_global.tree().filesDirectory(); }

    /// A member line as zipMembers gives it for a deflated member.
    static QString member(const char *name, const QByteArray &bytes)
    {
        return deflatedMember(QString::fromUtf8(name), bytes);
    }

    inline static std::unique_ptr<QCoreApplication> s_app;
    FtpTestServer m_server;
    TempDataRoot m_root;
    Workspace m_workspace;
    MemoryFlagStore m_flags;
    AppContext m_global{m_workspace, m_flags, m_root.path()};
    RecordingLog m_log;
    /// The settings of a fresh installation.
    ProgramSettings m_settings;
    std::unique_ptr<FtpUpload> m_upload;
};
