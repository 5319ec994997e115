/*
 * Talks to the account server over the HTTP client. GetAccountList fetches a list page that
 * ParseAccountList turns into accounts. RequestAccount posts a BhsNewAccount form whose answer
 * ParseNewAccountId reads. AssignBhsId then stores the chosen ID on the workspace's company. Both
 * exchanges share one client, one response buffer and the posting flag, and that flag picks the
 * status wording the client's signals are translated into.
 */
#include "BhsAccounts.h"

#include "platform/AnsiText.h"
#include "store/CompanyProfile.h"
#include "store/Workspace.h"

namespace {

const QString ConnectingText = QStringLiteral("(Connecting to BHS Server)");

QByteArray formEncoded(const QString &value)
{
    // The blank is excluded from percent-encoding and then turned into '+', so "A&B Co" becomes
    // "A%26B+Co".
    QByteArray encoded = AnsiText::encode(value).toPercentEncoding(" ");
    encoded.replace(' ', '+');
    return encoded;
}

QStringList responseLines(const QString &response)
{
    QString text = response;
    // CRLF is folded first so it does not become two breaks; lone CRs are folded next, and a final
    // newline leaves no empty last line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

BhsNewAccount BhsNewAccount::fromCompany(const CompanyProfile &company)
{
    BhsNewAccount form;
    // Each field is cut to the length the form accepts; state and country join with "/", so "TX"
    // and "USA" give "TX/USA", cut to 25 characters.
    form.companyName = company.CONAME.left(50);
    form.address1 = company.CADDR.left(50);
    form.city = company.CCITY.left(50);
    form.stateCountry = (company.CSTATE + QLatin1Char('/') + company.CCOUNTRY).left(25);
    form.zipCode = company.CZIP.left(10);
    form.phone = company.CPHONE.left(50);
    form.email = company.CCMAIL.left(255);
    form.webSite = company.CURL.left(255);
    return form;
}

bool BhsNewAccount::CheckRequiredFields() const
{
    // Address2, FTP site and web site are optional and are not checked here.
    for (const QString *field : {&companyName, &address1, &city, &stateCountry, &zipCode, &phone, &email}) {
        if (field->isEmpty())
            return false;
    }
    return true;
}

void BhsNewAccount::fillEmptyFields()
{
    if (address2.isEmpty())
        address2 = QStringLiteral(" ");
    if (ftpSite.isEmpty())
        ftpSite = QStringLiteral("none");
    if (webSite.isEmpty())
        webSite = QStringLiteral("none");
}

QByteArray BhsNewAccount::formBody() const
{
    const QList<QPair<const char *, const QString *>> pairs = {
        {"name=", &companyName},   {"Address1=", &address1}, {"Address2=", &address2}, {"City=", &city},
        {"State=", &stateCountry}, {"Zipcode=", &zipCode},   {"phone=", &phone},       {"email=", &email},
        {"FTPSite=", &ftpSite},    {"WebSite=", &webSite},
    };
    QByteArray body;
    // Each pair ends with '&', so the closing "add=" pair needs no separator of its own.
    for (const auto &[key, value] : pairs)
        body += key + formEncoded(*value) + '&';
    return body + "add=" + formEncoded(QStringLiteral(" Submit"));
}

BhsLookup::BhsLookup(const QString &baseUrl, QObject *parent) : QObject(parent), m_baseUrl(baseUrl)
{
    // Trailing slashes are stripped so appending "/additem1.asp" never yields a double slash.
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
    connect(&m_http, &HttpClient::sending, this, [this] {
        emit statusChanged(ConnectingText);
        // Sending first reports the connecting line, then the wording for a post or a query.
        emit statusChanged(m_posting ? QStringLiteral("(Sending Data To BHS Server)")
                                     : QStringLiteral("Sending Query"));
    });
    connect(&m_http, &HttpClient::progress, this, [this](int, qint64 bytes) {
        emit statusChanged(QString::number(bytes) +
                           (m_posting ? QStringLiteral(" bytes") : QStringLiteral(" bytes received")));
    });
    connect(&m_http, &HttpClient::errorOccurred, this,
            [this] { emit statusChanged(QStringLiteral("(Connection Error)")); });
    connect(&m_http, &HttpClient::finished, this, [this](bool done) {
        if (done) {
            // The body is kept only on success; after a failure the response stays as cleared by
            // exchange.
            m_response = m_http.bodyText();
            if (!m_posting)
                emit statusChanged(QStringLiteral("(Parsing Data From BHS)"));
        }
        emit finished(done);
    });
}

void BhsLookup::exchange(bool post)
{
    m_posting = post;
    // Clearing first means a failed exchange never leaves the previous answer in response().
    m_response.clear();
    m_http.setUrl(m_baseUrl + (post ? QStringLiteral("/additem2.asp") : QStringLiteral("/additem1.asp")));
    post ? m_http.startPost() : m_http.startGet();
}

void BhsLookup::GetAccountList()
{
    exchange(false);
}

void BhsLookup::RequestAccount(const BhsNewAccount &form)
{
    // The body must be set before exchange starts the post.
    m_http.setPostData(form.formBody());
    exchange(true);
}

QList<BhsAccount> BhsLookup::ParseAccountList(const QString &response)
{
    QList<BhsAccount> accounts;
    const QString quote = QStringLiteral("\"");
    for (QString line : responseLines(response)) {
        if (!line.startsWith(QLatin1String("<option value=")) || line.contains(QLatin1String("value=\"0\"")))
            continue;
        // The text through the first quote is dropped, then the ID ends at the next quote;
        // `<option value="12">Acme</option>` gives ID "12" and name "Acme</option>".
        line.remove(0, line.indexOf(quote) + 1);
        const qsizetype close = line.indexOf(quote);
        const QString id = close < 0 ? QString() : line.left(close);
        line.remove(0, line.indexOf(QLatin1Char('>')) + 1);
        accounts.append({line, id});
    }
    return accounts;
}

QString BhsLookup::ParseNewAccountId(const QString &response)
{
    const QString mark = QStringLiteral("value=\"");
    for (const QString &line : responseLines(response)) {
        const qsizetype at = line.indexOf(mark);
        if (at < 0)
            continue;
        const QString rest = line.mid(at + mark.size());
        const qsizetype close = rest.indexOf(QLatin1Char('"'));
        // The first line that holds the mark decides: without a closing quote the result is empty
        // and later lines are not searched.
        return close < 0 ? QString() : rest.left(close);
    }
    return {};
}

void BhsLookup::AssignBhsId(Workspace &workspace, const QString &id)
{
    workspace.company.BHSID = id;
    // The company is flagged as changed along with its new ID.
    workspace.companyChanged = true;
}
