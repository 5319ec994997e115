/*
 * Tests a data-file update from start to finish. A loopback HTTP server serves a signed zip.
 * DataFileUpdate downloads it into a temporary data root, checks it against an Ed25519 update key,
 * unpacks it and moves its files into the sites and cat folders. The fixture builds an AppContext
 * over a TempDataRoot that already holds engine files and a stale file in sites/updates, and each
 * test runs an update through run(), which waits for the finished signal. Failure tests compare
 * the engine files before and after each run, and the rename hook fails a chosen move so the
 * rollback can be checked. The last tests drive the command-line update-data over the same tree
 * through settings.dat.
 */
#include "CliRunner.h"
#include "LoopbackServers.h"
#include "TempDataRoot.h"
#include "TestUpdateKey.h"
#include "TestZip.h"

#include "CoreApplication.h"
#include "SignalWait.h"
#include "platform/CredentialStore.h"
#include "platform/FlagStore.h"
#include "platform/ZipReader.h"
#include "services/DataFileUpdate.h"
#include "shell/AppContext.h"
#include "store/DataTree.h"
#include "store/SettingsStore.h"
#include "store/Workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Every literal passes through here as UTF-8, so names with a control character or a non-ASCII
// sign reach the code under test unchanged.
QString q(const char *text)
{
    return QString::fromUtf8(text);
}

using Members = QList<QPair<QString, QByteArray>>;

/// The maker's archive as it should be, with the names an archive can hold.
Members makersArchive()
{
    // The list mixes members that install, a member whose path is cut to its last part, and four
    // members that are skipped for their names: a directory entry, a hidden file, "..", and a name
    // with a control character. The .bak member is not among the skipped, yet the tests expect it
    // in neither sites nor cat.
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
    // The signals of every test need one application object and its event loop, so it is made once
    // for the whole suite.
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }

    /// Runs the update to its end.
    static DataFileUpdate::Outcome run(DataFileUpdate &update)
    {
        // waitForSignal connects to finished and then calls Run(), so a result emitted during
        // Run() is not missed. It returns nothing if the signal never comes.
        const std::optional<DataFileUpdate::Outcome> outcome =
            waitForSignal(update, &DataFileUpdate::finished, [&] { update.Run(); });
        if (!outcome)
            ADD_FAILURE() << "the update did not end";
        // On a timeout, -1 cast to Outcome still gives the caller a value to compare; the failure
        // has already been recorded.
        return outcome.value_or(DataFileUpdate::Outcome(-1));
    }

    // m_root, m_flags and m_workspace are declared before m_global, so they are built first and
    // m_global gets a real root path.
    DataUpdateTest() : m_global(m_workspace, m_flags, m_root.path())
    {
        m_global.CreateDataDirectories();
        m_root.writeBytes(q("sites/Sites.dat"), "Tucows\r\n");
        m_root.writeBytes(q("sites/Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=0\r\n");
        m_root.writeBytes(q("cat/Tucows Cat1.cat"), "old\r\n");
        // This file stands for an earlier, interrupted update. The tests expect it never to be
        // copied into sites, and expect sites/updates to be empty after every run, failed or not.
        m_root.writeBytes(q("sites/updates/left over.ini"), "from an interrupted update");
    }

    void SetUp() override
    {
        // A constructor cannot use ASSERT, so the checks that the server and the key are ready sit
        // here. A failure stops the test before its body runs.
        ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString();
        ASSERT_TRUE(m_key.made());
    }

    /// Serves `bytes` as "/files/NAME" and its signature by `key` beside it.
    void serveSigned(const QString &name, const QByteArray &bytes, const TestUpdateKey *key = nullptr)
    {
        m_server.serveFile(name, bytes);
        // An Ed25519 signature is 64 bytes. The ASSERT only returns from this helper, so the
        // calling test goes on after a bad signature.
        const QByteArray signature = (key ? *key : m_key).sign(bytes);
        ASSERT_EQ(signature.size(), 64);
        m_server.serveFile(name + q(".sig"), signature);
    }
    /// An update of the tree from `path` of the server, checked against the test key.
    std::unique_ptr<DataFileUpdate> updateFrom(const QString &path)
    {
        // Each update works on the fixture's tree and trusts only the test key, so the keys built
        // into the program never sign off these archives.
        auto update = std::make_unique<DataFileUpdate>(m_global.tree());
        update->setAddress(m_server.url(path));
        update->setUpdateKeys(m_key.publicKey());
        return update;
    }

    /// Every folder and file below sites and cat (but the update directory),
    /// names and bytes, as one digest.
    QByteArray engineTree() const
    {
        // Paths are taken relative to the root, and folders get a trailing slash, so an empty
        // folder and an empty file differ. sites/updates itself is kept as "sites/updates/", but
        // everything inside it is skipped, because the update may fill and clear it.
        QStringList entries;
        for (const char *folder : {"sites", "cat"}) {
            QDirIterator it(m_root.file(q(folder)),
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString name = QDir(m_root.path()).relativeFilePath(path);
                if (name.startsWith(q("sites/updates/")))
                    continue;
                entries.append(name + (it.fileInfo().isDir() ? q("/") : q("")));
            }
        }
        // Sorting makes the digest independent of the order the directory iterator returns.
        entries.sort();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &name : entries) {
            // The NUL after each name and each body keeps the boundaries fixed: "ab" followed by
            // "c" and "a" followed by "bc" give different digests.
            hash.addData(name.toUtf8() + '\0');
            if (!name.endsWith(QLatin1Char('/')))
                hash.addData(m_root.readBytes(name) + '\0');
        }
        return hash.result().toHex();
    }

    /// The engine data as it stands: every file below sites and cat with its bytes.
    QMap<QString, QByteArray> engineData() const
    {
        // Unlike engineTree, this does not go into subfolders, and it includes the files of
        // sites/updates. That lets a test see that the left-over file was removed.
        QMap<QString, QByteArray> files;
        for (const char *folder : {"sites", "cat", "sites/updates"}) {
            for (const QString &name : QDir(m_root.file(q(folder))).entryList(QDir::Files | QDir::Hidden))
                files.insert(q(folder) + q("/") + name, m_root.readBytes(q(folder) + q("/") + name));
        }
        return files;
    }
    QStringList updateDirectory() const
    {
        // Anything left here after a run, hidden entries included, fails the tests that expect it
        // empty.
        return QDir(m_root.file(q("sites/updates")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Declaration order is construction order; AppContext depends on the three members above it.
    TempDataRoot m_root;
    MemoryFlagStore m_flags;
    Workspace m_workspace;
    AppContext m_global;
    RecordingHttpServer m_server;
    TestUpdateKey m_key;
};

TEST_F(DataUpdateTest, InstallsTheArchiveByItsRules)
{
    // The signature is served as snsites.zip.sig beside the archive; the update fetches both.
    serveSigned(q("snsites.zip"), makeTestZip(makersArchive()));
    const auto updateObject = updateFrom(q("/files/snsites.zip"));
    DataFileUpdate &update = *updateObject;
    QStringList statuses;
    QObject::connect(&update, &DataFileUpdate::statusChanged, [&](const QString &s) { statuses.append(s); });
    int lastPercent = -1;
    QObject::connect(&update, &DataFileUpdate::percentChanged, [&](int p) { lastPercent = p; });

    // The error text is printed only if the outcome is wrong, which makes a failure readable.
    ASSERT_EQ(run(update), DataFileUpdate::Outcome::Installed) << update.errorMessage().toStdString();
    EXPECT_TRUE(update.updateDone());
    EXPECT_EQ(lastPercent, 100);

    // The site list replaced in place (one file, whatever its letter case).
    EXPECT_EQ(m_root.readBytes(q("sites/Sites.dat")), QByteArray("Tucows\r\nSimtel\r\nNew Site\r\n"));
    // The archive's site list must replace the existing file, not be written beside it under
    // another letter case.
    EXPECT_FALSE(QFileInfo::exists(m_root.file(q("sites/sites.dat"))));
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"));
    EXPECT_EQ(m_root.readBytes(q("sites/New Site.ini")), QByteArray("[SETTINGS]\r\nUSE_EMAIL=1\r\n"));
    // "../Escaped.ini" is cut to its last part and lands in sites, not above the data root
    // (checked below).
    EXPECT_EQ(m_root.readBytes(q("sites/Escaped.ini")), QByteArray("reduced to its last part"));
    EXPECT_EQ(m_root.readBytes(q("cat/Tucows Cat1.cat")), QByteArray("util\">Utilities\r\n"));
    // The name contains ".cat" in its middle, yet the file is expected in cat and not in sites.
    EXPECT_EQ(m_root.readBytes(q("cat/My.catalog.txt")), QByteArray("a .cat in the middle of the name\r\n"));
    for (const char *never : {"sites/My.catalog.txt", "sites/Tucows Cat1.cat", "sites/old snsites.zip.bak",
                              "cat/old snsites.zip.bak", "Escaped.ini", "sites/.hidden",
                              "sites/bad\x01name.ini", "sites/left over.ini"})
        EXPECT_FALSE(QFileInfo::exists(m_root.file(q(never)))) << never;
    // Nothing may be written to the parent of the data root.
    EXPECT_FALSE(QFileInfo::exists(QDir(m_root.path()).filePath(q("../Escaped.ini"))));
    EXPECT_TRUE(updateDirectory().isEmpty()) << updateDirectory().join(q(", ")).toStdString();

    // The steps in order, the skipped names told.
    const QStringList expected = {q("Connecting to Delmora HQ Server"),
                                  q("Checking Signature..."),
                                  q("Unzipping Data Files..."),
                                  q("Copy Data Files..."),
                                  q("Copying Sites.Dat..."),
                                  q("Copying Tucows.ini"),
                                  q("Copying Tucows Cat1.cat"),
                                  q("Cleaning Update Directory..."),
                                  q("Data Update Complete")};
    // Each search starts from the last match, so the steps must appear in this order. Other
    // statuses, such as Received and Skipping, may come between them.
    qsizetype at = 0;
    for (const QString &step : expected) {
        at = statuses.indexOf(step, at);
        EXPECT_GE(at, 0) << step.toStdString();
    }
    // Exactly the four skipped members of makersArchive are reported: "engines/", "sub/.hidden",
    // ".." and the name with a control character.
    EXPECT_EQ(statuses.filter(q("Skipping ")).size(), 4) << statuses.join(q("\n")).toStdString();
    ASSERT_FALSE(statuses.filter(q("Received ")).isEmpty());
    EXPECT_TRUE(statuses.filter(q("Received ")).last().endsWith(q("K of 1K")))
        << statuses.filter(q("Received ")).join(q("|")).toStdString();

    const QByteArray request = m_server.request();
    // The archive is requested first, with the program's User-Agent header; its signature is
    // requested second.
    EXPECT_TRUE(request.startsWith("GET /files/snsites.zip HTTP/1.1\r\n")) << request.constData();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Linkvane\r\n")) << request.constData();
    EXPECT_TRUE(m_server.request(2).startsWith("GET /files/snsites.zip.sig HTTP/1.1\r\n"));
}

TEST_F(DataUpdateTest, AFailedDownloadOrArchiveChangesNothing)
{
    QByteArray zip = makeTestZip(makersArchive());
    QByteArray damaged = zip;
    // The first member's data begins after its 30-byte header and its name.
    damaged[30 + 9 + 3] = char(damaged.at(30 + 9 + 3) ^ 0x55);
    serveSigned(q("snsites.zip"), zip);
    // The first half of a valid zip, signed correctly, so the signature passes and only the
    // unpacking can fail.
    serveSigned(q("half.zip"), zip.left(zip.size() / 2));
    serveSigned(q("damaged.zip"), damaged);
    serveSigned(q("page.zip"), "<html><body>Not here</body></html>");

    struct Case
    {
        const char *name;
        QString url;
        const char *message;
    };
    // The archive, the download and the connection each fail in turn, and every case must end in
    // Failed with its own error text.
    const Case cases[] = {
        {"404", m_server.url(q("/files/missing.zip")), "404 Not Found"},
        {"cut-off download", m_server.url(q("/files-cut/snsites.zip")), "could not be downloaded"},
        {"no zip at all", m_server.url(q("/files/page.zip")), "not a readable zip archive"},
        {"truncated zip", m_server.url(q("/files/half.zip")), "not a readable zip archive"},
        {"damaged member", m_server.url(q("/files/damaged.zip")), "damaged"},
        {"no connection", q("http://127.0.0.1:%1/snsites.zip").arg(unusedLoopbackPort()),
         "could not be downloaded"},
    };
    // Taken once, before every case. After any failure the tree must equal it, except that the
    // left-over file in sites/updates is gone: the update clears its directory even when it fails.
    const QMap<QString, QByteArray> before = engineData();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFileUpdate update(m_global.tree());
        update.setAddress(c.url);
        update.setUpdateKeys(m_key.publicKey());
        EXPECT_EQ(run(update), DataFileUpdate::Outcome::Failed);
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
    DataFileUpdate update(m_global.tree());
    update.setAddress(m_server.url(q("/stall")));
    // A timeout keeps the test bounded if the cancel is never honoured.
    update.httpClient().setTimeOut(30);
    // As a click on Cancel does while the client waits for the answer.
    QObject::connect(&update.httpClient(), &HttpClient::sending, &update, [&] { update.cancel(); });
    EXPECT_EQ(run(update), DataFileUpdate::Outcome::Cancelled);
    // The existing engine file is untouched after the cancel.
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=0\r\n"));
}

TEST_F(DataUpdateTest, OnlyAnArchiveSignedWithAnUpdateKeyIsUnpacked)
{
    const QByteArray zip = makeTestZip(makersArchive());
    // A second valid key pair. Its signatures are well formed but must not pass against the test
    // key.
    const TestUpdateKey other;
    ASSERT_TRUE(other.made());
    m_server.serveFile(q("unsigned.zip"), zip);
    serveSigned(q("other.zip"), zip, &other);
    serveSigned(q("signed.zip"), zip);
    // A signature made for another archive, and one cut short.
    m_server.serveFile(q("swapped.zip"),
                       makeTestZip({{q("Tucows.ini"), "[SETTINGS]\r\nFTP_SERVER=evil.test\r\n"}}));
    // A valid test-key signature, but over other bytes than the archive served here.
    m_server.serveFile(q("swapped.zip.sig"), m_key.sign(zip));
    m_server.serveFile(q("short.zip"), zip);
    // 63 bytes, one short of an Ed25519 signature.
    m_server.serveFile(q("short.zip.sig"), m_key.sign(zip).left(63));

    struct Case
    {
        const char *name;
        const char *path;
        std::optional<QString> keys; // none: the keys the program was built with
        const char *message;         // null: installed
        bool downloads = true;
    };
    // A key list with only blanks, or with a token that is no key, fails before anything is
    // downloaded. With several keys, one that matches is enough, and keys may be separated by a
    // newline and spaces.
    const Case cases[] = {
        {"unsigned", "/files/unsigned.zip", m_key.publicKey(), "The archive is not signed"},
        {"signed with another key", "/files/other.zip", m_key.publicKey(), "not one of the update keys"},
        {"the signature of another archive", "/files/swapped.zip", m_key.publicKey(),
         "not one of the update keys"},
        {"a signature cut short", "/files/short.zip", m_key.publicKey(), "not one of the update keys"},
        {"the built-in key", "/files/signed.zip", std::nullopt, "not one of the update keys"},
        {"no key at all", "/files/signed.zip", q(" "), "cannot be checked: no update key is set", false},
        {"a key that is no key", "/files/signed.zip", m_key.publicKey() + q(" AAAA"),
         "cannot be checked: \"AAAA\" is not an Ed25519 public key", false},
        {"the right key among others", "/files/signed.zip", other.publicKey() + q("\n ") + m_key.publicKey(),
         nullptr},
    };
    const QByteArray before = engineTree();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DataFileUpdate update(m_global.tree());
        update.setAddress(m_server.url(q(c.path)));
        if (c.keys)
            update.setUpdateKeys(*c.keys);
        // Taken before the run, so each case can tell whether it made any request.
        const int requests = m_server.requestCount();
        if (!c.message) {
            EXPECT_EQ(run(update), DataFileUpdate::Outcome::Installed) << update.errorMessage().toStdString();
            EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")),
                      QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"));
            // The installing case is last, so the cases before it all compare against the original
            // tree.
            continue;
        }
        EXPECT_EQ(run(update), DataFileUpdate::Outcome::Failed);
        EXPECT_TRUE(update.errorMessage().contains(q(c.message))) << update.errorMessage().toStdString();
        // Every refusal must say that nothing was changed, and engineTree proves it.
        EXPECT_TRUE(update.errorMessage().endsWith(q("nothing was changed.")))
            << update.errorMessage().toStdString();
        EXPECT_EQ(engineTree(), before);
        EXPECT_TRUE(updateDirectory().isEmpty()) << updateDirectory().join(q(", ")).toStdString();
        // Without a key nothing is fetched at all.
        EXPECT_EQ(m_server.requestCount() > requests, c.downloads);
    }
}

TEST_F(DataUpdateTest, ArchivesBeyondTheLimitsAreRefusedAsTheyInflate)
{
    const ZipReader::Limits limits;
    // The default limits are 16 MiB per member and 64 MiB in all. The expected messages below
    // depend on these numbers.
    ASSERT_EQ(limits.memberBytes, 16 * 1024 * 1024);
    ASSERT_EQ(limits.totalBytes, 64 * 1024 * 1024);
    // One byte over the member limit.
    const QByteArray tooBig(limits.memberBytes + 1, '\0');
    // Each is 1 KiB under the member limit, but five of them unpack to 80 MiB less 5 KiB, past the
    // 64 MiB total.
    const QByteArray large(limits.memberBytes - 1024, '\0');
    Members fiveLarge;
    for (int i = 0; i < 5; ++i)
        fiveLarge.append({q("large%1.ini").arg(i), large});
    Members many;
    // The loop runs from 0 to limits.members inclusive, so there is one entry more than the limit:
    // 10001, as the expected message says.
    for (int i = 0; i <= limits.members; ++i)
        many.append({q("e%1.ini").arg(i), QByteArray()});

    struct Case
    {
        const char *name;
        QByteArray zip;
        const char *message;
    };
    const Case cases[] = {
        {"a member beyond the limit", makeTestZip({{q("Sites.dat"), "Bomb\r\n"}, {q("Bomb.ini"), tooBig}}),
         "Bomb.ini unpacks to more than 16 MiB"},
        // Its headers claim 100 bytes: only the bytes read count.
        {"a member whose header lies", withClaimedSizes(makeTestZip({{q("Liar.ini"), tooBig}}), 100),
         "Liar.ini unpacks to more than 16 MiB"},
        {"members beyond the total", makeTestZip(fiveLarge),
         "its members unpack to more than 64 MiB together"},
        {"members that lie beyond the total", withClaimedSizes(makeTestZip(fiveLarge), 10),
         "its members unpack to more than 64 MiB together"},
        {"too many members", makeTestZip(many), "it holds 10001 members, more than 10000"},
    };
    const QByteArray before = engineTree();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.zip.isEmpty());
        // Runs of zeros compress well, so each archive is small to download yet unpacks past a
        // limit. The check is made while inflating, not by trusting the sizes in the headers.
        EXPECT_LT(c.zip.size(), 2 * 1024 * 1024);
        // Served again under the same name for each case.
        serveSigned(q("bomb.zip"), c.zip);
        const auto update = updateFrom(q("/files/bomb.zip"));
        EXPECT_EQ(run(*update), DataFileUpdate::Outcome::Failed);
        const QString message = update->errorMessage();
        EXPECT_TRUE(message.startsWith(q("The downloaded archive is larger than an engine update can be (")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(q(c.message))) << message.toStdString();
        EXPECT_EQ(engineTree(), before);
        EXPECT_TRUE(updateDirectory().isEmpty()) << updateDirectory().join(q(", ")).toStdString();
    }
}

TEST_F(DataUpdateTest, AnArchiveThatCannotBeInstalledWholeChangesNothing)
{
    // A member named like the update directory cannot take its place: found
    // before any file moves, whatever comes before it in the archive.
    const QByteArray before = engineTree();
    // Both letter cases of the name trip the check, so the clash with sites/updates is found
    // whatever the case.
    for (const char *folder : {"updates", "UPDATES"}) {
        SCOPED_TRACE(folder);
        // The clashing member sits between members that could be installed, so the test shows that
        // nothing is moved before the whole archive has been checked.
        serveSigned(q("half.zip"), makeTestZip({{q("Sites.dat"), "Aaa\r\nZzz\r\n"},
                                                {q("Aaa.ini"), "[SETTINGS]\r\n"},
                                                {q(folder), "a file named like a folder"},
                                                {q("Zzz.ini"), "[SETTINGS]\r\n"}}));
        const auto update = updateFrom(q("/files/half.zip"));
        EXPECT_EQ(run(*update), DataFileUpdate::Outcome::Failed);
        EXPECT_EQ(update->errorMessage(),
                  q("Cannot create file %1; nothing was changed.").arg(m_root.file(q("sites/") + q(folder))));
        EXPECT_EQ(engineTree(), before);
        EXPECT_TRUE(updateDirectory().isEmpty()) << updateDirectory().join(q(", ")).toStdString();
    }

    // A move that fails halfway: the files moved go back, the old ones return.
    // Installing this archive takes seven moves (an existing file is put
    // aside first): Sites.dat 2, Tucows.ini 2, Zed.ini 1, Tucows Cat1.cat 2.
    serveSigned(q("snsites.zip"), makeTestZip({{q("Sites.dat"), "Tucows\r\nZed\r\n"},
                                               {q("Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"},
                                               {q("Zed.ini"), "[SETTINGS]\r\n"},
                                               {q("Tucows Cat1.cat"), "new\r\n"}}));
    // Each run makes a different move fail, from the first to the seventh. With failing at 8 no
    // move fails, and the archive installs.
    for (int failing = 1; failing <= 8; ++failing) {
        SCOPED_TRACE(failing);
        const auto update = updateFrom(q("/files/snsites.zip"));
        int moves = 0;
        update->setRename([&](const QString &from, const QString &to) {
            // Every call counts, including the failing one. The failing call returns false without
            // touching the files.
            return ++moves != failing && QFile::rename(from, to);
        });
        if (failing == 8) {
            EXPECT_EQ(run(*update), DataFileUpdate::Outcome::Installed)
                << update->errorMessage().toStdString();
            // Seven moves: Sites.dat 2, Tucows.ini 2, Zed.ini 1, the .cat file 2. An existing file
            // takes two moves, one to set it aside and one to replace it.
            EXPECT_EQ(moves, 7);
            break;
        }
        EXPECT_EQ(run(*update), DataFileUpdate::Outcome::Failed);
        EXPECT_TRUE(update->errorMessage().startsWith(q("Cannot create file ")));
        EXPECT_TRUE(update->errorMessage().endsWith(q("; nothing was changed.")))
            << update->errorMessage().toStdString();
        // After each rollback the tree, new files removed and old ones back, equals the original.
        EXPECT_EQ(engineTree(), before);
        EXPECT_TRUE(updateDirectory().isEmpty()) << updateDirectory().join(q(", ")).toStdString();
    }
    // Reached only through the successful run at failing == 8.
    EXPECT_EQ(m_root.readBytes(q("cat/Tucows Cat1.cat")), QByteArray("new\r\n"));
    EXPECT_EQ(m_root.readBytes(q("sites/Zed.ini")), QByteArray("[SETTINGS]\r\n"));
}

TEST_F(DataUpdateTest, WhenTheUndoFailsTooTheOldFilesAreKept)
{
    serveSigned(q("snsites.zip"), makeTestZip({{q("Sites.dat"), "Tucows\r\nZed\r\n"},
                                               {q("Tucows.ini"), "[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"}}));
    const auto update = updateFrom(q("/files/snsites.zip"));
    // Sites.dat is put aside and replaced, Tucows.ini is put aside; then
    // nothing moves any more.
    int moves = 0;
    update->setRename(
        [&](const QString &from, const QString &to) { return ++moves <= 3 && QFile::rename(from, to); });
    EXPECT_EQ(run(*update), DataFileUpdate::Outcome::Failed);
    const QString message = update->errorMessage();
    const QString marker =
        q("the engine data could not be restored completely: the files it held are kept in ");
    ASSERT_TRUE(message.contains(marker)) << message.toStdString();
    // The folder path follows the marker up to the end of the message. chop(1) removes the single
    // character that ends the sentence.
    QString kept = message.mid(message.indexOf(marker) + marker.size());
    kept.chop(1);
    // Two files are kept: the old Sites.dat and the old Tucows.ini, both set aside before the
    // failure.
    EXPECT_EQ(QDir(kept).entryList(QDir::Files).size(), 2);
    // The path is made relative to the root for readBytes. The file named "0", the first one set
    // aside, holds the old site list.
    EXPECT_EQ(m_root.readBytes(kept.mid(m_root.path().size() + 1) + q("/0")), QByteArray("Tucows\r\n"));
}

TEST_F(DataUpdateTest, GoesThroughAProxyWithTheLoginOfTheSettings)
{
    // The proxy accepts only this user name and password.
    const TinyProxy proxy(q("ann"), q("s3cret"));
    ASSERT_TRUE(proxy.started()) << proxy.problem().toStdString();
    serveSigned(q("snsites.zip"), makeTestZip(makersArchive()));
    const QString address = q("127.0.0.1:%1").arg(proxy.port());
    struct Case
    {
        const char *name;
        const char *user;
        const char *password;
        QString message; // empty: installed
    };
    // With no user name nothing is sent to the proxy, so it answers 407. A wrong password gets
    // 401, and since that answer could come from the proxy or from the server, the message names
    // both.
    const Case cases[] = {
        {"no user name", "", "s3cret",
         q("The proxy %1 refused the update: it answered 407 Proxy Authentication Required. Check the proxy "
           "user name and password in the Settings; nothing was changed.")
             .arg(address)},
        {"a wrong password", "ann", "wrong",
         q("The proxy %1 or the update server refused the login: 401 Unauthorized. Check the proxy user name "
           "and password in the Settings; nothing was changed.")
             .arg(address)},
        {"the right password", "ann", "s3cret", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so calls() counts only that case's reads.
        MemoryCredentialStore credentials;
        credentials.write(q("PROXYPASSWORD"), q(c.password));
        SettingsStore store(m_global.tree().settingsFile(), credentials);
        ProgramSettings settings;
        settings.PROXY = q("127.0.0.1");
        settings.PORT = QString::number(proxy.port());
        settings.PROXYUSERNAME = q(c.user);
        const auto update = updateFrom(q("/files/snsites.zip"));
        const int calls = credentials.calls();
        QString portProblem;
        // Only false is expected here, together with no port problem, for a proxy port that is a
        // valid number.
        EXPECT_FALSE(update->useProxyOf(settings, store, &portProblem));
        EXPECT_TRUE(portProblem.isEmpty());
        // The key ring is read only for a proxy with a user name.
        EXPECT_EQ(credentials.calls() - calls, *c.user ? 1 : 0);
        const DataFileUpdate::Outcome outcome = run(*update);
        EXPECT_EQ(update->errorMessage(), c.message);
        EXPECT_EQ(outcome,
                  c.message.isEmpty() ? DataFileUpdate::Outcome::Installed : DataFileUpdate::Outcome::Failed);
    }
    // The last case installs, and the engine file shows it.
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"));
}

TEST_F(DataUpdateTest, ADownloadPastItsLimitChangesNothing)
{
    // Announced longer than the limit, or longer without saying so: the
    // download streams into its file and stops at the limit.
    m_server.serveFile(q("big.zip"), QByteArray(3 << 20, 'x'));
    QMap<QString, QByteArray> expected = engineData();
    expected.remove(q("sites/updates/left over.ini"));
    for (const char *path : {"/files/big.zip", "/endless", "/one-line/5"}) {
        SCOPED_TRACE(path);
        DataFileUpdate update(m_global.tree());
        update.setMaxBytes(2 << 20);
        update.setAddress(m_server.url(q(path)));
        EXPECT_EQ(run(update), DataFileUpdate::Outcome::Failed);
        // The message names the limit and the setting, so the user knows what to raise.
        EXPECT_EQ(update.errorMessage(), q("The data files could not be downloaded: ") +
                                             HttpClient::tooLargeText(2 << 20) +
                                             q(" (the setting UPDATEMAXBYTES)."));
        EXPECT_EQ(engineData(), expected);
        // The partial download is removed, and the left-over file is gone as well.
        EXPECT_EQ(updateDirectory(), QStringList{});
    }
}

TEST_F(DataUpdateTest, ProxyPortMustBeAPortNumber)
{
    // One update is used for every case, so each setProxy call must replace or clear the proxy the
    // case before left.
    DataFileUpdate update(m_global.tree());
    struct Case
    {
        const char *proxy;
        const char *port;
        const char *used;
        bool told;
    };
    // Each case gives the proxy and port to set, the address the client should use, and whether
    // setProxy returns a message. A port with letters or above 65535 is reported and leaves no
    // proxy. A proxy named "abc", or none at all, leaves no proxy and gives no message.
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
    // A member keeps only its last path part, split at / or \. An empty result means the member is
    // skipped.
    for (const Case &c :
         {Case{"Tucows.ini", "Tucows.ini"}, Case{"a/b/c.cat", "c.cat"}, Case{"a\\b\\win.ini", "win.ini"},
          Case{"../../etc/x", "x"}, Case{"dir/", ""}, Case{"..", ""}, Case{"a/.", ""}, Case{".profile", ""},
          Case{"x/.bashrc", ""}, Case{"tab\tname", ""}, Case{"", ""}, Case{"line\nbreak", ""},
          // The site list's field separator: the site could never be listed.
          Case{"Plus\u00B1Minus.ini", ""}, Case{"e/Plus\u00B1Minus HTTP_NEW.scp", ""}}) {
        SCOPED_TRACE(c.member);
        QString reason;
        EXPECT_EQ(ZipReader::targetName(q(c.member), &reason), q(c.target));
        // A reason is given exactly when the member is skipped.
        EXPECT_EQ(reason.isEmpty(), *c.target != 0);
    }
}

/// sendora-cli update-data over the same kind of tree.
class UpdateDataCliTest : public DataUpdateTest
{
protected:
    // Each call rewrites settings.dat with the update address and, if asked, the test key, then
    // runs the tool in a temporary home directory. By default --yes is passed so no confirmation
    // is needed.
    CliResult updateData(const QString &url, const QStringList &more = {q("--yes")}, bool withKey = true)
    {
        QByteArray settings = "[SETTINGS]\r\nUPDATEURL=" + url.toUtf8() + "\r\n";
        if (withKey)
            settings += "UPDATEKEY=" + m_key.publicKey().toLatin1() + "\r\n";
        m_root.writeBytes(q("settings.dat"), settings);
        return runCli(m_home.path(), QStringList{q("--data-root"), m_root.path(), q("update-data")} + more);
    }
    QTemporaryDir m_home;
};

TEST_F(UpdateDataCliTest, InstallsOrFailsWithNothingCopied)
{
    serveSigned(q("snsites.zip"), makeTestZip(makersArchive()));
    const CliResult missing = updateData(m_server.url(q("/files/missing.zip")));
    // A download failure exits with 1, and the message starts with the tool's name and command.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(
        missing.err.startsWith(q("sendora-cli update-data: The update server answered 404 Not Found")))
        << missing.err.toStdString();
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=0\r\n"));

    // Without UPDATEKEY the keys built in check the signature: not the test's key.
    const CliResult builtIn = updateData(m_server.url(q("/files/snsites.zip")), {q("--yes")}, false);
    EXPECT_EQ(builtIn.exitCode, 1);
    EXPECT_TRUE(builtIn.err.contains(q("The archive's signature is not one of the update keys")))
        << builtIn.err.toStdString();
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=0\r\n"));

    const CliResult installed = updateData(m_server.url(q("/files/snsites.zip")));
    // On success the exit code is 0, the progress statuses go to standard output one per line, and
    // the last line is the completion message.
    EXPECT_EQ(installed.exitCode, 0) << installed.err.toStdString();
    EXPECT_TRUE(installed.out.contains(q("\nCopying Tucows.ini\n"))) << installed.out.toStdString();
    EXPECT_TRUE(installed.out.contains(q("Received "))) << installed.out.toStdString();
    EXPECT_TRUE(installed.out.endsWith(q("Data Update Complete\n"))) << installed.out.toStdString();
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=1\r\n"));
}

TEST_F(UpdateDataCliTest, TheSettingUpdateMaxBytesLimitsTheDownload)
{
    const QByteArray archive = makeTestZip(makersArchive());
    m_server.serveFile(q("snsites.zip"), archive);
    const QString url = m_server.url(q("/files/snsites.zip"));
    // The limit is one byte below the archive's size. No signature is served, because the download
    // is refused before one is fetched.
    m_root.writeBytes(q("settings.dat"), "[SETTINGS]\r\nUPDATEURL=" + url.toUtf8() + "\r\nUPDATEMAXBYTES=" +
                                             QByteArray::number(archive.size() - 1) + "\r\n");
    const CliResult refused =
        runCli(m_home.path(), QStringList{q("--data-root"), m_root.path(), q("update-data"), q("--yes")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(q("UPDATEMAXBYTES"))) << refused.err.toStdString();
    EXPECT_EQ(m_root.readBytes(q("sites/Tucows.ini")), QByteArray("[SETTINGS]\r\nUSE_HTTP_POST=0\r\n"));
}

TEST_F(UpdateDataCliTest, WithoutYesNorTerminalChangesNothing)
{
    m_server.serveFile(q("snsites.zip"), makeTestZip(makersArchive()));
    // Standard input is not a terminal: nothing is asked and nothing happens.
    const CliResult refused = updateData(m_server.url(q("/files/snsites.zip")), {});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(q("not confirmed"))) << refused.err.toStdString();
    // The refusal comes before any request reaches the server.
    EXPECT_EQ(m_server.requestCount(), 0);
}

} // namespace
