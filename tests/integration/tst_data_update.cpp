#include "CliRunner.h"
#include "LoopbackServers.h"
#include "TempDataRoot.h"
#include "TestZip.h"

#include "platform/FlagStore.h"
#include "platform/ZipReader.h"
#include "services/DataFileUpdate.h"
#include "store/GlobalWide.h"
#include "store/Workspace.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

using Members = QList<QPair<QString, QByteArray>>;

/// The maker's archive as it should be, with the names an archive can hold.
Members makersArchive()
{
    return {
        {q("Sites.dat"), "Tucows\r\nSimtel\r\nNew Site\r\n"},
        {q("Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"},
        {q("Tucows Cat1.cat"), "util\">Utilities\r\n"},
        {q("My.catalog.txt"), "a .cat in the middle of the name\r\n"},
        {q("old snsites.zip.bak"), "never copied"},
        {q("engines/deep/New Site.ini"), "[SETTINGS]\r\nUSE_EMAIL=1\r\n"},
        {q("../Escaped.ini"), "reduced to its last part"},
        {q("engines/"), ""},
        {q("sub/.hidden"), "skipped"},
        {q(".."), "skipped"},
        {q("bad\x01name.ini"), "skipped"},
    };
}

/// A data tree with engine data of its own, and the update pointed at the
/// recording server.
class DataUpdateTest : public ::testing::Test
{
protected:
    DataUpdateTest() : m_global(m_workspace, m_flags, m_root.path())
    {
        m_global.CreateDataDirectories();
        m_root.writeBytes(q("sites/Sites.dat"), "Tucows\r\n");
        m_root.writeBytes(q("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=0\r\n");
        m_root.writeBytes(q("cat/Tucows Cat1.cat"), "old\r\n");
        m_root.writeBytes(q("sites/updates/left over.ini"), "from an interrupted update");
    }

    void SetUp() override { ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString(); }

    /// The engine data as it stands: every file below sites and cat with its bytes.
    QMap<QString, QByteArray> engineData() const
    {
        QMap<QString, QByteArray> files;
        for (const char *folder : {"sites", "cat", "sites/updates"}) {
            for (const QString &name : QDir(m_root.file(q(folder))).entryList(QDir::Files | QDir::Hidden))
                files.insert(q(folder) + q("/") + name, m_root.readBytes(q(folder) + q("/") + name));
        }
        return files;
    }
    QStringList updateDirectory() const
    {
        return QDir(m_root.file(q("sites/updates")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    TempDataRoot m_root;
    MemoryFlagStore m_flags;
    Workspace m_workspace;
    TGWide m_global;
    RecordingHttpServer m_server;
};

TEST_F(DataUpdateTest, InstallsTheArchiveByItsRules)
{
    m_server.serveFile(q("snsites.zip"), makeTestZip(makersArchive()));
    DataFileUpdate update(m_global);
    update.setAddress(m_server.url(q("/files/snsites.zip")));
    QStringList statuses;
    QObject::connect(&update, &DataFileUpdate::statusChanged, [&](const QString &s) { statuses.append(s); });
    int lastPercent = -1;
    QObject::connect(&update, &DataFileUpdate::percentChanged, [&](int p) { lastPercent = p; });

    ASSERT_EQ(update.Run(), DataFileUpdate::Outcome::Installed) << update.errorMessage().toStdString();
    EXPECT_TRUE(update.updateDone());
    EXPECT_EQ(lastPercent, 100);

    // The site list replaced in place (one file, whatever its letter case).
    EXPECT_EQ(m_root.readBytes(q("sites/Sites.dat")), QByteArray("Tucows\r\nSimtel\r\nNew Site\r\n"));
    EXPECT_FALSE(QFileInfo::exists(m_root.file(q("sites/sites.dat"))));
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"));
    EXPECT_EQ(m_root.readBytes(q("sites/New Site.ini")), QByteArray("[SETTINGS]\r\nUSE_EMAIL=1\r\n"));
    EXPECT_EQ(m_root.readBytes(q("sites/Escaped.ini")), QByteArray("reduced to its last part"));
    EXPECT_EQ(m_root.readBytes(q("cat/Tucows Cat1.cat")), QByteArray("util\">Utilities\r\n"));
    EXPECT_EQ(m_root.readBytes(q("cat/My.catalog.txt")), QByteArray("a .cat in the middle of the name\r\n"));
    for (const char *never : {"sites/My.catalog.txt", "sites/Tucows Cat1.cat", "sites/old snsites.zip.bak",
                              "cat/old snsites.zip.bak", "Escaped.ini", "sites/.hidden",
                              "sites/bad\x01name.ini", "sites/left over.ini"})
        EXPECT_FALSE(QFileInfo::exists(m_root.file(q(never)))) << never;
    EXPECT_FALSE(QFileInfo::exists(QDir(m_root.path()).filePath(q("../Escaped.ini"))));
    EXPECT_TRUE(updateDirectory().isEmpty()) << updateDirectory().join(q(", ")).toStdString();

    // The steps in order, the skipped names told.
    const QStringList expected = {q("Connecting to Delmora HQ Server"),
                                  q("Unzipping Data Files..."),
                                  q("Copy Data Files..."),
                                  q("Copying Sites.Dat..."),
                                  q("Copying Tucows.ini"),
                                  q("Copying Tucows Cat1.cat"),
                                  q("Cleaning UpDate Directory..."),
                                  q("Data Update Complete")};
    qsizetype at = 0;
    for (const QString &step : expected) {
        at = statuses.indexOf(step, at);
        EXPECT_GE(at, 0) << step.toStdString();
    }
    EXPECT_EQ(statuses.filter(q("Skipping ")).size(), 4) << statuses.join(q("\n")).toStdString();
    ASSERT_FALSE(statuses.filter(q("Received ")).isEmpty());
    EXPECT_TRUE(statuses.filter(q("Received ")).last().endsWith(q("K of 1K")))
        << statuses.filter(q("Received ")).join(q("|")).toStdString();

    const QByteArray request = m_server.request();
    EXPECT_TRUE(request.startsWith("GET /files/snsites.zip HTTP/1.1\r\n")) << request.constData();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Linkvane\r\n")) << request.constData();
}

TEST_F(DataUpdateTest, AFailedDownloadOrArchiveChangesNothing)
{
    QByteArray zip = makeTestZip(makersArchive());
    QByteArray damaged = zip;
    // The first member's data begins after its 30-byte header and its name.
    damaged[30 + 9 + 3] = char(damaged.at(30 + 9 + 3) ^ 0x55);
    m_server.serveFile(q("snsites.zip"), zip);
    m_server.serveFile(q("half.zip"), zip.left(zip.size() / 2));
    m_server.serveFile(q("damaged.zip"), damaged);
    m_server.serveFile(q("page.zip"), "<html><body>Not here</body></html>");

    struct Case
    {
        const char *name;
        QString url;
        const char *message;
    };
    const Case cases[] = {
        {"404", m_server.url(q("/files/missing.zip")), "404 Not Found"},
        {"cut-off download", m_server.url(q("/files-cut/snsites.zip")), "could not be downloaded"},
        {"no zip at all", m_server.url(q("/files/page.zip")), "not a readable zip archive"},
        {"truncated zip", m_server.url(q("/files/half.zip")), "not a readable zip archive"},
        {"damaged member", m_server.url(q("/files/damaged.zip")), "damaged"},
        {"no connection", q("http://127.0.0.1:%1/snsites.zip").arg(unusedLoopbackPort()),
         "could not be downloaded"},
    };
    const QMap<QString, QByteArray> before = engineData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFileUpdate update(m_global);
        update.setAddress(c.url);
        EXPECT_EQ(update.Run(), DataFileUpdate::Outcome::Failed);
        EXPECT_FALSE(update.updateDone());
        EXPECT_TRUE(update.errorMessage().contains(q(c.message))) << update.errorMessage().toStdString();
        QMap<QString, QByteArray> after = engineData();
        QMap<QString, QByteArray> expected = before;
        expected.remove(q("sites/updates/left over.ini"));
        EXPECT_EQ(after, expected);
    }
}

TEST_F(DataUpdateTest, CancelEndsAStalledDownload)
{
    DataFileUpdate update(m_global);
    update.setAddress(m_server.url(q("/stall")));
    update.httpClient().setTimeOut(30);
    // As a click on Cancel does while the client waits for the answer.
    QObject::connect(&update.httpClient(), &HttpClient::sending, &update, [&] { update.cancel(); });
    EXPECT_EQ(update.Run(), DataFileUpdate::Outcome::Cancelled);
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=0\r\n"));
}

TEST_F(DataUpdateTest, ProxyPortMustBeAPortNumber)
{
    DataFileUpdate update(m_global);
    struct Case
    {
        const char *proxy;
        const char *port;
        const char *used;
        bool told;
    };
    for (const Case &c : {Case{"proxy.example", "8080", "proxy.example:8080", false},
                          Case{"proxy.example", "80x", "", true}, Case{"proxy.example", "70000", "", true},
                          Case{"abc", "8080", "", false}, Case{"", "80", "", false}}) {
        SCOPED_TRACE(std::string(c.proxy) + " " + c.port);
        EXPECT_EQ(!update.setProxy(q(c.proxy), q(c.port)).isEmpty(), c.told);
        EXPECT_EQ(update.httpClient().proxy(), q(c.used));
    }
}

TEST(ZipReaderNames, OnlyPlainNamesAreWritten)
{
    struct Case
    {
        const char *member;
        const char *target; // empty: skipped
    };
    for (const Case &c :
         {Case{"Tucows.ini", "Tucows.ini"}, Case{"a/b/c.cat", "c.cat"}, Case{"a\\b\\win.ini", "win.ini"},
          Case{"../../etc/x", "x"}, Case{"dir/", ""}, Case{"..", ""}, Case{"a/.", ""}, Case{".profile", ""},
          Case{"x/.bashrc", ""}, Case{"tab\tname", ""}, Case{"", ""}, Case{"line\nbreak", ""},
          // The site list's field separator: the site could never be listed.
          Case{"Plus\u00B1Minus.ini", ""}, Case{"e/Plus\u00B1Minus HTTP_NEW.scp", ""}}) {
        SCOPED_TRACE(c.member);
        QString reason;
        EXPECT_EQ(ZipReader::targetName(q(c.member), &reason), q(c.target));
        EXPECT_EQ(reason.isEmpty(), *c.target != 0);
    }
}

/// sendora-cli update-data over the same kind of tree.
class UpdateDataCliTest : public DataUpdateTest
{
protected:
    CliResult updateData(const QString &url, const QStringList &more = {q("--yes")})
    {
        m_root.writeBytes(q("settings.dat"), "[SETTINGS]\r\nUPDATEURL=" + url.toUtf8() + "\r\n");
        return runCli(m_home.path(), QStringList{q("--data-root"), m_root.path(), q("update-data")} + more);
    }
    QTemporaryDir m_home;
};

TEST_F(UpdateDataCliTest, InstallsOrFailsWithNothingCopied)
{
    m_server.serveFile(q("snsites.zip"), makeTestZip(makersArchive()));
    const CliResult missing = updateData(m_server.url(q("/files/missing.zip")));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(
        missing.err.startsWith(q("sendora-cli update-data: The update server answered 404 Not Found")))
        << missing.err.toStdString();
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=0\r\n"));

    const CliResult installed = updateData(m_server.url(q("/files/snsites.zip")));
    EXPECT_EQ(installed.exitCode, 0) << installed.err.toStdString();
    EXPECT_TRUE(installed.out.contains(q("\nCopying Tucows.ini\n"))) << installed.out.toStdString();
    EXPECT_TRUE(installed.out.contains(q("Received "))) << installed.out.toStdString();
    EXPECT_TRUE(installed.out.endsWith(q("Data Update Complete\n"))) << installed.out.toStdString();
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"));
}

TEST_F(UpdateDataCliTest, WithoutYesNorTerminalChangesNothing)
{
    m_server.serveFile(q("snsites.zip"), makeTestZip(makersArchive()));
    // Standard input is not a terminal: nothing is asked and nothing happens.
    const CliResult refused = updateData(m_server.url(q("/files/snsites.zip")), {});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(q("not confirmed"))) << refused.err.toStdString();
    EXPECT_EQ(m_server.requestCount(), 0);
}

} // namespace
