/*
 * Builds one submission e-mail from the selected engine, the workspace's application and company,
 * and one site list row. It then either sends the message through its own SMTP client or, in a dry
 * run, writes the composed message to the site's page. SendSubmissionMail sets m_busy and calls
 * build, then ends in one of three ways: a queued finishLater(false) when build refuses, a queued
 * finishLater for a dry run, or startSend, whose client finished signal reaches sent. The
 * constructor turns each client event into a line on the open report page. The error and
 * address-rejected events set m_sendFailed, which sent reads to choose the run log line and the
 * result. m_busy is cleared either in finishLater's queued call or in sent, each time next to the
 * emitted finished().
 */
#include "SubmissionMailer.h"

#include "RunExpansion.h"
#include "RunQuestions.h"
#include "SiteList.h"
#include "SubmissionLog.h"
#include "engines/EngineLibrary.h"
#include "engines/TextHelpers.h"
#include "platform/AnsiText.h"
#include "platform/DataFiles.h"
#include "platform/IniFile.h"
#include "store/Workspace.h"

#include <QCoreApplication>
#include <QDir>

#include <exception>

#ifndef SENDORA_HOME_PAGE
#define SENDORA_HOME_PAGE "https://www.sendora.com/"
#endif

namespace {

/// The character that tells a script meant to go as an attached file (º).
const QChar ScriptMark(0xBA);

/// "Attachment: " with the name the recipient sees and the size in bytes.
QString attachmentLine(const MailMessage::Attachment &attachment, const QString &note = {})
{
    // With a 1024-byte attachment named "app.zip" and the note ", left out below", this gives
    // "Attachment: app.zip (1024 bytes, left out below)". The size is the length of the data held
    // in memory.
    return QStringLiteral("Attachment: ") + attachment.name + QStringLiteral(" (") +
           QString::number(attachment.data.size()) + QStringLiteral(" bytes") + note + QLatin1Char(')');
}

} // namespace

MailFormat MailFormat::read(const QString &iniFile)
{
    MailFormat format;
    // A missing file returns the defaults unchanged (US-ASCII, MIME) without opening anything.
    if (!DataFiles::exists(iniFile))
        return format;
    const IniFile ini(iniFile);
    const QString section = QStringLiteral("Setup");
    // Only the value 1 switches a setting. For example, CharSet=2 or a missing key keeps US-ASCII,
    // because readInteger falls back to 0.
    if (ini.readInteger(section, QStringLiteral("CharSet"), 0) == 1)
        format.charSet = MailMessage::CharSet::Latin1;
    if (ini.readInteger(section, QStringLiteral("Encoding"), 0) == 1)
        format.encoding = MailMessage::Encoding::UUCode;
    return format;
}

QString MailFormat::programIniFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Sendora.ini"));
}

SubmissionMailer::SubmissionMailer(EngineLibrary &engines, SubmissionLog &log, const Workspace &workspace,
                                   const SiteList &siteList, MailSetup &setup, const QString &filesDirectory,
                                   const QString &formatFile, QObject *parent)
    : QObject(parent), m_engines(engines), m_log(log), m_workspace(workspace), m_siteList(siteList),
      m_setup(setup), m_filesDirectory(filesDirectory)
{
    // A format file that cannot be read leaves the defaults: it only refines the mail.
    try {
        // An empty formatFile falls back to the ini file in the program's directory. Anything read
        // throws is swallowed, so construction never fails on the format.
        m_format = MailFormat::read(formatFile.isEmpty() ? MailFormat::programIniFile() : formatFile);
    } catch (const std::exception &) {
    }
    // The format goes into m_message once, here. build never sets it again, so every message of
    // this mailer uses the same character set and encoding.
    m_message.setCharSet(m_format.charSet);
    m_message.setEncoding(m_format.encoding);

    // Each progress event of the client becomes a line on the report page opened by
    // BeginSitePage("EMAIL"), so a page must be open while the client runs.
    connect(&m_client, &SmtpClient::opening, this,
            [this] { addLogLine(QStringLiteral("Opening SMTP Connection")); });
    connect(&m_client, &SmtpClient::preparing, this,
            [this] { addLogLine(QStringLiteral("Preparing Message")); });
    connect(&m_client, &SmtpClient::sending, this, [this] { addLogLine(QStringLiteral("Sending Message")); });
    connect(&m_client, &SmtpClient::progress, this, &SubmissionMailer::mailProgressChanged);
    connect(&m_client, &SmtpClient::sent, this, [this] {
        addLogLine(QStringLiteral("Mail Sent"));
        // The progress bar goes back to 0 both after the message is sent and after the connection
        // closes.
        emit mailProgressChanged(0);
    });
    connect(&m_client, &SmtpClient::closing, this,
            [this] { addLogLine(QStringLiteral("Closing Connection")); });
    connect(&m_client, &SmtpClient::closed, this, [this] {
        addLogLine(QStringLiteral("Connection Closed"));
        emit mailProgressChanged(0);
    });
    connect(&m_client, &SmtpClient::canceled, this,
            [this] { addLogLine(QStringLiteral("MailSend Operation Canceled!")); });
    // The full message goes to the site's page, and only "SMTP Error" goes to the run log. The
    // flag makes sent report a failure whatever the finished signal carries.
    connect(&m_client, &SmtpClient::errorOccurred, this, [this](const QString &message) {
        addLogLine(QStringLiteral("ERROR -> ") + message);
        m_log.AddRunLogLine(QStringLiteral("SMTP Error"));
        m_sendFailed = true;
    });
    // Unlike a general error, a refused address writes the same line to both the site's page and
    // the run log.
    connect(&m_client, &SmtpClient::addressRejected, this, [this] {
        const QString line = QStringLiteral("ERROR -> Address Rejected By Server");
        addLogLine(line);
        m_log.AddRunLogLine(line);
        m_sendFailed = true;
    });
    // The client's finished signal is the only way a real send reaches sent and, through it,
    // finished().
    connect(&m_client, &SmtpClient::finished, this, &SubmissionMailer::sent);
}

QString SubmissionMailer::programTitle()
{
    return QStringLiteral("Sendora " SENDORA_VERSION);
}

QString SubmissionMailer::noticeText()
{
    return QStringLiteral("This message was sent by Sendora, a Delmora HQ product.");
}

QStringList SubmissionMailer::closingText()
{
    return {QStringLiteral("This shareware submission was auto-submitted by Sendora, a Delmora HQ product."),
            QStringLiteral("Sendora submits software to download sites by HTTP, FTP and e-mail."),
            QStringLiteral("Find out more about Sendora at " SENDORA_HOME_PAGE)};
}

void SubmissionMailer::setStatus(const QString &text)
{
    emit mailStatusChanged(text);
}

void SubmissionMailer::addLogLine(const QString &text)
{
    m_log.AddLogLine(text);
}

void SubmissionMailer::SendSubmissionMail(bool isNew, int row, bool copy)
{
    // A call made while a message is in progress is dropped without a finished() of its own.
    if (m_busy)
        return;
    // The flag is set before build, which may show the mail setup dialog, so a second call
    // arriving meanwhile returns at once.
    m_busy = true;
    // An error on the way (an attachment that cannot be read) ends the message
    // without a line of its own.
    try {
        if (!build(isNew, row, copy)) {
            // finished() is queued rather than emitted here, so the caller always receives it
            // after SendSubmissionMail has returned, as it does on the asynchronous send path.
            finishLater(false);
        } else if (m_dryRun) {
            finishLater(writeDryRun());
        } else {
            describeMessage();
            // The progress bar is shown before startSend. The sent handler hides it again when the
            // client finishes.
            emit mailSendingChanged(true);
            m_client.startSend(m_message);
        }
    } catch (const std::exception &) {
        // An exception from build, for example an attachment file that cannot be read, ends the
        // message as a failure. No line is written for it.
        finishLater(false);
    }
}

void SubmissionMailer::finishLater(bool ok)
{
    QMetaObject::invokeMethod(
        this,
        [this, ok] {
            // The flag is cleared in the same queued call that emits finished(), so busy() stays
            // true until the caller hears the result.
            m_busy = false;
            emit finished(ok);
        },
        Qt::QueuedConnection);
}

bool SubmissionMailer::build(bool isNew, int row, bool copy)
{
    const SiteEngine &engine = m_engines.engine();
    const QString site = engine.Name;
    // m_site, m_copy and m_contact are kept for sent, which names the site or the contact in the
    // run log after the send completes.
    m_site = site;
    m_copy = copy;
    setStatus(QStringLiteral("Preparing Email"));
    setStatus(QStringLiteral("Preparing to mail to: ") + site);

    {
        // The setup dialog is offered only when sending for real and a RunQuestions object was
        // set. The m_setup it edits is what the client is configured from below.
        if (m_setup.SMTPServer.isEmpty() && m_questions && !m_dryRun)
            m_questions->editMailSetup(m_setup);

        const QList<SiteListEntry> &entries = m_siteList.entries();
        // An out-of-range row refuses the message without writing any log line.
        if (row < 0 || row >= entries.size())
            return false;
        const SiteListEntry &entry = entries.at(row);
        const QString contact = m_workspace.company.CEMAIL;
        m_contact = contact;

        // The addresses are used as the engine gives them, never expanded.
        QString recipient = engine.EMAIL_TONAME;
        // A copy always goes to the company contact. An update goes to EMAIL_TONAME_UPDATE when
        // that is set. Everything else goes to EMAIL_TONAME. For example, an update whose update
        // address is empty falls back to EMAIL_TONAME.
        if (copy)
            recipient = contact;
        else if (!isNew && !engine.EMAIL_TONAME_UPDATE.isEmpty())
            recipient = engine.EMAIL_TONAME_UPDATE;

        const QString unable = QStringLiteral("Unable to post Email to: ") + site;
        // scriptError writes the run log and page lines and returns false, so each failure point
        // can simply return its result.
        const auto scriptError = [&] {
            m_log.AddRunLogLine(unable);
            addLogLine(QStringLiteral("SCRIPT ERROR FOR ") + site);
            return false;
        };

        // A subject that cannot be expanded stops the message as a body does:
        // the site would get a subject full of variables otherwise.
        const QString subjectTemplate =
            TrimLeadingBlanks(isNew || engine.EMAIL_SUBJECT_UPDATE.isEmpty() ? engine.EMAIL_SUBJECT
                                                                             : engine.EMAIL_SUBJECT_UPDATE);
        // The update subject is used only for an update whose EMAIL_SUBJECT_UPDATE is set. An
        // empty chosen template leaves the fixed subject "Submission".
        QString subject = QStringLiteral("Submission");
        if (!subjectTemplate.isEmpty()) {
            const std::optional<QString> expanded = expandForRun(m_engines, subjectTemplate);
            if (!expanded)
                return scriptError();
            subject = *expanded;
        }
        if (copy)
            subject += QStringLiteral(" (") + entry.Site + QLatin1Char(')');

        // Sender and connection settings are copied from m_setup for every message, after any edit
        // made through the setup dialog above.
        m_message.setFrom(m_setup.EMailAddress, m_setup.Name);
        m_client.setHost(m_setup.SMTPServer);
        m_client.setPort(m_setup.Port);
        m_client.setSecurity(m_setup.Security);
        m_client.setCredentials(m_setup.UserName, m_setup.Password);
        m_client.setTimeOut(m_setup.TimeOut);

        setStatus(copy ? QStringLiteral("Preparing Mail Copy To: ") + contact
                       : QStringLiteral("Preparing Mail"));
        m_message.setBody(QString());

        // Which script is used depends on the entry's Submit text, not on the isNew argument,
        // which only selects the address and the subject.
        const QString script = TrimLeadingBlanks(
            entry.Submit == SiteListEntry::newText() ? engine.EMAIL_NEW : engine.EMAIL_UPDATE);
        if (script.isEmpty()) {
            // A missing script writes three run log lines and nothing on the site's page.
            m_log.AddRunLogLine(QStringLiteral("No Engine Script For EMAIL Post For: ") + site);
            m_log.AddRunLogLine(QStringLiteral("Unable to post EMAIL to: ") + site);
            m_log.AddRunLogLine(site + QStringLiteral(" EMail ERROR!!!"));
            return false;
        }
        const std::optional<QString> expanded = expandForRun(m_engines, script);
        if (!expanded)
            return scriptError();

        QStringList body = AnsiText::splitLines(*expanded);
        // The submission gets four empty lines and then the three closing lines. The copy gets
        // only the expanded script. Lines are joined with CRLF.
        if (!copy)
            body << QString() << QString() << QString() << QString() << closingText();
        QString text = body.join(QStringLiteral("\r\n"));

        const ApplicationProfile &application = m_workspace.application;
        if (engine.EMAIL_ATTACH_SCRIPT) {
            // A script marked with º goes as a file of its own, the message's text empty.
            QByteArray lines;
            // The attachment bytes are built only when the expanded script contains the º mark.
            // Each line is encoded on its own and ends in CRLF.
            if (expanded->contains(ScriptMark)) {
                for (const QString &line : AnsiText::splitLines(*expanded))
                    lines += AnsiText::encode(line) + "\r\n";
            }
            if (m_dryRun) {
                // The file is not written: the attachment is what it would hold.
                if (expanded->contains(ScriptMark)) {
                    // A dry run attaches the bytes under the file's name without touching the
                    // disk. Without the mark, nothing is attached.
                    m_message.addAttachment(scriptFileName(), lines);
                    text.clear();
                }
            } else {
                const QString scriptFile = QDir(m_filesDirectory).filePath(scriptFileName());
                // The previous file is removed first, so an unmarked script leaves no file and a
                // file from an earlier message is not attached.
                DataFiles::remove(scriptFile);
                if (expanded->contains(ScriptMark))
                    DataFiles::write(scriptFile, lines);
                // The script is attached, and the text cleared, only when the file exists after
                // the write.
                if (DataFiles::exists(scriptFile)) {
                    m_message.addAttachment(DataFiles::resolve(scriptFile));
                    text.clear();
                }
            }
        }
        // The application file goes with the submission only, never with the copy, and it is added
        // even if its path is empty.
        if (engine.EMAIL_ATTACH_APPLICATION && !copy)
            m_message.addAttachment(application.PATH);
        const std::pair<bool, QString> files[] = {
            {engine.EMAIL_ATTACH_GIF, application.GIFPATH},
            {engine.EMAIL_ATTACH_ICO, application.ICOPATH},
            {engine.EMAIL_ATTACH_SCREEN, application.SCREENPATH},
            {engine.EMAIL_ATTACH_OTHER, application.OTHERPATH},
        };
        for (const auto &[on, path] : files) {
            // Each optional file is attached only when its engine flag is set and the application
            // has a path for it. Empty paths are passed over.
            if (on && !path.isEmpty())
                m_message.addAttachment(path);
        }

        setStatus(copy ? QStringLiteral("Sending Mail Copy...") : QStringLiteral("Sending Mail..."));
        // Skip is checked last, after the attachments are gathered. It refuses the message without
        // a line, and the caller's finishLater(false) ends it.
        if (m_skipRequested && m_skipRequested())
            return false;

        // The header lines are cleared first, so exactly these two header lines are added each
        // time build reaches this point.
        m_message.clearHeaderLines();
        m_message.addHeaderLine(QStringLiteral("X-Mailer: ") + programTitle());
        m_message.addHeaderLine(QStringLiteral("X-Sendora: ") + noticeText());
        // The failure flag is reset before every send, so an error event from an earlier send does
        // not fail this one.
        m_sendFailed = false;
        m_message.setRecipient(recipient);
        m_message.setSubject(subject);
        m_message.setBody(text);
        return true;
    }
}

// A dry run always succeeds. The server line shows host, port and login name but never the
// password.
bool SubmissionMailer::writeDryRun()
{
    addLogLine(QStringLiteral("[Dry run: this message was not sent]"));
    QString server = QStringLiteral("Mail server: ") + m_client.host() + QLatin1Char(':') +
                     QString::number(m_client.port());
    if (!m_setup.UserName.isEmpty())
        server += QStringLiteral(", login ") + m_setup.UserName;
    addLogLine(server);
    addLogLine(QStringLiteral("MAIL FROM: <") + m_message.fromAddress() + QLatin1Char('>'));
    addLogLine(QStringLiteral("RCPT TO: <") + m_message.recipient() + QLatin1Char('>'));
    // The attachments are listed; the message shows their parts without their data.
    MailMessage shown = m_message;
    shown.clearAttachments();
    for (const MailMessage::Attachment &attachment : m_message.attachments()) {
        addLogLine(attachmentLine(attachment, QStringLiteral(", left out below")));
        shown.addAttachment(attachment.name, QByteArray());
    }
    // compose() returns encoded bytes. They are decoded and split so that each line of the message
    // becomes one page line.
    for (const QString &line : AnsiText::splitLines(AnsiText::decode(shown.compose())))
        addLogLine(line);
    return true;
}

void SubmissionMailer::describeMessage()
{
    // The recipient, subject and each attachment's size are written before the client's own event
    // lines.
    addLogLine(QStringLiteral("To: ") + m_message.recipient());
    addLogLine(QStringLiteral("Subject: ") + m_message.subject());
    for (const MailMessage::Attachment &attachment : m_message.attachments())
        addLogLine(attachmentLine(attachment));
}

void SubmissionMailer::sent(bool ok)
{
    // A finished signal that arrives when no message is in progress, for example a second one, is
    // ignored.
    if (!m_busy)
        return;
    m_busy = false;
    emit mailSendingChanged(false);
    const QString &site = m_site;
    const QString &contact = m_contact;
    // A flagged failure takes precedence over the client's ok. The run log names the contact for a
    // copy and the site otherwise, for example "Contact EMail ERROR!!!".
    if (m_sendFailed) {
        setStatus(QStringLiteral("Mail Send Error"));
        m_log.AddRunLogLine((m_copy ? contact : site) + QStringLiteral(" EMail ERROR!!!"));
        emit finished(false);
        return;
    }
    // A refusal of the server other than of the recipient ends the message
    // with the event lines written so far.
    if (!ok) {
        emit finished(false);
        return;
    }
    // Only a message that ends with ok and no flagged failure writes its success line to the run
    // log.
    if (!m_copy) {
        setStatus(QStringLiteral("Mail Sent"));
        m_log.AddRunLogLine(site + QStringLiteral(" E-Mailed Information."));
    } else {
        setStatus(QStringLiteral("Mail Copy Sent"));
        m_log.AddRunLogLine(contact + QStringLiteral(" E-Mailed Copy."));
    }
    emit finished(true);
}
