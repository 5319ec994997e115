// The probes of a site health check and `sendora-cli doctor` against servers
// on loopback: dead, moved and refusing form handlers, bad certificates,
// drifted forms, FTP servers that refuse, lack the folder or never greet, and
// malformed recipients. Every test also checks that nothing was submitted:
// no request carried a body, no file went up, no message went out.
#include "CliRunner.h"
#include "CoreApplication.h"
#include "LoopbackServers.h"
#include "RunDataTree.h"
#include "TestMailServer.h"

#include "health/HealthProbes.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs each HealthProbes probe directly against HealthTestServer, FtpTestServer and an unused
// loopback port, and then runs the doctor subcommand through runCli over a RunDataTree whose sites
// point at those servers. Each table-driven test loops over named cases under SCOPED_TRACE. It
// matches the result's state exactly but only a key phrase of its detail, so wording around that
// phrase may change. The nothing-submitted checks run after each loop over everything the servers
// recorded, so a stray post or upload in any case fails the test. NoStop is the stop flag every
// probe receives; it stays false, so no probe is asked to end early.
const std::atomic_bool NoStop{false};

// Formats a result as "state: detail" for failure messages, so a mismatch shows both the verdict
// and the probe's reason.
std::string text(const HealthResult &r)
{
    return (HealthResult::stateName(r.state) + QStringLiteral(": ") + r.detail).toStdString();
}

/// Every request a server received was a HEAD or a GET without a body.
void expectNothingPosted(const HealthTestServer &server)
{
    // Each recorded request must start with HEAD or GET and end in " 0", which the check reads as
    // an empty body. A server that recorded no request passes.
    for (const QString &request : server.requests()) {
        EXPECT_TRUE(request.startsWith(QLatin1String("HEAD ")) || request.startsWith(QLatin1String("GET ")))
            << request.toStdString();
        EXPECT_TRUE(request.endsWith(QLatin1String(" 0"))) << request.toStdString();
    }
}

/// The FTP server saw a logon at most: no upload, no listing, no data connection.
void expectNoTransfer(const FtpTestServer &server)
{
    // Each recorded command is compared whole against the verbs below, and the contains("CWD") and
    // contains("QUIT") checks later rely on the same bare-verb form. The list covers uploads,
    // listings, downloads, deletes, folder creation and every way of opening a data connection;
    // logon, CWD and QUIT are allowed.
    for (const QString &command : server.commands()) {
        for (const char *forbidden : {"STOR", "STOU", "APPE", "LIST", "NLST", "MLSD", "RETR", "PASV", "EPSV",
                                      "PORT", "EPRT", "DELE", "MKD"})
            EXPECT_NE(command, QLatin1String(forbidden));
    }
    // Besides the verbs, the server must hold no file at all; any names it holds are joined into
    // the failure message.
    EXPECT_TRUE(server.files().isEmpty()) << server.files().join(QLatin1Char(' ')).toStdString();
}

// The suite's application object is created before its first test and destroyed after its last, so
// every probe here runs under the same one.
class FormAddressProbe : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }
};

TEST_F(FormAddressProbe, JudgesTheAnswerAndTheCertificateWithoutPosting)
{
    HealthTestServer web;
    ASSERT_TRUE(web.started()) << web.problem().toStdString();
    // One test authority signs four of the five TLS servers' certificates. The fifth is
    // self-signed, so it does not chain to the CA file the probes are given.
    TestCertificateAuthority authority;
    ASSERT_TRUE(authority.made());
    const TestCertificate selfSigned(QStringLiteral("health.test"));
    ASSERT_TRUE(selfSigned.made());
    // The second argument of issue is a validity in days: 365 for a good certificate, 10 for one
    // inside the warning window, and -1 for one already expired. Wrong-host is valid but names
    // other.test.
    const struct
    {
        const char *name;
        TestCertificateAuthority::Issued certificate;
    } tlsKinds[] = {
        {"good", authority.issue(QStringLiteral("health.test"), 365)},
        {"short", authority.issue(QStringLiteral("health.test"), 10)},
        {"expired", authority.issue(QStringLiteral("health.test"), -1)},
        {"wrong-host", authority.issue(QStringLiteral("other.test"), 365)},
        {"self-signed", {selfSigned.certificateFile(), selfSigned.keyFile()}},
    };
    // Servers are kept by kind so that secure() can find each one's port. The unique_ptr keeps
    // every server at one address while the map holds it.
    std::map<std::string, std::unique_ptr<HealthTestServer>> tls;
    ProbeSettings settings;
    settings.httpTimeOutSeconds = 10;
    // With the authority trusted, each TLS case reports only the flaw its certificate carries.
    settings.caFile = authority.certificateFile();
    for (const auto &kind : tlsKinds) {
        ASSERT_FALSE(kind.certificate.certificateFile.isEmpty()) << kind.name;
        auto server = std::make_unique<HealthTestServer>(
            HealthTestServer::Options{kind.certificate.certificateFile, kind.certificate.keyFile});
        ASSERT_TRUE(server->started()) << server->problem().toStdString();
        settings.connectTo << QStringLiteral("health.test:%1:127.0.0.1:%1").arg(server->port());
        tls[kind.name] = std::move(server);
    }
    // Builds the https address of one kind's server; at() throws for a kind that was never
    // started.
    const auto secure = [&](const char *kind) {
        return QStringLiteral("https://health.test:%1/add").arg(tls.at(kind)->port());
    };

    // A 404 or 410 fails, a 500 only warns, and a 405 to both methods is Ok, with the GET named. A
    // certificate issued for 10 days must read "expires in 9 days". The good one is matched only
    // on "valid for 36", so the check holds whether 364 or 365 days are counted.
    const struct
    {
        const char *name;
        QString url;
        HealthState state;
        const char *detail;
    } cases[] = {
        {"a handler that answers", web.url(QStringLiteral("/add")), HealthState::Ok, "200 Status to HEAD"},
        {"a refused port", QStringLiteral("http://127.0.0.1:%1/add").arg(unusedLoopbackPort()),
         HealthState::Fail, "Cannot connect"},
        {"404", web.url(QStringLiteral("/status/404")), HealthState::Fail,
         "404 Status to HEAD: the form handler is gone"},
        {"410", web.url(QStringLiteral("/status/410")), HealthState::Fail, "410 Status to HEAD"},
        {"301 to another host", web.url(QStringLiteral("/redirect/other")), HealthState::Fail,
         "redirects to http://elsewhere.example/new (another host)"},
        {"302 on the same host", web.url(QStringLiteral("/redirect/same")), HealthState::Warn,
         "redirects to /moved"},
        {"405 to HEAD and GET", web.url(QStringLiteral("/status/405")), HealthState::Ok,
         "405 Status to GET: a form handler that takes posts only"},
        {"HEAD refused, GET answered", web.url(QStringLiteral("/head-refused")), HealthState::Ok,
         "200 Status to GET"},
        {"a server error", web.url(QStringLiteral("/status/500")), HealthState::Warn, "500 Status to HEAD"},
        {"no web address", QStringLiteral("ftp://ftp.example/add"), HealthState::Fail, "Invalid URL"},
        {"a good certificate", secure("good"), HealthState::Ok, "certificate valid for 36"},
        {"a certificate about to expire", secure("short"), HealthState::Warn,
         "the certificate expires in 9 days"},
        {"an expired certificate", secure("expired"), HealthState::Fail, "certificate has expired"},
        {"a certificate for another host", secure("wrong-host"), HealthState::Fail,
         "Certificate not valid for health.test: SSL: no alternative certificate subject name"},
        {"a self-signed certificate", secure("self-signed"), HealthState::Fail, "self-signed certificate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The probe returns its HealthResult when it ends; every case uses the same settings, so
        // the connectTo list serves the plain-http cases too.
        const HealthResult r = HealthProbes::formAddress(settings, c.url, NoStop);
        EXPECT_EQ(r.state, c.state) << text(r);
        EXPECT_TRUE(r.detail.contains(QString::fromUtf8(c.detail))) << text(r);
    }
    // Checked once for the plain server and once for each TLS server, after every case has run.
    expectNothingPosted(web);
    for (const auto &[kind, server] : tls)
        expectNothingPosted(*server);
}

TEST_F(FormAddressProbe, ComparesTheFormOnTheWebPageWithTheScript)
{
    HealthTestServer web;
    ASSERT_TRUE(web.started()) << web.problem().toStdString();
    ProbeSettings settings;
    settings.httpTimeOutSeconds = 10;
    // The script sends three fields. The drifted page is expected both to lack "version" and to
    // require "captcha", and both halves are checked as one string.
    const QStringList sent{QStringLiteral("name"), QStringLiteral("version"), QStringLiteral("cat")};
    const QList<HealthProbes::FormHandler> handlers{{web.url(QStringLiteral("/submit?new=1")), sent}};
    // Unlike formAddress, a 404 page or a page that is no HTML only warns. A page without a form,
    // or without a form that posts to the handler, is Ok with nothing compared. The /elsewhere
    // case reuses /page/same to show that only a form aimed at the handler is compared.
    const struct
    {
        const char *page;
        QList<HealthProbes::FormHandler> handlers;
        HealthState state;
        const char *detail;
    } cases[] = {
        {"/page/drifted", handlers, HealthState::Fail,
         "The form no longer has fields the script sends: version; the form requires fields the script does "
         "not send: captcha"},
        {"/page/same", handlers, HealthState::Ok, "The form has every field the script sends (3 fields)"},
        {"/page/noform", handlers, HealthState::Ok, "The page has no form: nothing to compare"},
        {"/page/same",
         {{web.url(QStringLiteral("/elsewhere")), sent}},
         HealthState::Ok,
         "No form on the page posts to"},
        {"/page/binary", handlers, HealthState::Warn, "The page cannot be parsed: it is no HTML page"},
        {"/status/404", handlers, HealthState::Warn, "The web page answered 404"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        // The page address comes from the case, and the handler list from the case as well, so one
        // page can be tried against different handlers.
        const HealthResult r =
            HealthProbes::formDrift(settings, web.url(QString::fromUtf8(c.page)), c.handlers, NoStop);
        EXPECT_EQ(r.state, c.state) << text(r);
        EXPECT_TRUE(r.detail.contains(QString::fromUtf8(c.detail))) << text(r);
    }
    expectNothingPosted(web);
}

TEST_F(FormAddressProbe, LogsOnToFtpServersAndGoesNoFurther)
{
    FtpTestServer::Options options;
    // Without command logging, commands() would give expectNoTransfer and the QUIT and CWD checks
    // nothing to see.
    options.logCommands = true;
    FtpTestServer ftp(options);
    ASSERT_TRUE(ftp.started()) << ftp.problem().toStdString();
    HealthTestServer::Options silentOptions;
    silentOptions.silent = true;
    // A silent HealthTestServer accepts connections and never sends a greeting, which stands in
    // for an FTP server that never greets.
    HealthTestServer silent(silentOptions);
    ASSERT_TRUE(silent.started()) << silent.problem().toStdString();
    ProbeSettings settings;
    // The 2 s wait is named in the "did not greet within 2 s" detail, and it keeps every case well
    // under the 8000 ms bound below.
    settings.ftpTimeOutSeconds = 2;
    // A distinctive password lets the check on every case's detail prove that it never leaks, even
    // in the refused-logon case, which sends "wrong".
    const QString password = QStringLiteral("s3cret-word");
    const struct
    {
        const char *name;
        QString server;
        QString password;
        QString remotePath;
        HealthState state;
        const char *detail;
    } cases[] = {
        {"the logon folder's incoming", ftp.address(), password, QStringLiteral("incoming/"), HealthState::Ok,
         "Logged on as ann and changed into incoming/; greeting: 220"},
        {"a folder from the root, with a name after it", ftp.address(), password,
         QStringLiteral("/pub/incoming/tool"), HealthState::Ok, "changed into /pub/incoming/"},
        {"a path without a folder", ftp.address(), password, QStringLiteral("tool"), HealthState::Ok,
         "changed into the logon folder"},
        {"a refused password", ftp.address(), QStringLiteral("wrong"), QStringLiteral("incoming/"),
         HealthState::Fail, "Logon refused for ann: 530"},
        {"a folder that is not there", ftp.address(), password, QStringLiteral("nofolder/"),
         HealthState::Fail, "Cannot change into nofolder/: 550"},
        {"a path out of its folder", ftp.address(), password, QStringLiteral("../../etc/"), HealthState::Fail,
         "leads out of its folder"},
        {"a server that never greets", silent.address(), password, QStringLiteral("incoming/"),
         HealthState::Fail, "The server did not greet within 2 s"},
        {"a refused port", QStringLiteral("127.0.0.1:%1").arg(unusedLoopbackPort()), password,
         QStringLiteral("incoming/"), HealthState::Fail, "Cannot connect"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Timed per case, so a probe that hangs past its own time-out fails the 8000 ms bound.
        QElapsedTimer clock;
        clock.start();
        const HealthResult r = HealthProbes::ftpLogon(settings, c.server, QStringLiteral("ann"), c.password,
                                                      c.remotePath, NoStop);
        EXPECT_EQ(r.state, c.state) << text(r);
        EXPECT_TRUE(r.detail.contains(QString::fromUtf8(c.detail))) << text(r);
        EXPECT_FALSE(r.detail.contains(password)) << text(r);
        EXPECT_LT(clock.elapsed(), 8000);
    }
    expectNoTransfer(ftp);
    // Across all cases the probe must have changed folder at least once and said QUIT, so it
    // really logs on, yet goes no further.
    EXPECT_TRUE(ftp.commands().contains(QLatin1String("QUIT")));
    EXPECT_TRUE(ftp.commands().contains(QLatin1String("CWD")));
}

TEST_F(FormAddressProbe, ARecipientIsNotCheckedWhenNoNameServerAnswers)
{
    ProbeSettings settings;
    // Nothing listens at this port, so no DNS answer can come. The 1 s time-out keeps the wait
    // well under the 10 s bound checked below.
    settings.nameServer = QStringLiteral("127.0.0.1:%1").arg(unusedLoopbackPort());
    settings.dnsTimeOutSeconds = 1;
    QElapsedTimer clock;
    clock.start();
    const HealthResult unchecked =
        HealthProbes::mailRecipient(settings, QStringLiteral("submit@downloads.example"));
    // A well-formed address whose domain cannot be checked is still Ok, with the reason given in
    // the detail.
    EXPECT_EQ(unchecked.state, HealthState::Ok) << text(unchecked);
    EXPECT_EQ(unchecked.detail, QStringLiteral("Well formed; domain not checked: no name server answered"));
    EXPECT_LT(clock.elapsed(), 10000);
    // A malformed address fails on its form alone, with the reason after "Malformed address: ".
    const HealthResult malformed =
        HealthProbes::mailRecipient(settings, QStringLiteral("submit at downloads"));
    EXPECT_EQ(malformed.state, HealthState::Fail);
    EXPECT_TRUE(malformed.detail.startsWith(QLatin1String("Malformed address: "))) << text(malformed);
}

/// sendora-cli doctor over a data tree whose sites post to the test servers.
class DoctorCli : public ::testing::Test
{
protected:
    // The three servers are started by their member initializers before SetUp runs; SetUp only
    // asserts that they came up, then writes settings and sites that use their ports.
    void SetUp() override
    {
        ASSERT_TRUE(m_web.started()) << m_web.problem().toStdString();
        ASSERT_TRUE(m_ftp.started()) << m_ftp.problem().toStdString();
        ASSERT_TRUE(m_mail.started()) << m_mail.problem().toStdString();
        // The run's SMTP settings point at the test mail server, so the check that it received no
        // command shows that the doctor never contacts it.
        m_tree.writeSettings({QStringLiteral("SMTP=127.0.0.1"),
                              QStringLiteral("SMTPPORT=%1").arg(m_mail.port()),
                              QStringLiteral("HTTPTimeOut=10")});
        // The FTP password is the company's contact e-mail, as an anonymous
        // login gives it: the probe must expand it as the run does.
        m_tree.writeBytes(QStringLiteral("sites/Alive HTTP_NEW.scp"),
                          "name=%APPNAME%&version=%APPVERSION%&cat=x\r\n");
        // Alive's script sends the same three fields as the drift test, and its web page is
        // /page/same, so form-drift is Ok. Its FTP logon uses the password that m_ftp accepts.
        m_tree.addSite({QStringLiteral("Alive"),
                        {QStringLiteral("USE_HTTP_POST=1"),
                         QStringLiteral("HTTP_NEW_SCRIPT_URL=") + m_web.url(QStringLiteral("/submit")),
                         QStringLiteral("SITES_WEB_URL=") + m_web.url(QStringLiteral("/page/same")),
                         QStringLiteral("USE_FTP_UPLOAD=1"), QStringLiteral("FTP_SERVER=") + m_ftp.address(),
                         QStringLiteral("LOGIN_NAME=ann"), QStringLiteral("LOGIN_PASSWORD=%CONTEMAIL%"),
                         QStringLiteral("REMOTE_PATH=\\incoming/")}});
        // Gone posts to a handler that answers 410, which gives the failing form-new row.
        m_tree.addSite({QStringLiteral("Gone"),
                        {QStringLiteral("USE_HTTP_POST=1"),
                         QStringLiteral("HTTP_NEW_SCRIPT_URL=") + m_web.url(QStringLiteral("/status/410"))},
                        QStringLiteral("New"),
                        QStringLiteral("N/A"),
                        QStringLiteral("N/A"),
                        QStringLiteral("N")});
        // Mailer's recipient is malformed, so its mail probe fails without any name server or SMTP
        // contact.
        m_tree.addSite({QStringLiteral("Mailer"),
                        {QStringLiteral("USE_EMAIL=1"), QStringLiteral("EMAIL_TONAME=submissions at mailer")},
                        QStringLiteral("New"),
                        QStringLiteral("N/A"),
                        QStringLiteral("N/A"),
                        QStringLiteral("N")});
    }

    // Runs the CLI with m_home as its home folder, passing --data-root before the subcommand and
    // the test's arguments after "doctor".
    CliResult doctor(const QStringList &arguments)
    {
        return runCli(m_home.path(),
                      QStringList{QStringLiteral("--data-root"), m_tree.path(), QStringLiteral("doctor")} +
                          arguments);
    }

    // Reduces the JSON results to "site probe state" rows. Output that is no JSON parses to an
    // empty object and gives no rows, so the comparison fails and prints the output.
    static QStringList rows(const CliResult &result)
    {
        QStringList rows;
        const QJsonArray results =
            QJsonDocument::fromJson(result.rawOut).object().value(QStringLiteral("results")).toArray();
        for (const QJsonValue &v : results) {
            const QJsonObject o = v.toObject();
            rows << o.value(QStringLiteral("site")).toString() + QLatin1Char(' ') +
                        o.value(QStringLiteral("probe")).toString() + QLatin1Char(' ') +
                        o.value(QStringLiteral("state")).toString();
        }
        return rows;
    }

    HealthTestServer m_web;
    // The FTP server accepts only this password, so the expected "Alive ftp ok" row holds only if
    // the probe's expansion of %CONTEMAIL% yields it.
    FtpTestServer m_ftp{[] {
        FtpTestServer::Options o;
        o.password = QStringLiteral("me@acme.test");
        o.logCommands = true;
        return o;
    }()};
    TestMailServer m_mail;
    RunDataTree m_tree;
    // A fresh temporary folder serves as the CLI's home, so nothing outside the test affects or
    // keeps its state.
    QTemporaryDir m_home;
};

TEST_F(DoctorCli, ProbesEveryEngineAndFailsWhenOneFails)
{
    // Any failing probe makes the exit code 1. Rows come in the order the sites were added, with
    // each site's probes in a fixed order, even with two jobs.
    const CliResult all = doctor({QStringLiteral("--json"), QStringLiteral("--jobs"), QStringLiteral("2")});
    EXPECT_EQ(all.exitCode, 1) << all.err.toStdString();
    EXPECT_EQ(rows(all),
              (QStringList{QStringLiteral("Alive form-new ok"), QStringLiteral("Alive form-drift ok"),
                           QStringLiteral("Alive ftp ok"), QStringLiteral("Gone form-new fail"),
                           QStringLiteral("Mailer mail fail")}))
        << all.out.toStdString();
    const QJsonObject summary = QJsonDocument::fromJson(all.rawOut).object();
    // Three sites and two failing rows: Gone's form-new and Mailer's mail.
    EXPECT_EQ(summary.value(QStringLiteral("sites")).toInt(), 3);
    EXPECT_EQ(summary.value(QStringLiteral("fail")).toInt(), 2);

    // One site, as lines; and an application's list, which posts to Alive only.
    const CliResult one = doctor({QStringLiteral("--site"), QStringLiteral("gone")});
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_TRUE(one.out.startsWith(QStringLiteral("Gone\tform-new\tfail\t") +
                                   m_web.url(QStringLiteral("/status/410")) +
                                   QStringLiteral("\t410 Status to HEAD: the form handler is gone\n")))
        << one.out.toStdString();
    EXPECT_TRUE(one.out.endsWith(QLatin1String("1 sites, 1 probes: 0 ok, 0 warn, 1 fail\n")))
        << one.out.toStdString();
    // The application's list reaches Alive only, whose probes are all Ok, so the exit code is 0.
    const CliResult posted =
        doctor({QStringLiteral("--app"), QStringLiteral("Tool"), QStringLiteral("--json")});
    EXPECT_EQ(posted.exitCode, 0) << posted.err.toStdString();
    EXPECT_EQ(rows(posted),
              (QStringList{QStringLiteral("Alive form-new ok"), QStringLiteral("Alive form-drift ok"),
                           QStringLiteral("Alive ftp ok")}));

    // These checks cover all three doctor runs: no post, no transfer, and not one SMTP command,
    // since the mail probe judges the address without the server.
    expectNothingPosted(m_web);
    expectNoTransfer(m_ftp);
    EXPECT_EQ(m_mail.messageCount(), 0);
    EXPECT_TRUE(m_mail.commands().isEmpty()) << m_mail.commands().toStdString();
}

TEST_F(DoctorCli, RefusesWrongUse)
{
    // Every wrong use exits with code 2 and a message naming the subcommand and the option. "0"
    // and "many" share the same range message.
    const CliRefusal refusals[] = {
        {{QStringLiteral("--app"), QStringLiteral("Tool"), QStringLiteral("--site"), QStringLiteral("Alive")},
         2,
         QStringLiteral("sendora-cli doctor: --site: cannot be given with --app")},
        {{QStringLiteral("--jobs"), QStringLiteral("0")},
         2,
         QStringLiteral("sendora-cli doctor: --jobs: must be a number from 1 to 32")},
        {{QStringLiteral("--jobs"), QStringLiteral("many")},
         2,
         QStringLiteral("sendora-cli doctor: --jobs: must be a number from 1 to 32")},
        {{QStringLiteral("--site"), QStringLiteral("Nowhere")},
         2,
         QStringLiteral("sendora-cli doctor: --site: no site named Nowhere")},
    };
    for (const CliRefusal &refusal : refusals) {
        SCOPED_TRACE(refusal.arguments.join(QLatin1Char(' ')).toStdString());
        expectRefusal(doctor(refusal.arguments), refusal);
    }
    // No request reached the web server, so each refusal comes before any probe runs.
    EXPECT_TRUE(m_web.requests().isEmpty());
}

} // namespace
