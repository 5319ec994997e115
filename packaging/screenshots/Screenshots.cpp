// Takes the screenshots of the AppStream metadata from a real run: the main
// window on a data tree of sites served by the loopback test servers (HTTP
// forms, an FTP upload, e-mails), its Submit page while the run posts, and
// the run's report. Run by scripts/screenshots under Xvfb:
//     sendora_screenshots OUT_DIR
// writes OUT_DIR/main-window.png, OUT_DIR/submit-run.png and OUT_DIR/report.png
// (the report's main page taken by headless Chromium).
#include "LoopbackServers.h"
#include "MainWindowHarness.h"
#include "RunDataTree.h"
#include "TestMailServer.h"

#include "reports/ReportWriter.h"
#include "shell/Application.h"
#include "shell/Dialogs.h"
#include "submission/SubmissionRun.h"
#include "submission/SubmissionSession.h"
#include "submission/SubmitPage.h"
#include "store/DataTree.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// The window, the data root and the global state used here (m_window, m_root, m_global) belong to
// the private MainWindowHarness base. This class adds the three loopback servers and the output
// folder, and run() drives one real submission to take its three pictures in a fixed order.
class Screenshots : private MainWindowHarness
{
public:
    explicit Screenshots(const QDir &out) : m_out(out) {}

    // The order matters. The tree is written before createMainWindow and StartUp read it, and the
    // first picture is taken before the run changes the pages. The report is taken after the run
    // ends but before closeMainWindow. The result is true only when both later pictures were
    // taken; an earlier failure returns false at once.
    bool run()
    {
        // The servers are started before anything else, and the three problem texts are printed
        // side by side with no separator.
        if (!m_http.started() || !m_ftp.started() || !m_mail.started()) {
            std::fprintf(stderr, "sendora_screenshots: a test server did not start: %s%s%s\n",
                         qPrintable(m_http.problem()), qPrintable(m_ftp.problem()),
                         qPrintable(m_mail.problem()));
            return false;
        }
        writeTree();
        createMainWindow();
        // A failed StartUp ends the program without a message of its own here.
        if (!m_global->StartUp())
            return false;
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return false;
        // The application's General page, first of the App Info tab.
        for (QTabWidget *pages : m_window->appInfoPage()->findChildren<QTabWidget *>())
            pages->setCurrentIndex(0);
        // The pause lets the tab changes paint before the window is grabbed.
        QTest::qWait(300);
        if (!save(QStringLiteral("main-window.png")))
            return false;

        // The answers are queued before the click so that the run meets them without a user. The
        // verification is accepted and the report question is answered No, so no report view
        // opens.
        DialogScript::begin();
        DialogScript::answerDialog(true);                 // Submission Verification
        DialogScript::answerMessage(Dialogs::Answer::No); // View Report?
        m_window->showPage(m_window->submitPage());
        // The slow site's answer takes a few seconds: the page is taken while
        // it comes, with the earlier sites done and the later ones to go.
        bool taken = false;
        // The watch polls the current-site label every 20 ms. Once that label shows the slow site,
        // it stops and the picture follows 600 ms later. If the slow site never shows, `taken`
        // stays false and run() fails.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (m_window->submitTab()->currentsite()->text() != SlowSite)
                return;
            watch.stop();
            QTimer::singleShot(600, [&] { taken = save(QStringLiteral("submit-run.png")); });
        });
        watch.start(20);
        // The run goes on by events after the click: the report comes with its end.
        SubmissionRun &run = m_global->session().run;
        // The spy is made before the click, so an end signalled during the click itself is still
        // counted.
        QSignalSpy ended(&run, &SubmissionRun::ended);
        QTest::mouseClick(m_window->submitTab()->submitBtn(), Qt::LeftButton);
        // The wait happens only for a run that started and has not yet ended; a run that never
        // started goes straight on to the report.
        if (run.outcome() == SubmissionRun::Outcome::Started && ended.isEmpty() && !ended.wait(120000)) {
            std::fputs("sendora_screenshots: the run did not end within two minutes\n", stderr);
            return false;
        }
        QTest::qWait(300);
        const bool reportTaken = takeReport(m_window->reportsFrm().mainPagePath());
        // Whatever closeMainWindow reports as left over is printed, but it does not fail the
        // program.
        const QString left = closeMainWindow();
        if (!left.isEmpty())
            std::fprintf(stderr, "sendora_screenshots: %s\n", qPrintable(left));
        return taken && reportTaken;
    }

private:
    // The same name is given to the site served from /slow and compared by the watch in run()
    // against the current-site label.
    static inline const QString SlowSite = QStringLiteral("FileHarbor");

    // m_root is held as the base type. The cast is right only after writeTree has made it a
    // RunDataTree.
    RunDataTree &tree() { return *static_cast<RunDataTree *>(m_root.get()); }

    void writeTree()
    {
        m_root = std::make_unique<RunDataTree>();
        tree().writeBytes(QStringLiteral("files/tool.zip"), QByteArray(1500000, 'z'));
        tree().writeApplication({
            QStringLiteral("FILENAME=tool.zip"),
            QStringLiteral("VERSION=2.4.1"),
            QStringLiteral("DAY=15"),
            QStringLiteral("MONTH=12"),
            QStringLiteral("YEAR=2026"),
            QStringLiteral("PLATFORM=Windows 95"),
            QStringLiteral("PRICE=19.95"),
            QStringLiteral("SIZE32=1465"),
            QStringLiteral("APPURL=http://www.acme.example/tool/"),
            QStringLiteral("DL1_32=http://www.acme.example/files/tool.zip"),
            QStringLiteral("SHORTDESC=Finds what fills your disk and cleans it up"),
        });
        // The mail settings point at the loopback mail server's port.
        tree().writeSettings(
            {QStringLiteral("SMTPPORT=") + QString::number(m_mail.port()), QStringLiteral("SMTPSECURITY=0")});
        // These FTP settings go only to the first site, so exactly one site uploads by FTP.
        const QStringList ftp = {
            QStringLiteral("USE_FTP_UPLOAD=1"), QStringLiteral("FTP_SERVER=") + m_ftp.address(),
            QStringLiteral("LOGIN_NAME=ann"), QStringLiteral("LOGIN_PASSWORD=s3cret-word"),
            QStringLiteral("REMOTE_PATH=incoming/")};
        // Mail scripts are written for exactly the three sites that get mail settings below.
        for (const char *site : {"Download Corner", "Shareware Lane", "Tool Shed Downloads"})
            tree().writeBytes(QStringLiteral("sites/%1 EMAIL_NEW.scp").arg(QLatin1String(site)),
                              "Program: %APPNAME% %APPVERSION%\r\nDownload: %APP32DL1%\r\n");
        const auto mail = [](const char *to) {
            return QStringList{QStringLiteral("USE_EMAIL=1"),
                               QStringLiteral("EMAIL_TONAME=") + QLatin1String(to)};
        };
        // The six sites are added in order, with the slow one second. When its turn comes, one
        // site is done and four are still waiting.
        tree().addFormSite(QStringLiteral("Download Corner"), m_http.url(QStringLiteral("/corner")),
                           ftp + mail("new@corner.test"));
        tree().addFormSite(SlowSite, m_http.url(QStringLiteral("/slow")));
        tree().addFormSite(QStringLiteral("Shareware Lane"), m_http.url(QStringLiteral("/lane")),
                           mail("submit@lane.test"));
        tree().addFormSite(QStringLiteral("SoftBazaar"), m_http.url(QStringLiteral("/bazaar")));
        tree().addFormSite(QStringLiteral("Tool Shed Downloads"), m_http.url(QStringLiteral("/shed")),
                           mail("files@shed.test"));
        tree().addFormSite(QStringLiteral("Utility Vault"), m_http.url(QStringLiteral("/status/503")));
    }

    /// The report's main page as a browser shows it, taken while the data
    /// tree with the report's pictures is still there (no network: files only).
    bool takeReport(const QString &mainPage)
    {
        // The headless browser runs without a sandbox, GPU or background networking, and keeps its
        // profile inside the output folder. Its standard output is discarded and its errors are
        // forwarded.
        QProcess chromium;
        chromium.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        chromium.setStandardOutputFile(QProcess::nullDevice());
        chromium.start(QStringLiteral("chromium"),
                       {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                        QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                        QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                        QStringLiteral("--user-data-dir=") + m_out.filePath(QStringLiteral("chromium")),
                        QStringLiteral("--hide-scrollbars"), QStringLiteral("--window-size=800,600"),
                        QStringLiteral("--screenshot=") + m_out.filePath(QStringLiteral("report.png")),
                        QUrl::fromLocalFile(mainPage).toString()});
        // A missing report.png has size 0 just like an empty one, so both count as no picture. The
        // process's exit code is not checked.
        if (!chromium.waitForFinished(120000) ||
            !QFileInfo(m_out.filePath(QStringLiteral("report.png"))).size()) {
            std::fprintf(stderr, "sendora_screenshots: chromium took no picture of %s\n",
                         qPrintable(mainPage));
            return false;
        }
        return true;
    }

    // Only the main window's own contents are grabbed. The image format follows the name's .png
    // suffix.
    bool save(const QString &name)
    {
        const QString path = m_out.filePath(name);
        if (m_window->grab().save(path))
            return true;
        std::fprintf(stderr, "sendora_screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }

    QDir m_out;
    RecordingHttpServer m_http;
    FtpTestServer m_ftp;
    TestMailServer m_mail;
};

} // namespace

// Returns 2 on a usage error, 1 when any picture or step fails, and 0 otherwise.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: sendora_screenshots OUT_DIR\n", stderr);
        return 2;
    }
    // The folder argument is decoded with the local 8-bit encoding.
    Screenshots shots{QDir(QString::fromLocal8Bit(argv[1]))};
    return shots.run() ? 0 : 1;
}
