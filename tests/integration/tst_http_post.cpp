#include "HttpPostFixture.h"
#include "LoopbackServers.h"

#include "platform/TransferLimits.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

/// The post of the fixture against the recording server on loopback.
class HttpPostServerTest : public HttpPostFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString(); }

    /// The run log and the site's page of a post that failed with `message`.
    void expectPostingError(const QString &message)
    {
        const QString error = q("ERROR:  [") + message + q("]");
        EXPECT_EQ(m_log.runLog, (QStringList{error, q("Posting Error - (Tucows)")}));
        ASSERT_GE(m_log.page.size(), 2);
        EXPECT_EQ(m_log.page.mid(m_log.page.size() - 2), (QStringList{error, q("Posting Error - (Tucows)")}));
    }

    QByteArray port() const { return QByteArray::number(m_server.port()); }

    RecordingHttpServer m_server;
    /// The server's page for a post it takes.
    const QStringList thanksPage =
        lines({"<html><body>", "<p>Thank you for your submission</p>", "</body></html>"});
};

} // namespace

TEST_F(HttpPostServerTest, TheServerReceivesExactlyTheRequestLinesInTheirOrder)
{
    struct Case
    {
        const char *name;
        int method;
        const char *url; // "P" stands for the server's port
        QString script;
        const char *proxy; // host; the recording server stands in for the proxy
        const char *proxyUser;
        QByteArray expected;
    };
    const QString form = q("name=%APPNAME%&ver=%APPVERSION%");
    const Case cases[] = {
        {"POST", SiteEngine::Post, "http://127.0.0.1:P/cgi-bin/add.cgi", form, "", "",
         "POST /cgi-bin/add.cgi HTTP/1.1\r\nHost: 127.0.0.1:P\r\nConnection: close\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 24\r\n\r\n"
         "name=My%20Tool&ver=1.0\r\n"},
        {"GET", SiteEngine::Get, "http://127.0.0.1:P/cgi-bin/add.cgi?", form, "", "",
         "GET /cgi-bin/add.cgi?name=My%20Tool&ver=1.0 HTTP/1.1\r\nHost: 127.0.0.1:P\r\nAccept: */*\r\n"
         "Connection: close\r\n\r\n"},
        // Every line of the body ends in CR LF; text beyond ASCII goes in the
        // engine files' code page.
        {"POST of two lines", SiteEngine::Post, "HTTP://127.0.0.1:P/add", q("a=%APPNAME%\nb=caf\u00e9 & co"),
         "", "",
         "POST /add HTTP/1.1\r\nHost: 127.0.0.1:P\r\nConnection: close\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 30\r\n\r\n"
         "a=My%20Tool\r\nb=caf\xE9%20&%20co\r\n"},
        // The line break becomes "%20"; "#" and the rest go out unchanged.
        {"GET of two lines", SiteEngine::Get, "http://127.0.0.1:P/add?", q("a=%APPNAME%\r\nb=C# caf\u00e9  "),
         "", "",
         "GET /add?a=My%20Tool%20b=C#%20caf\xE9%20%20 HTTP/1.1\r\nHost: 127.0.0.1:P\r\nAccept: */*\r\n"
         "Connection: close\r\n\r\n"},
        // A query may follow the host without a "/".
        {"GET without a path", SiteEngine::Get, "http://127.0.0.1:P", q("?x=1"), "", "",
         "GET /?x=1 HTTP/1.1\r\nHost: 127.0.0.1:P\r\nAccept: */*\r\nConnection: close\r\n\r\n"},
        // A proxy forwards by the Host line: it names the origin server.
        {"POST through a proxy with a user", SiteEngine::Post, "http://forms.example:8080/cgi-bin/add.cgi",
         form, "127.0.0.1", "ann",
         "POST http://forms.example:8080/cgi-bin/add.cgi HTTP/1.1\r\nHost: forms.example:8080\r\n"
         "Proxy-Authorization: Basic YW5uOnMzY3JldA==\r\nConnection: close\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 24\r\n\r\n"
         "name=My%20Tool&ver=1.0\r\n"},
        {"GET through a proxy", SiteEngine::Get, "http://forms.example/add.cgi?", form, "127.0.0.1", "",
         "GET http://forms.example/add.cgi?name=My%20Tool&ver=1.0 HTTP/1.1\r\nHost: forms.example\r\n"
         "Accept: */*\r\nConnection: close\r\n\r\n"},
        {"GET through a proxy with a user", SiteEngine::Get, "http://forms.example/add.cgi?", form,
         "127.0.0.1", "ann",
         "GET http://forms.example/add.cgi?name=My%20Tool&ver=1.0 HTTP/1.1\r\nHost: forms.example\r\n"
         "Proxy-Authorization: Basic YW5uOnMzY3JldA==\r\nAccept: */*\r\nConnection: close\r\n\r\n"},
        // What the expansion puts into the address goes out as a browser sends
        // it; the form data keeps its own rules.
        {"POST to an address that expands with blanks", SiteEngine::Post,
         " http://127.0.0.1:P/add?name=%APPNAME%&v=<%APPVERSION%>\"caf\u00e9\" ", q("x=%APPNAME%"), "", "",
         "POST /add?name=My%20Tool&v=%3C1.0%3E%22caf%E9%22 HTTP/1.1\r\nHost: 127.0.0.1:P\r\nConnection: "
         "close\r\n"
         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 13\r\n\r\nx=My%20Tool\r\n"},
        {"GET to an address that expands with blanks", SiteEngine::Get, "http://127.0.0.1:P/add/%APPNAME%?",
         form, "", "",
         "GET /add/My%20Tool?name=My%20Tool&ver=1.0 HTTP/1.1\r\nHost: 127.0.0.1:P\r\nAccept: */*\r\n"
         "Connection: close\r\n\r\n"},
        // A proxy setting shorter than 4 characters is none.
        {"proxy of three characters", SiteEngine::Get, "http://127.0.0.1:P/add?", form, "abc", "ann",
         "GET /add?name=My%20Tool&ver=1.0 HTTP/1.1\r\nHost: 127.0.0.1:P\r\nAccept: */*\r\n"
         "Connection: close\r\n\r\n"},
    };
    m_credentials.write(q("PROXYPASSWORD"), q("s3cret"));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_log = RecordingLog();
        engine().HTTP_POST_TYPE = c.method;
        engine().HTTP_NEW = c.script;
        m_settings.PROXY = q(c.proxy);
        m_settings.PORT = QString::number(m_server.port());
        m_settings.PROXYUSERNAME = q(c.proxyUser);
        EXPECT_TRUE(post(q(c.url).replace(q(":P"), q(":") + QString::number(m_server.port()))))
            << m_log.runLog.join(q("\n")).toStdString();
        EXPECT_EQ(m_server.request(++n), QByteArray(c.expected).replace(":P", ":" + port()));
    }
    EXPECT_EQ(m_server.requestCount(), n);
}

TEST_F(HttpPostServerTest, ASuccessfulPostLogsItsStepsAndKeepsTheAnswersLines)
{
    QStringList status;
    QList<qint64> bytes;
    QStringList xfer;
    int idle = 0;
    QObject::connect(&form(), &FormPoster::httpStatusChanged, [&](const QString &text) { status << text; });
    QObject::connect(&form(), &FormPoster::httpBytesChanged, [&](qint64 count) { bytes << count; });
    QObject::connect(&form(), &FormPoster::xferChanged, [&](const QStringList &list) { xfer = list; });
    QObject::connect(&form(), &FormPoster::statusesIdle, [&] { ++idle; });

    ASSERT_TRUE(post(m_server.url(q("/add"))));
    EXPECT_EQ(m_log.page, lines({"Post Data: name=My%20Tool&ver=1.0", "[Starting Transfer]", "[End Transfer]",
                                 "Completed HTTP Post to: Tucows"}));
    EXPECT_EQ(m_log.runLog, lines({"Completed HTTP Post to: Tucows"}));
    EXPECT_EQ(status, lines({"Preparing to Post to Tucows", "HTTP Posting: Tucows", "Posted on Tucows"}));
    EXPECT_EQ(idle, 1);
    EXPECT_EQ(form().xfer(), thanksPage);
    EXPECT_EQ(xfer, thanksPage);
    // The form's 24 bytes went out and the page came back.
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes.last(), 24 + (thanksPage.join(q("\r\n")) + q("\r\n")).size());
}

TEST_F(HttpPostServerTest, AnswersAreReadInEveryFramingAndNoRedirectIsFollowed)
{
    struct Case
    {
        const char *path;
        int method;
        QStringList document;
    };
    const Case cases[] = {
        {"/chunked?", SiteEngine::Get, lines({"<html><body>", "<p>In chunks</p>", "</body></html>"})},
        {"/continue", SiteEngine::Post, thanksPage},
        {"/no-length", SiteEngine::Post, thanksPage},
        // One byte every 0.1 seconds for 1.2 seconds, far below the minimal
        // rate but within the time-out of 5 seconds (a trickle that outlasts
        // it fails: see the hostile answers).
        {"/slow?", SiteEngine::Get, lines({"slow answer"})},
        {"/status/302", SiteEngine::Post, lines({"<html><body>", "<h1>302 Found</h1>", "</body></html>"})},
    };
    m_settings.HTTPTimeOut = 5;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        m_log = RecordingLog();
        engine().HTTP_POST_TYPE = c.method;
        EXPECT_TRUE(post(m_server.url(q(c.path)))) << m_log.runLog.join(q("\n")).toStdString();
        EXPECT_EQ(m_log.runLog, lines({"Completed HTTP Post to: Tucows"}));
        EXPECT_EQ(form().xfer(), c.document);
        EXPECT_EQ(m_server.requestCount(), ++n);
    }
}

TEST_F(HttpPostServerTest, TheAnswersTextIsReadInItsCharacterSet)
{
    struct Case
    {
        const char *path;
        const char *line;
    };
    const Case cases[] = {
        {"/page/utf-8/utf-8", "Caf\u00e9 \u20ac 5"},
        {"/page/none/utf-8", "Caf\u00e9 \u20ac 5"},
        // Not UTF-8 and not declared: the program's 8-bit code page.
        {"/page/none/cp1252", "Caf\u00e9 \u20ac 5"},
        {"/page/windows-1251/windows-1251", "\u041f\u0440\u0438\u0432\u0435\u0442"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(post(m_server.url(q(c.path))));
        EXPECT_EQ(form().xfer(), lines({c.line}));
    }
}

TEST_F(HttpPostServerTest, AnAnswerOf400OrAboveFailsTheSiteAndKeepsItsPage)
{
    struct Case
    {
        const char *path;
        const char *message;
        QStringList document;
    };
    const Case cases[] = {
        {"/status/404", "HTTP 404 Not Found",
         lines({"<html><body>", "<h1>404 Not Found</h1>", "</body></html>"})},
        {"/status/500", "HTTP 500 Internal Server Error",
         lines({"<html><body>", "<h1>500 Internal Server Error</h1>", "</body></html>"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        m_log = RecordingLog();
        EXPECT_FALSE(post(m_server.url(q(c.path))));
        expectPostingError(q(c.message));
        EXPECT_EQ(m_log.page.mid(0, 2), lines({"Post Data: name=My%20Tool&ver=1.0", "[Starting Transfer]"}));
        EXPECT_EQ(form().xfer(), c.document);
    }
}

TEST_F(HttpPostServerTest, TransportFailuresFailTheSiteWithTheClientsMessage)
{
    struct Case
    {
        const char *name;
        QString url;
        const char *message; // its start
    };
    const Case cases[] = {
        {"a server that stops answering", m_server.url(q("/stall")), "No answer from the server for 1 s"},
        {"a connection closed in the answer", m_server.url(q("/close-early")),
         "transfer closed with 980 bytes remaining to read"},
        {"nothing listening", QStringLiteral("http://127.0.0.1:%1/add").arg(unusedLoopbackPort()),
         "Failed to connect to 127.0.0.1 port"},
        // A name with a label longer than 63 characters fails the lookup
        // before any query leaves the machine.
        {"a name that cannot be looked up", q("http://") + QString(70, u'a') + q(".invalid/add"),
         "Error resolving remote host"},
    };
    m_settings.HTTPTimeOut = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_log = RecordingLog();
        EXPECT_FALSE(post(c.url));
        EXPECT_TRUE(client().errorMessage().startsWith(q(c.message)))
            << client().errorMessage().toStdString();
        expectPostingError(client().errorMessage());
        EXPECT_TRUE(form().xfer().isEmpty());
    }
}

TEST_F(HttpPostServerTest, SkipWhileWaitingForTheAnswerCancelsThePost)
{
    // The server never answers and the time-out is a minute: only the cancel ends the wait.
    QTimer::singleShot(200, &form(), [this] { client().cancel(); });
    EXPECT_FALSE(post(m_server.url(q("/stall"))));
    expectPostingError(q("Operation has been canceled"));
    EXPECT_FALSE(client().busy());
    // The client serves the next post as usual.
    m_log = RecordingLog();
    EXPECT_TRUE(post(m_server.url(q("/add"))));
}

TEST_F(HttpPostServerTest, ProxiesWithAndWithoutBasicAuthorization)
{
    const TinyProxy open;
    const TinyProxy guarded(q("ann"), q("s3cret"));
    ASSERT_TRUE(open.started()) << open.problem().toStdString();
    ASSERT_TRUE(guarded.started()) << guarded.problem().toStdString();
    struct Case
    {
        const char *name;
        const TinyProxy &proxy;
        const char *user;
        const char *password;
        const char *error; // null: the post succeeds
    };
    // A GET: tinyproxy refuses without reading a body, and a POST's body
    // would meet a closed connection.
    engine().HTTP_POST_TYPE = SiteEngine::Get;
    const Case cases[] = {
        {"open proxy", open, "", "", nullptr},
        {"right password", guarded, "ann", "s3cret", nullptr},
        {"wrong password", guarded, "ann", "wrong", "HTTP 401 Unauthorized"},
        {"no user", guarded, "", "", "HTTP 407 Proxy Authentication Required"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_log = RecordingLog();
        m_settings.PROXY = q("127.0.0.1");
        m_settings.PORT = QString::number(c.proxy.port());
        m_settings.PROXYUSERNAME = q(c.user);
        m_credentials.write(q("PROXYPASSWORD"), q(c.password));
        const bool posted = post(m_server.url(q("/add?")));
        if (c.error) {
            EXPECT_FALSE(posted);
            expectPostingError(q(c.error));
        } else {
            EXPECT_TRUE(posted) << m_log.runLog.join(q("\n")).toStdString();
            EXPECT_EQ(form().xfer(), thanksPage);
        }
        // The password reaches neither the report nor the run log.
        if (*c.password) {
            EXPECT_FALSE((m_log.page + m_log.runLog).join(q("\n")).contains(q(c.password)));
        }
    }
}

TEST_F(HttpPostServerTest, AProxyPasswordTheKeyRingCouldNotTakeIsUsedFromMemory)
{
    m_credentials.setAvailable(false);
    m_settings.PROXY = q("127.0.0.1");
    m_settings.PORT = QString::number(m_server.port());
    m_settings.PROXYUSERNAME = q("ann");
    m_settings.PROXYPASSWORD = q("kept");
    ASSERT_TRUE(post(q("http://forms.example/add")));
    // "ann:kept"
    EXPECT_TRUE(m_server.request().contains("\r\nProxy-Authorization: Basic YW5uOmtlcHQ=\r\n"));
}

TEST_F(HttpPostServerTest, SecureFormsArePostedWithVerifiedCertificates)
{
    const TestCertificate certificate(q("forms.test"));
    ASSERT_TRUE(certificate.made());
    const RecordingHttpServer secure(certificate.certificateFile(), certificate.keyFile());
    ASSERT_TRUE(secure.started()) << secure.problem().toStdString();
    const TinyProxy proxy;
    ASSERT_TRUE(proxy.started()) << proxy.problem().toStdString();
    const QString securePort = QString::number(secure.port());

    struct Case
    {
        const char *name;
        const char *url;
        bool trusted;
        bool viaProxy;
        const char *error; // null: the post succeeds; else the start of the message
    };
    const Case cases[] = {
        {"direct", "https://forms.test/add", true, false, nullptr},
        {"scheme in any letter case", "HtTpS://forms.test/add", true, false, nullptr},
        {"through a proxy by CONNECT", "https://forms.test/add", true, true, nullptr},
        {"unknown authority", "https://forms.test/add", false, false, "SSL certificate problem"},
        {"another host's certificate", "https://other.test/add", true, false,
         "SSL: no alternative certificate"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_log = RecordingLog();
        m_settings.PROXY = c.viaProxy ? q("127.0.0.1") : QString();
        m_settings.PORT = QString::number(proxy.port());
        client().setCaFile(c.trusted ? certificate.certificateFile() : QString());
        // The names lead to the loopback server; verification still checks them.
        client().setConnectTo(
            {q("forms.test:443:127.0.0.1:") + securePort, q("other.test:443:127.0.0.1:") + securePort});
        const bool posted = post(q(c.url));
        if (c.error) {
            EXPECT_FALSE(posted);
            EXPECT_TRUE(client().errorMessage().startsWith(q(c.error)))
                << client().errorMessage().toStdString();
            expectPostingError(client().errorMessage());
            continue;
        }
        ASSERT_TRUE(posted) << m_log.runLog.join(q("\n")).toStdString();
        EXPECT_EQ(form().xfer(), thanksPage);
        EXPECT_EQ(secure.request(++n),
                  QByteArray("POST /add HTTP/1.1\r\nHost: forms.test\r\nConnection: close\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 24\r\n\r\n"
                             "name=My%20Tool&ver=1.0\r\n"));
    }
}

// A server may send anything, for as long as it likes: memory keeps the first
// MiB of an answer (the page says when there was more), the post fails past
// 16 MiB or when the answer announces more, and a trickle is a stalled answer.
TEST_F(HttpPostServerTest, HostileAnswersStayBoundedInMemoryAndTime)
{
    struct Case
    {
        const char *path;
        QString error; // empty: the post succeeds
        bool cut;      // of a success: the answer was longer than what is kept
    };
    const QString tooLarge = HttpClient::tooLargeText(16 << 20);
    const Case cases[] = {
        {"/endless", tooLarge, false},     {"/huge-length", tooLarge, false},
        {"/one-line/40", tooLarge, false}, {"/line-breaks/20", tooLarge, false},
        {"/long/4096", {}, true},          {"/line-breaks/8", {}, true},
        {"/long/1024", {}, false},         {"/trickle", TransferLimits::tooSlowText(2), false},
    };
    m_settings.HTTPTimeOut = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        m_log = RecordingLog();
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(post(m_server.url(q(c.path))), c.error.isEmpty());
        // Unbounded, the endless answer and the trickle ran for minutes.
        EXPECT_LT(elapsed.elapsed(), 30000);
        EXPECT_LE(client().body().size(), 1 << 20);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(client().errorMessage(), c.error);
            expectPostingError(c.error);
            EXPECT_TRUE(form().xfer().isEmpty());
            continue;
        }
        EXPECT_EQ(client().bodyCut(), c.cut);
        EXPECT_EQ(m_log.page.contains(q("[answer cut at 1 MiB]")), c.cut)
            << m_log.page.join(q("\n")).toStdString();
        EXPECT_EQ(m_log.runLog, lines({"Completed HTTP Post to: Tucows"}));
        EXPECT_FALSE(form().xfer().isEmpty());
    }
}

TEST_F(HttpPostServerTest, ControlCharactersOfTheServersReasonPhraseShowVisibly)
{
    // ESC ] 0 ; ... BEL would retitle a terminal; 0x9D reads as a C1 control.
    EXPECT_FALSE(post(m_server.url(q("/control"))));
    expectPostingError(q("HTTP 500 Bad\\x1b]0;owned\\x07 Thing\\x9d"));
}
