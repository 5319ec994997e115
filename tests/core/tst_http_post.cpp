/*
 * Drives the form poster through HttpPostFixture and checks what it logs, shows and sends when a
 * post cannot go ahead: a missing or broken engine script, an address it will not accept, and how
 * the HTTP client is set up from the settings. Each case resets the RecordingLog so runLog and
 * page hold only that case's lines. The status signal is watched only for the length of one post,
 * and every failing case must leave xfer empty.
 */
#include "HttpPostFixture.h"

namespace {

/// A key ring that counts how often it is read.
class CountingCredentialStore : public MemoryCredentialStore
{
public:
    // Counts every read before handing it to the memory store, so a test can tell whether the
    // proxy password was looked up at all.
    Result read(const QString &key) override
    {
        ++reads;
        return MemoryCredentialStore::read(key);
    }
    // Starts at zero; the proxy test builds a new store for each case, so the count covers one
    // configuration only.
    int reads = 0;
};

using HttpPostTest = HttpPostFixture;

} // namespace

TEST_F(HttpPostTest, ScriptProblemsFailTheSiteBeforeAnythingIsSent)
{
    // isNew is passed straight to post; the case comments say that with false the update script is
    // wanted, which this engine lacks even though HTTP_NEW is set.
    struct Case
    {
        const char *name;
        const char *newScript;
        bool isNew;
        QStringList runLog;
        QStringList page;
    };
    const Case cases[] = {
        {"blanks only", "   ", true,
         lines({"No Engine Script For HTTP Post For: Tucows", "Unable to post HTTP to: Tucows"}),
         lines({"No Engine Script For HTTP Post For: Tucows"})},
        // The update has its own script, and this engine has none.
        {"no update script", "name=%APPNAME%", false,
         lines({"No Engine Script For HTTP Post For: Tucows", "Unable to post HTTP to: Tucows"}),
         lines({"No Engine Script For HTTP Post For: Tucows"})},
        {"unknown variable", "name=%APPNAME%&x=%NOSUCH%", true, lines({"Unable to post HTTP to: Tucows"}),
         lines({"SCRIPT ERROR FOR Tucows"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the previous case's lines would still sit in runLog and page and
        // break the equality checks.
        m_log = RecordingLog();
        engine().HTTP_NEW = q(c.newScript);
        QStringList status;
        // The connection is kept so it can be cut right after the post, because the lambda holds
        // status by reference and must not outlive this loop pass.
        const QMetaObject::Connection watch = QObject::connect(&form(), &FormPoster::httpStatusChanged,
                                                               [&](const QString &text) { status << text; });
        // The address is never reached: the script failure ends the post first, so only the
        // "Preparing" status is emitted and xfer stays empty.
        EXPECT_FALSE(post(q("http://127.0.0.1:9/form"), c.isNew));
        QObject::disconnect(watch);
        EXPECT_EQ(m_log.runLog, c.runLog);
        EXPECT_EQ(m_log.page, c.page);
        EXPECT_EQ(status, lines({"Preparing to Post to Tucows"}));
        EXPECT_TRUE(form().xfer().isEmpty());
    }
}

TEST_F(HttpPostTest, AddressesOtherThanHttpAndHttpsFailAsInvalidUrl)
{
    // Each address is refused before any request. The page expectation below shows the post data
    // line is written before the address is checked.
    const char *const urls[] = {
        "ftp://forms.example/add",
        "http:/forms.example/add",
        "forms.example/add",
        "",
        "http:///add",
        // User information would be sent as an Authorization line.
        "http://ann:pw@forms.example/add",
        // Control characters would break the request line.
        "http://forms.example/add\r\nX-Added: 1",
        "http://forms.example/add?a=\tb",
        // An address that cannot be expanded is used as it stands.
        "%NOSUCH%/add",
    };
    for (const char *url : urls) {
        SCOPED_TRACE(url);
        m_log = RecordingLog();
        EXPECT_FALSE(post(q(url)));
        EXPECT_EQ(m_log.runLog, lines({"ERROR:  [Invalid URL]", "Posting Error - (Tucows)"}));
        EXPECT_EQ(m_log.page, lines({"Post Data: name=My%20Tool&ver=1.0", "ERROR:  [Invalid URL]",
                                     "Posting Error - (Tucows)"}));
        // Besides the log lines, the client itself holds "Invalid URL" as its error text after
        // each refused address.
        EXPECT_EQ(client().errorMessage(), q("Invalid URL"));
    }
}

TEST_F(HttpPostTest, ConfigureHttpClientUsesAProxyOfFourCharactersAndReadsThePasswordOnlyForItsUser)
{
    struct Case
    {
        const char *proxy;
        const char *user;
        const char *expectedProxy;
        const char *expectedUser;
        int reads;
    };
    // The cases pin the rules: a proxy shorter than four characters is dropped, the port is joined
    // as host:port ("prox" gives "prox:3128"), and the user name, with its one password read, is
    // kept only when a proxy is used and the name is not empty.
    const Case cases[] = {
        {"", "ann", "", "", 0},
        {"abc", "ann", "", "", 0},
        {"prox", "", "prox:3128", "", 0},
        {"proxy.lan", "ann", "proxy.lan:3128", "ann", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proxy);
        // A fresh store per case, so reads counts only the look-ups of this configuration.
        CountingCredentialStore credentials;
        credentials.write(q("PROXYPASSWORD"), q("s3cret"));
        m_settings.PROXY = q(c.proxy);
        m_settings.PORT = q("3128");
        m_settings.PROXYUSERNAME = q(c.user);
        m_settings.HTTPTimeOut = 25;
        // The settings store reads the password through the counting store given here, which is
        // how the test sees the read.
        SettingsStore store(m_root.file(q("settings.dat")), credentials);
        form().ConfigureHttpClient(m_settings, store);
        EXPECT_EQ(client().proxy(), q(c.expectedProxy));
        EXPECT_EQ(client().proxyUserName(), q(c.expectedUser));
        EXPECT_EQ(credentials.reads, c.reads);
        // The timeout is passed through unchanged whatever the proxy case.
        EXPECT_EQ(client().timeOut(), 25);
    }
}
