// Measures a whole submission run of `sendora-cli submit` against loopback
// servers and the same transfers made by one plain curl process, in the same
// run, and prints the ratio: what the run costs beyond the transfers
// (expansion, report pages, site list saves, event pumping, the start).
//
//     sendora_run_bench [--runs N] [--sites N] [--http-only] [--servers-on-disk]
//     sendora_run_bench --jobs N [--reply-delay MS] [--runs N] [--sites N] [--servers-on-disk]
//
// Every site uploads a 1 MB archive to pyftpdlib, posts its form to the
// recording HTTP server and sends its submission e-mail to aiosmtpd; with
// --http-only it posts its form only. Every site is a host of its own
// ("s007.localhost", which curl resolves to the loopback address itself), so
// no connection is reused and no two sites share a host.
//
// With --jobs the run serving N sites at once is compared with the run
// serving one at a time, against servers that wait --reply-delay
// milliseconds (default 50) before every reply, as servers far away do.
//
// The servers stand for download sites far away, so their own files (each
// request and message they record, the uploads they store) are kept on a
// memory file system when the machine has one (/dev/shm), away from the disk
// that holds the run's data tree; --servers-on-disk keeps them in the
// temporary folder beside it. On a disk whose file system has no journal
// (as here), the servers' file creations took about ten times longer while
// the run ran than while curl did, all of it in the file system's search for
// a free inode, which passes over the inodes freed in the last minutes; with
// the run's durable site list saves left unflushed (an experiment) the
// difference was gone. No site on the network shares the publisher's disk.

#include "LoopbackServers.h"
#include "RunDataTree.h"
#include "TestMailServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int ArchiveBytes = 1024 * 1024;

/// "Site 007": the name of the n-th site.
QString siteName(int n)
{
    return QStringLiteral("Site %1").arg(n, 3, 10, QLatin1Char('0'));
}

/// The host name of the n-th site.
QString siteHost(int n)
{
    return QStringLiteral("s%1.localhost").arg(n, 3, 10, QLatin1Char('0'));
}

/// The recipient of the n-th site's e-mail.
QString recipient(int n)
{
    return QStringLiteral("site%1@bench.test").arg(n);
}

/// The site list as the tree wrote it, so every run posts every site.
struct Tree
{
    Tree(const RecordingHttpServer &http, const FtpTestServer &ftp, const TestMailServer &mail, int sites,
         bool all)
    {
        tree.writeBytes(QStringLiteral("files/tool.zip"), QByteArray(ArchiveBytes, 'z'));
        tree.writeApplication({QStringLiteral("FILENAME=tool.zip")});
        // Passive FTP, as curl uploads by default: both sides make the same transfers.
        tree.writeSettings({QStringLiteral("SMTPPORT=") + QString::number(mail.port()),
                            QStringLiteral("SMTPSECURITY=0"), QStringLiteral("FTPPassiveMode=1")});
        for (int i = 0; i < sites; ++i) {
            const QString name = siteName(i);
            const QString on = all ? QStringLiteral("1") : QStringLiteral("0");
            tree.writeBytes(QStringLiteral("sites/") + name + QStringLiteral(" EMAIL_NEW.scp"),
                            "Program: %APPNAME% %APPVERSION%\r\n");
            tree.addFormSite(name,
                             QStringLiteral("http://%1:%2/form/%3").arg(siteHost(i)).arg(http.port()).arg(i),
                             {QStringLiteral("USE_FTP_UPLOAD=") + on,
                              QStringLiteral("FTP_SERVER=%1:%2").arg(siteHost(i)).arg(ftp.port()),
                              QStringLiteral("LOGIN_NAME=ann"), QStringLiteral("LOGIN_PASSWORD=s3cret-word"),
                              QStringLiteral("REMOTE_PATH=incoming/"), QStringLiteral("USE_EMAIL=") + on,
                              QStringLiteral("EMAIL_TONAME=") + recipient(i),
                              QStringLiteral("EMAIL_SUBJECT=New: %APPNAME%")});
        }
        siteList = tree.readBytes(QStringLiteral("data/Tool_SITES.dat"));
    }
    void reset() const { tree.writeBytes(QStringLiteral("data/Tool_SITES.dat"), siteList); }

    RunDataTree tree;
    QByteArray siteList;
};

/// A message of the size and shape the run sends, for curl to send.
const char MailText[] = "From: \"Me\" <me@acme.test>\r\n"
                        "To: site@bench.test\r\n"
                        "Subject: New: Tool\r\n"
                        "Date: Tue, 15 Dec 2026 12:00:00 +0000\r\n"
                        "Message-ID: <bench.1@acme.test>\r\n"
                        "MIME-Version: 1.0\r\n"
                        "X-Mailer: Sendora 2.17\r\n"
                        "X-Sendora: This message was sent by Sendora, a Delmora HQ product.\r\n"
                        "Content-Type: text/plain; charset=\"us-ascii\"\r\n"
                        "Content-Transfer-Encoding: 7bit\r\n"
                        "\r\n"
                        "Program: Tool 2.1\r\n"
                        "\r\n\r\n\r\n\r\n"
                        "This shareware submission was auto-submitted by Sendora, a Delmora HQ product.\r\n"
                        "Sendora submits software to download sites by HTTP, FTP and e-mail.\r\n"
                        "Find out more about Sendora at https://www.sendora.com/\r\n";

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

/// A memory file system for the servers' files, or empty when there is none
/// (or `onDisk` asks for the temporary folder).
QString serverFolder(bool onDisk)
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    return !onDisk && shm.isDir() && shm.isWritable() ? shm.filePath() : QString();
}

/// Points the temporary folder at `folder` (when not empty) while it lives:
/// the servers made meanwhile keep their files there.
class TemporaryFolderAt
{
public:
    explicit TemporaryFolderAt(const QString &folder)
        : m_set(!folder.isEmpty()), m_had(qEnvironmentVariableIsSet("TMPDIR")), m_old(qgetenv("TMPDIR"))
    {
        if (m_set)
            qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderAt()
    {
        if (m_set && m_had)
            qputenv("TMPDIR", m_old);
        else if (m_set)
            qunsetenv("TMPDIR");
    }
    TemporaryFolderAt(const TemporaryFolderAt &) = delete;
    TemporaryFolderAt &operator=(const TemporaryFolderAt &) = delete;

private:
    bool m_set;
    bool m_had;
    QByteArray m_old;
};

/// Runs a program to its end; the time in milliseconds, or -1 when it failed.
double timed(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (exit code %d): %s\n", qPrintable(program), process.exitCode(),
                     process.readAll().right(4000).constData());
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each (median)."),
                                        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption sitesOption(QStringLiteral("sites"), QStringLiteral("Sites of the run."),
                                         QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption httpOnlyOption(QStringLiteral("http-only"),
                                            QStringLiteral("Sites post their form only."));
    const QCommandLineOption jobsOption(QStringLiteral("jobs"),
                                        QStringLiteral("Compare N sites at once with one at a time."),
                                        QStringLiteral("N"));
    const QCommandLineOption delayOption(QStringLiteral("reply-delay"),
                                         QStringLiteral("With --jobs: the servers' wait before every reply."),
                                         QStringLiteral("MS"), QStringLiteral("50"));
    const QCommandLineOption onDiskOption(QStringLiteral("servers-on-disk"),
                                          QStringLiteral("Keep the servers' files in the temporary folder, "
                                                         "on the disk of the run's data tree."));
    const QCommandLineOption treeOption(
        QStringLiteral("tree-folder"),
        QStringLiteral(
            "Make the run's data tree (and its report pages) in DIR, not in the temporary folder."),
        QStringLiteral("DIR"));
    parser.addHelpOption();
    parser.addOption(onDiskOption);
    parser.addOption(treeOption);
    parser.addOption(jobsOption);
    parser.addOption(delayOption);
    parser.addOption(httpOnlyOption);
    parser.addOption(runsOption);
    parser.addOption(sitesOption);
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const int sites = std::max(1, parser.value(sitesOption).toInt());
    const int jobs = parser.isSet(jobsOption) ? std::clamp(parser.value(jobsOption).toInt(), 1, 16) : 0;
    // The servers inherit the wait from the environment.
    if (jobs > 0)
        qputenv("SENDORA_TEST_REPLY_DELAY",
                QByteArray::number(std::max(0, parser.value(delayOption).toInt()) / 1000.0));

    const QString servers = serverFolder(parser.isSet(onDiskOption));
    std::optional<TemporaryFolderAt> serversFolder(std::in_place, servers);
    RecordingHttpServer http;
    FtpTestServer ftp;
    TestMailServer mail;
    serversFolder.reset();
    const QByteArray where = servers.isEmpty() ? QByteArrayLiteral("the temporary folder")
                                               : QFile::encodeName(servers) + " (memory)";
    if (!http.started() || !ftp.started() || !mail.started()) {
        std::fprintf(stderr, "servers: %s %s %s\n", qPrintable(http.problem()), qPrintable(ftp.problem()),
                     qPrintable(mail.problem()));
        return 1;
    }
    const bool all = !parser.isSet(httpOnlyOption);
    const QString treeFolder = parser.value(treeOption);
    if (!treeFolder.isEmpty() && !(QFileInfo(treeFolder).isDir() && QFileInfo(treeFolder).isWritable())) {
        std::fprintf(stderr, "--tree-folder: %s is no folder this program can write in\n",
                     qPrintable(treeFolder));
        return 1;
    }
    std::optional<TemporaryFolderAt> treeAt(std::in_place, treeFolder);
    const Tree tree(http, ftp, mail, sites, all);
    treeAt.reset();
    QTemporaryDir home;

    // The same requests from one curl process: the same bodies to the same addresses.
    QTemporaryDir work;
    const QString body = work.filePath(QStringLiteral("body"));
    const QString message = work.filePath(QStringLiteral("message"));
    if (!writeFile(body, "app=Tool\r\n") || !writeFile(message, MailText))
        return 1;
    // Each site of a run is a server of its own, so curl must not reuse the
    // FTP and SMTP connections of the site before: every site gets a host name
    // of its own, resolved to the loopback servers.
    QStringList curl;
    for (int i = 0; i < sites; ++i) {
        if (i > 0)
            curl << QStringLiteral("--next");
        const QString host = siteHost(i);
        if (all) {
            curl << QStringLiteral("-s") << QStringLiteral("-T")
                 << tree.tree.file(QStringLiteral("files/tool.zip"))
                 << QStringLiteral("ftp://ann:s3cret-word@%1:%2/incoming/tool.zip").arg(host).arg(ftp.port())
                 << QStringLiteral("--next");
        }
        curl << QStringLiteral("-s") << QStringLiteral("-o") << QStringLiteral("/dev/null")
             << QStringLiteral("-H") << QStringLiteral("Connection: close") << QStringLiteral("--data-binary")
             << QLatin1Char('@') + body
             << QStringLiteral("http://%1:%2/form/%3").arg(host).arg(http.port()).arg(i);
        if (all) {
            curl << QStringLiteral("--next") << QStringLiteral("-s")
                 << QStringLiteral("smtp://%1:%2").arg(host).arg(mail.port()) << QStringLiteral("--mail-from")
                 << QStringLiteral("me@acme.test") << QStringLiteral("--mail-rcpt") << recipient(i)
                 << QStringLiteral("-T") << message;
        }
    }

    const QStringList submit = {QStringLiteral("--data-root"), tree.tree.path(),
                                QStringLiteral("submit"),      QStringLiteral("--app"),
                                QStringLiteral("Tool"),        QStringLiteral("--yes")};
    if (jobs > 0) {
        // One at a time and N at once, alternately, against the far servers.
        QList<double> oneTimes;
        QList<double> manyTimes;
        for (int r = 0; r < runs; ++r) {
            tree.reset();
            const double one =
                timed(QStringLiteral(SENDORA_CLI_PATH),
                      submit + QStringList{QStringLiteral("--jobs"), QStringLiteral("1")}, home.path());
            tree.reset();
            const double many =
                timed(QStringLiteral(SENDORA_CLI_PATH),
                      submit + QStringList{QStringLiteral("--jobs"), QString::number(jobs)}, home.path());
            if (one < 0 || many < 0)
                return 1;
            oneTimes << one;
            manyTimes << many;
        }
        const int mails = all ? 2 * runs * sites : 0;
        if (mail.messageCount() != mails) {
            std::fprintf(stderr, "the mail server received %d messages, not %d\n", mail.messageCount(),
                         mails);
            return 1;
        }
        std::printf("%d sites (%s), servers waiting %s ms before every reply, median of %d runs\n", sites,
                    all ? "1 MB FTP upload, HTTP post and e-mail each" : "HTTP post each",
                    qPrintable(parser.value(delayOption)), runs);
        std::printf("  servers' files in %s\n", where.constData());
        std::printf("  run's data tree in %s\n",
                    qPrintable(treeFolder.isEmpty() ? QDir::tempPath() : treeFolder));
        std::printf("  --jobs 1            %9.1f ms\n", median(oneTimes));
        std::printf("  --jobs %-2d           %9.1f ms\n", jobs, median(manyTimes));
        std::printf("  speed-up            %9.2f\n", median(oneTimes) / median(manyTimes));
        return 0;
    }

    QList<double> runTimes;
    QList<double> curlTimes;
    for (int r = 0; r < runs; ++r) {
        tree.reset();
        const double run = timed(QStringLiteral(SENDORA_CLI_PATH), submit, home.path());
        const double plain = timed(QStringLiteral("curl"), curl, home.path());
        if (run < 0 || plain < 0)
            return 1;
        runTimes << run;
        curlTimes << plain;
    }
    // Both sides delivered every message, or the figures compare unlike work.
    const int mails = all ? 2 * runs * sites : 0;
    if (mail.messageCount() != mails) {
        std::fprintf(stderr, "the mail server received %d messages, not %d\n", mail.messageCount(), mails);
        return 1;
    }
    const double run = median(runTimes);
    const double plain = median(curlTimes);
    std::printf("%d sites (%s), median of %d runs\n", sites,
                all ? "1 MB FTP upload, HTTP post and e-mail each" : "HTTP post each", runs);
    std::printf("  servers' files in %s\n", where.constData());
    std::printf("  run's data tree in %s\n",
                qPrintable(treeFolder.isEmpty() ? QDir::tempPath() : treeFolder));
    std::printf("  sendora-cli submit  %9.1f ms\n", run);
    std::printf("  plain curl          %9.1f ms\n", plain);
    std::printf("  ratio run / curl    %9.2f\n", run / plain);
    return 0;
}
