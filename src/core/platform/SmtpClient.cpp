#include "SmtpClient.h"

#include "CurlRequest_p.h"
#include "MailMessage.h"
#include "VisibleText.h"
#include "WorkerThread.h"

#include <QPointer>

#include <atomic>
#include <functional>

#include <cstring>

namespace {

enum class Command
{
    None,
    Hello,
    StartTls,
    Auth,
    Mail,
    Rcpt,
    Data,
    Quit
};

Command commandOf(const QByteArray &line)
{
    const QByteArray upper = line.trimmed().toUpper();
    if (upper.startsWith("MAIL FROM:"))
        return Command::Mail;
    if (upper.startsWith("RCPT TO:"))
        return Command::Rcpt;
    if (upper == "DATA")
        return Command::Data;
    if (upper == "QUIT")
        return Command::Quit;
    if (upper.startsWith("EHLO") || upper.startsWith("HELO"))
        return Command::Hello;
    if (upper == "STARTTLS")
        return Command::StartTls;
    if (upper.startsWith("AUTH "))
        return Command::Auth;
    return Command::None; // the data of a login exchange
}

/// An envelope address as curl takes it: "<address>". Nothing when the text
/// cannot be one (empty, blanks or control characters inside, which would end
/// the command line early).
std::optional<QByteArray> envelopeAddress(const QString &text)
{
    QString address = text.trimmed();
    if (address.startsWith(QLatin1Char('<')) && address.endsWith(QLatin1Char('>')))
        address = address.mid(1, address.size() - 2);
    if (address.isEmpty())
        return std::nullopt;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return std::nullopt;
    }
    return '<' + address.toUtf8() + '>';
}

bool usableHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    for (const QChar c : host) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') || c == QLatin1Char('@') ||
            c == QLatin1Char('?') || c == QLatin1Char('#'))
            return false;
    }
    return true;
}

} // namespace

/// What a sending's thread and its client share: the way back to the client
/// while it waits for this sending, the cancel, and whether the server greeted.
struct SmtpClient::Link
{
    using Event = std::function<void(SmtpClient &)>;

    Link(SmtpClient *client, quint64 sending) : client(client), sending(sending), news(client) {}

    SmtpClient *const client;
    const quint64 sending;
    WorkerLink news;
    std::atomic<bool> cancel{false};
    std::atomic<bool> greeted{false};

    /// Runs `event` on the client's thread, in the order posted, while the
    /// client still waits for this sending (the end only while not canceled).
    void post(Event event, bool isEnd = false) { news.post(forClient(std::move(event), isEnd)); }
    /// The same for news that may wait a little: it goes with the next
    /// event posted, or once it has waited WorkerLink::HoldMs.
    void hold(Event event) { news.hold(forClient(std::move(event), false)); }
    /// Sends the news held long enough; returns how long the sending's thread
    /// may wait before it has to call again (at most `wantedMs`).
    long flushHeld(long wantedMs) { return news.flushHeld(WorkerLink::HoldMs, wantedMs); }
    /// The client no longer waits for this sending; what the sending told
    /// before still reaches it when `tellHeld` (a cancel, not the client's end).
    void detach(bool tellHeld)
    {
        cancel = true;
        if (tellHeld)
            news.close();
        else
            news.cut();
    }

private:
    std::function<void()> forClient(Event event, bool isEnd) const
    {
        return [c = client, s = sending, event = std::move(event), isEnd] {
            if (c->m_busy && c->m_sending == s && !(isEnd && c->m_cancelRequested))
                event(*c);
        };
    }
};

/// How a sending ended, as the client tells it.
struct SmtpClient::Ending
{
    enum class End
    {
        Sent,
        Error,
        Rejected,
        Refused
    } end = End::Error;
    QString reason;
    bool greeted = false;
    bool sentTold = false;
};

/// The curl handle, the message's bytes and what the conversation showed,
/// for one sending. It runs on a thread of its own: curl waits for the
/// server's reply to the end of the message blocking, and the client's
/// thread goes on meanwhile (a cancel is heard within a second there).
struct SmtpClient::Transfer : CurlRequest
{
    std::shared_ptr<Link> link;
    ListPtr recipients;
    QByteArray from;
    QByteArray data;
    qsizetype offset = 0;
    int percent = -1;
    bool timedOut = false;
    curl_off_t uploaded = 0;

    Command lastCommand = Command::None;
    bool greeted = false;
    bool dataStarted = false;
    bool sendingTold = false;
    bool sentTold = false;
    bool rejected = false;
    QString recipient;
    QString loginRefusal;
    QString refusal;

    void reply(int code, const QString &text)
    {
        if (!greeted) {
            greeted = true;
            link->greeted = true;
            if (code >= 400)
                refusal = text;
            return;
        }
        if (code < 400) {
            if (lastCommand == Command::Data && code == 354) {
                dataStarted = true;
            } else if (lastCommand == Command::Data && dataStarted && !sentTold) {
                sentTold = true;
                link->hold([](SmtpClient &c) { emit c.sent(); });
            }
            return;
        }
        switch (lastCommand) {
        case Command::Auth:
            loginRefusal = text;
            break;
        case Command::Rcpt:
            // Told before the end, as it is heard: curl says QUIT before the sending ends.
            rejected = true;
            refusal = text;
            link->hold([address = recipient](SmtpClient &c) { emit c.addressRejected(address); });
            break;
        case Command::Hello:
        case Command::Mail:
        case Command::Data:
            refusal = text;
            break;
        case Command::None:
        case Command::StartTls:
        case Command::Quit:
            break;
        }
    }

    void conversation(curl_infotype type, const QByteArray &bytes) override
    {
        if (type == CURLINFO_HEADER_OUT) {
            sinceActivity.restart();
            const Command command = commandOf(bytes);
            if (command == Command::None)
                return;
            lastCommand = command;
            if (command == Command::Mail)
                link->hold([](SmtpClient &c) { emit c.preparing(); });
            else if (command == Command::Quit && !link->cancel && !timedOut)
                link->hold([](SmtpClient &c) { emit c.closing(); });
        } else if (type == CURLINFO_HEADER_IN) {
            sinceActivity.restart();
            // A reply of several lines ends with the one that has a blank after its code.
            for (const QByteArray &line : bytes.split('\n')) {
                const QByteArray l = line.trimmed();
                if (l.size() >= 3 && (l.size() == 3 || l.at(3) == ' ')) {
                    bool isNumber = false;
                    const int code = l.first(3).toInt(&isNumber);
                    if (isNumber)
                        reply(code, VisibleText::of(QString::fromUtf8(l)));
                }
            }
        }
    }

    static size_t onRead(char *buffer, size_t size, size_t count, void *self)
    {
        auto *t = static_cast<Transfer *>(self);
        if (t->link->cancel)
            return CURL_READFUNC_ABORT;
        if (!t->sendingTold) {
            t->sendingTold = true;
            t->link->hold([](SmtpClient &c) { emit c.sending(); });
        }
        const qsizetype n = qMin(qsizetype(size * count), t->data.size() - t->offset);
        std::memcpy(buffer, t->data.constData() + t->offset, size_t(n));
        t->offset += n;
        t->sinceActivity.restart();
        const int percent = t->data.isEmpty() ? 100 : int(t->offset * 100 / t->data.size());
        if (percent != t->percent) {
            t->percent = percent;
            t->link->hold([percent](SmtpClient &c) { emit c.progress(percent); });
        }
        return size_t(n);
    }

    /// curl calls this at least once a second, also while it waits for the
    /// reply to the end of the message, which it waits for blocking: the
    /// time-out is kept there too.
    long mayWait(long wantedMs) override { return link->flushHeld(wantedMs); }

    int progressed(curl_off_t, curl_off_t, curl_off_t, curl_off_t upNow) override
    {
        link->flushHeld(0);
        if (upNow != uploaded) {
            uploaded = upNow;
            sinceActivity.restart();
        }
        if (limitMs() > 0 && sinceActivity.hasExpired(limitMs()))
            timedOut = true;
        return link->cancel || timedOut ? 1 : 0;
    }

    /// The end of curl's transfer, in the client's words.
    Ending conclude(CURLcode result)
    {
        Ending e;
        if (result == CURLE_OK) {
            e.end = Ending::End::Sent;
        } else if (link->cancel) {
            e.reason = canceledText();
        } else if (timedOut || result == CURLE_OPERATION_TIMEDOUT) {
            e.reason = timeOutMessage();
        } else if (rejected) {
            e.end = Ending::End::Rejected;
            e.reason = refusal;
        } else if (!loginRefusal.isEmpty() || result == CURLE_LOGIN_DENIED) {
            e.reason = QStringLiteral("Login denied");
            if (!loginRefusal.isEmpty())
                e.reason += QStringLiteral(": ") + loginRefusal;
        } else if (!refusal.isEmpty()) {
            e.end = Ending::End::Refused;
            e.reason = refusal;
        } else {
            e.reason = VisibleText::of(curlText(result));
        }
        e.greeted = greeted;
        e.sentTold = sentTold;
        return e;
    }

    static void run(Transfer &t)
    {
        curl_socket_t connection = CURL_SOCKET_BAD;
        const Ending ending = t.conclude(t.performHere(&connection));
        // A connection curl keeps open is closed with QUIT as the transfer
        // goes, on this thread, after the client has heard the end.
        if (connection != CURL_SOCKET_BAD && ending.greeted && !t.link->cancel && !t.timedOut)
            t.link->hold([](SmtpClient &c) { emit c.closing(); });
        t.link->post([ending](SmtpClient &c) { c.end(ending); }, true);
    }
};

SmtpClient::Security SmtpClient::securityFromNumber(int number)
{
    return number >= int(Security::None) && number <= int(Security::Tls) ? Security(number) : DefaultSecurity;
}

SmtpClient::SmtpClient(QObject *parent) : QObject(parent) {}

SmtpClient::~SmtpClient()
{
    // A sending still going ends on its thread, unheard.
    if (m_link)
        m_link->detach(false);
}

void SmtpClient::setCredentials(const QString &userName, const QString &password)
{
    m_userName = userName;
    m_password = password;
}

void SmtpClient::cancel()
{
    if (!m_busy || m_endQueued)
        return;
    m_cancelRequested = true;
    m_endQueued = true;
    // The transfer's thread is let go at once (curl ends it within a second);
    // what it told before comes first, then the cancel's end.
    Ending ending;
    ending.reason = canceledText();
    if (m_link) {
        ending.greeted = m_link->greeted;
        m_link->detach(true);
        m_link.reset();
    }
    endLater(ending);
}

void SmtpClient::failLater(const QString &message)
{
    m_endQueued = true;
    Ending ending;
    ending.reason = message;
    endLater(ending);
}

void SmtpClient::endLater(const Ending &ending)
{
    QMetaObject::invokeMethod(
        this,
        [this, ending, sending = m_sending] {
            if (m_busy && sending == m_sending)
                end(ending);
        },
        Qt::QueuedConnection);
}

bool SmtpClient::startSend(const MailMessage &message)
{
    // A sending in progress cannot be joined by another on this client.
    if (m_busy)
        return false;
    m_busy = true;
    ++m_sending;
    m_errorMessage.clear();
    m_refused = false;
    m_cancelRequested = false;
    m_endQueued = false;

    if (!usableHost(m_host)) {
        failLater(QStringLiteral("Invalid mail server name: ") + m_host);
        return true;
    }
    if (m_port < MinPort || m_port > MaxPort) {
        failLater(QStringLiteral("Invalid mail server port: ") + QString::number(m_port));
        return true;
    }
    const std::optional<QByteArray> from = envelopeAddress(message.fromAddress());
    if (!from) {
        failLater(QStringLiteral("Invalid sender address: ") + message.fromAddress());
        return true;
    }
    const std::optional<QByteArray> recipient = envelopeAddress(message.recipient());
    if (!recipient) {
        failLater(QStringLiteral("Invalid recipient address: ") + message.recipient());
        return true;
    }

    auto transfer = std::make_unique<Transfer>();
    Transfer &t = *transfer;
    m_link = std::make_shared<Link>(this, m_sending);
    t.link = m_link;
    if (!t.valid()) {
        failLater(QStringLiteral("Out of memory"));
        return true;
    }
    t.from = *from;
    t.recipient = message.recipient().trimmed();
    CurlRequest::append(t.recipients, *recipient);
    t.data = message.compose();
    CURL *e = t.easy();

    QByteArray host = m_host.toUtf8();
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    const QByteArray scheme = m_security == Security::Tls ? "smtps" : "smtp";
    curl_easy_setopt(e, CURLOPT_URL, (scheme + "://" + host + ':' + QByteArray::number(m_port)).constData());
    // Mail goes straight to the server (setUp takes no proxy).
    t.setUp("smtp,smtps");

    const bool login = !m_userName.isEmpty();
    long useSsl = CURLUSESSL_NONE;
    if (m_security == Security::StartTlsIfOffered)
        useSsl = login ? CURLUSESSL_ALL : CURLUSESSL_TRY;
    else if (m_security == Security::StartTlsRequired || m_security == Security::Tls)
        useSsl = CURLUSESSL_ALL;
    curl_easy_setopt(e, CURLOPT_USE_SSL, useSsl);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    t.trust(m_caFile);
    if (login) {
        curl_easy_setopt(e, CURLOPT_USERNAME, m_userName.toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, m_password.toUtf8().constData());
    }

    curl_easy_setopt(e, CURLOPT_MAIL_FROM, t.from.constData());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, t.recipients.get());
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.data.size()));
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::onRead);
    curl_easy_setopt(e, CURLOPT_READDATA, &t);
    // The conversation is followed for its events; it is kept nowhere (the
    // login's data passes here too).
    t.followConversation();
    t.followProgress();
    // Bounds curl's own waits for a reply too (QUIT is waited for inside curl).
    t.limitWaits(m_timeOut);

    t.sinceActivity.start();
    try {
        // The transfer goes with its work, on the worker.
        WorkerThread::run(
            [shared = std::shared_ptr<Transfer>(std::move(transfer))] { Transfer::run(*shared); });
    } catch (const std::system_error &) {
        failLater(QStringLiteral("Out of memory"));
        return true;
    }
    emit opening();
    return true;
}

void SmtpClient::end(const Ending &ending)
{
    using End = Ending::End;
    // Nothing of this sending comes after its end (a slot of finished() may delete the client).
    if (m_link)
        m_link->news.cut();
    m_link.reset();
    m_busy = false;
    m_endQueued = false;

    QPointer<SmtpClient> alive(this);
    const QString &reason = ending.reason;
    switch (ending.end) {
    case End::Sent:
        if (!ending.sentTold)
            emit sent();
        break;
    case End::Error:
        m_errorMessage = reason;
        if (m_cancelRequested)
            emit canceled();
        if (alive)
            emit errorOccurred(reason);
        break;
    case End::Rejected:
        m_errorMessage = reason;
        break;
    case End::Refused:
        m_errorMessage = reason;
        m_refused = true;
        break;
    }
    if (ending.greeted && alive)
        emit closed();
    if (alive)
        emit finished(ending.end == End::Sent);
}
