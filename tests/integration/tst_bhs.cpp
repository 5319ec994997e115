/*
 * Checks the account lookup's two exchanges against a loopback recording server that serves both
 * pages as files. The account list is fetched with a plain GET and parsed into name and id pairs.
 * A new account is sent as a form POST, and its reply yields the new id. exchange() starts each
 * one and waits for finished, while the status texts emitted along the way are collected and
 * checked. A lookup aimed at a port with no listener must fail with an empty response.
 */
#include "CoreApplication.h"
#include "LoopbackServers.h"
#include "SignalWait.h"

#include "services/BhsAccounts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

/// The account server on loopback: its two pages are files of the recording server.
class BhsExchangeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }

    /// Runs one exchange of the lookup to its end: true when it succeeded.
    static bool exchange(BhsLookup &lookup, const std::function<void()> &start)
    {
        // waitForSignal gives no value when finished never came; that case is reported as a
        // failure and counts as false.
        const std::optional<bool> done = waitForSignal(lookup, &BhsLookup::finished, start);
        if (!done)
            ADD_FAILURE() << "the exchange did not end";
        return done.value_or(false);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString();
        // additem1 lists accounts as options; the placeholder with value 0 does not appear in the
        // parsed result below.
        m_server.serveFile(q("additem1.asp"), "<option value=\"0\">pick</option>\r\n"
                                              "<option value=\"1234\">Acme Software</option>\r\n");
        m_server.serveFile(q("additem2.asp"), "<html>\r\n<input name=id value=\"4711\">\r\n</html>\r\n");
    }
    RecordingHttpServer m_server;
};

TEST_F(BhsExchangeTest, ListIsAPlainGetAndNewAccountAFormPost)
{
    BhsLookup lookup(m_server.url(q("/files/")));
    QStringList statuses;
    QObject::connect(&lookup, &BhsLookup::statusChanged, [&](const QString &s) { statuses.append(s); });
    ASSERT_TRUE(exchange(lookup, [&] { lookup.GetAccountList(); }))
        << lookup.httpClient().errorMessage().toStdString();
    EXPECT_EQ(BhsLookup::ParseAccountList(lookup.response()),
              (QList<BhsAccount>{{q("Acme Software</option>"), q("1234")}}));
    const QByteArray host = "127.0.0.1:" + QByteArray::number(m_server.port());
    // The first recorded request: a GET carrying only the Host, Accept and Connection headers.
    EXPECT_EQ(m_server.request(1), "GET /files/additem1.asp HTTP/1.1\r\nHost: " + host +
                                       "\r\nAccept: */*\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(statuses.first(), q("(Connecting to BHS Server)"));
    EXPECT_EQ(statuses.at(1), q("Sending Query"));
    EXPECT_TRUE(statuses.contains(q("(Parsing Data From BHS)")));
    EXPECT_FALSE(statuses.filter(q(" bytes received")).isEmpty());

    BhsNewAccount form{
        q("Smith & Sons"), q("1 Main St"), q(""), q("Springfield"), q("OR/US"), q("97477"), q("555-0100"),
        q("s@x.us"),       q(""),          q("")};
    // The empty fields are filled: Address2 goes out as a single space (+), and FTPSite and
    // WebSite go out as none, as the body below shows.
    form.fillEmptyFields();
    statuses.clear();
    ASSERT_TRUE(exchange(lookup, [&] { lookup.RequestAccount(form); }));
    EXPECT_EQ(BhsLookup::ParseNewAccountId(lookup.response()), q("4711"));
    // In the form body & becomes %26, / becomes %2F, @ becomes %40 and spaces become +.
    const QByteArray body =
        "name=Smith+%26+Sons&Address1=1+Main+St&Address2=+&City=Springfield&State=OR%2FUS&"
        "Zipcode=97477&phone=555-0100&email=s%40x.us&FTPSite=none&WebSite=none&add=+Submit";
    EXPECT_EQ(m_server.request(2),
              "POST /files/additem2.asp HTTP/1.1\r\nHost: " + host +
                  "\r\nConnection: close\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(statuses.contains(q("(Sending Data To BHS Server)")));
    EXPECT_FALSE(statuses.filter(QRegularExpression(q("^\\d+ bytes$"))).isEmpty())
        << statuses.join(q("|")).toStdString();
}

TEST_F(BhsExchangeTest, NoConnectionFailsTheExchange)
{
    // A port where nothing listens, so the connection fails.
    BhsLookup lookup(q("http://127.0.0.1:%1").arg(unusedLoopbackPort()));
    QStringList statuses;
    QObject::connect(&lookup, &BhsLookup::statusChanged, [&](const QString &s) { statuses.append(s); });
    EXPECT_FALSE(exchange(lookup, [&] { lookup.GetAccountList(); }));
    EXPECT_TRUE(lookup.response().isEmpty());
    EXPECT_EQ(statuses.last(), q("(Connection Error)"));
}

} // namespace
