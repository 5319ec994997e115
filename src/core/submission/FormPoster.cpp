#include "FormPoster.h"

#include "RunExpansion.h"
#include "SubmissionLog.h"
#include "engines/EngineLibrary.h"
#include "engines/TextHelpers.h"
#include "platform/AnsiText.h"
#include "store/ProgramSettings.h"
#include "store/SettingsStore.h"

#include <optional>

namespace {

/// Blanks and control characters off both ends of a GET address.
QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

/// The POST body: the data split into lines at CR LF, CR or LF, each line
/// (the last one too) followed by CR LF, in the program's 8-bit code page.
QByteArray postBody(const QString &data)
{
    QByteArray body;
    for (const QString &line : AnsiText::splitLines(data))
        body += AnsiText::encode(line) + "\r\n";
    return body;
}

} // namespace

FormPoster::FormPoster(EngineLibrary &engines, SubmissionLog &log, QObject *parent)
    : QObject(parent), m_engines(engines), m_log(log)
{
    connect(&m_client, &HttpClient::sending, this,
            [this] { m_log.AddLogLine(QStringLiteral("[Starting Transfer]")); });
    connect(&m_client, &HttpClient::progress, this,
            [this](int, qint64 bytes) { emit httpBytesChanged(bytes); });
    connect(&m_client, &HttpClient::errorOccurred, this, &FormPoster::clientError);
    connect(&m_client, &HttpClient::finished, this, &FormPoster::answered);
}

PasswordNotice FormPoster::ConfigureHttpClient(ProgramSettings &settings, SettingsStore &store)
{
    return ConfigureClient(m_client, settings, store);
}

PasswordNotice FormPoster::ConfigureClient(HttpClient &client, ProgramSettings &settings,
                                           SettingsStore &store)
{
    HttpClient::ensureNetworkLayer();
    client.setTimeOut(settings.HTTPTimeOut);
    if (!settings.usesProxy()) {
        client.setProxy(QString());
        client.setProxyCredentials(QString(), QString());
        return {};
    }
    client.setProxy(settings.PROXY + QLatin1Char(':') + settings.PORT);
    const PasswordNotice notice = store.ProvideProxyPassword(settings);
    client.setProxyCredentials(settings.PROXYUSERNAME,
                               settings.PROXYUSERNAME.isEmpty() ? QString() : settings.PROXYPASSWORD);
    return notice;
}

void FormPoster::PostHttp(bool isNew)
{
    if (m_busy)
        return;
    m_busy = true;
    const SiteEngine &engine = m_engines.engine();
    m_site = engine.Name;
    const QString &site = m_site;
    setXfer({});
    emit httpStatusChanged(QStringLiteral("Preparing to Post to ") + site);

    // An address that cannot be expanded is used as it stands. What the
    // expansion put in goes out as a browser sends it ("My Tool" as
    // "My%20Tool"), or a blank would end the request line early.
    const QString urlTemplate = isNew ? engine.HTTP_NEW_SCRIPT_URL : engine.HTTP_UPDATE_SCRIPT_URL;
    const QString url =
        HttpClient::encodedAddress(expandForRun(m_engines, urlTemplate).value_or(urlTemplate));

    const QString script = TrimLeadingBlanks(isNew ? engine.HTTP_NEW : engine.HTTP_UPDATE);
    const QString unable = QStringLiteral("Unable to post HTTP to: ") + site;
    if (script.isEmpty()) {
        const QString noScript = QStringLiteral("No Engine Script For HTTP Post For: ") + site;
        m_log.AddRunLogLine(noScript);
        m_log.AddLogLine(noScript);
        m_log.AddRunLogLine(unable);
        finishLater(false);
        return;
    }
    const std::optional<QString> expanded = expandForRun(m_engines, script);
    if (!expanded) {
        m_log.AddLogLine(QStringLiteral("SCRIPT ERROR FOR ") + site);
        m_log.AddRunLogLine(unable);
        finishLater(false);
        return;
    }

    emit httpStatusChanged(QStringLiteral("HTTP Posting: ") + site);
    // Only blanks are encoded; the engine's script carries the rest as the site wants it.
    const QString data = EncodeBlanks(*expanded);
    const QString postData = QStringLiteral("Post Data: ") + data;
    const bool isGet = engine.HTTP_POST_TYPE == SiteEngine::Get;
    if (isGet) {
        // The engine's address ends in "?" or the script starts with it.
        m_client.setUrl(trimControls(FlattenLineBreaks(url + data)));
    } else {
        m_client.setUrl(url);
        m_client.setPostData(postBody(data));
    }
    m_log.AddLogLine(postData);
    if (m_dryRun) {
        finishLater(writeDryRun(!isGet));
        return;
    }
    if (!(isGet ? m_client.startGet() : m_client.startPost()))
        finishLater(postingError());
}

void FormPoster::finishLater(bool ok)
{
    QMetaObject::invokeMethod(
        this,
        [this, ok] {
            m_busy = false;
            emit finished(ok);
        },
        Qt::QueuedConnection);
}

void FormPoster::answered(bool ok)
{
    if (!m_busy)
        return;
    const QString &site = m_site;
    if (!ok) {
        m_busy = false;
        emit finished(postingError());
        return;
    }
    const QStringList document = AnsiText::splitLines(m_client.bodyText());
    // A long answer is kept (and shown) only in part; the page says so.
    if (m_client.bodyCut())
        m_log.AddLogLine(QStringLiteral("[answer cut at ") + HttpClient::sizeText(m_client.keptBytes()) +
                         QLatin1Char(']'));
    // A site that refuses the submission answers with an error status; the
    // user sees its error page in the report all the same.
    if (m_client.statusCode() >= 400) {
        QString status = QStringLiteral("HTTP ") + QString::number(m_client.statusCode());
        if (!m_client.reasonPhrase().isEmpty())
            status += QLatin1Char(' ') + m_client.reasonPhrase();
        clientError(status);
        setXfer(document);
        m_busy = false;
        emit finished(postingError());
        return;
    }

    const QString completed = QStringLiteral("Completed HTTP Post to: ") + site;
    m_log.AddLogLine(QStringLiteral("[End Transfer]"));
    m_log.AddLogLine(completed);
    setXfer(document);
    emit httpStatusChanged(QStringLiteral("Posted on ") + site);
    m_log.AddRunLogLine(completed);
    emit statusesIdle();
    m_busy = false;
    emit finished(true);
}

bool FormPoster::writeDryRun(bool isPost)
{
    const QByteArray request = m_client.requestText(isPost);
    if (request.isEmpty()) {
        clientError(HttpClient::invalidUrlText());
        return postingError();
    }
    m_log.AddLogLine(QStringLiteral("[Dry run: this request was not sent]"));
    for (const QString &line : AnsiText::splitLines(AnsiText::decode(request)))
        m_log.AddLogLine(line);
    const QString line = QStringLiteral("Dry run: HTTP post written for: ") + m_site;
    m_log.AddRunLogLine(line);
    emit statusesIdle();
    return true;
}

void FormPoster::setXfer(const QStringList &lines)
{
    m_xfer = lines;
    emit xferChanged(m_xfer);
}

void FormPoster::clientError(const QString &message)
{
    const QString line = QStringLiteral("ERROR:  [") + message + QLatin1Char(']');
    m_log.AddLogLine(line);
    m_log.AddRunLogLine(line);
}

bool FormPoster::postingError()
{
    const QString line = QStringLiteral("Posting Error - (") + m_site + QLatin1Char(')');
    m_log.AddRunLogLine(line);
    m_log.AddLogLine(line);
    return false;
}
