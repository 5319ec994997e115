#pragma once

#include "MailSetup.h"
#include "platform/MailMessage.h"
#include "platform/SmtpClient.h"

#include <QObject>
#include <QString>

#include <functional>

class SubmissionLog;
class EngineLibrary;
class RunQuestions;
class SiteList;
class Workspace;

/// The character set and encoding of the submission e-mails, from the
/// optional "Sendora.ini" beside the program (section "Setup", keys "CharSet":
/// 0 US-ASCII, 1 ISO-8859-1, and "Encoding": 0 MIME, 1 UUCode; both 0 when
/// absent or any other value). The program reads the file and never writes it.
struct MailFormat
{
    MailMessage::CharSet charSet = MailMessage::CharSet::UsAscii;
    MailMessage::Encoding encoding = MailMessage::Encoding::Mime;

    static MailFormat read(const QString &iniFile);
    /// "Sendora.ini" in the program's directory.
    static QString programIniFile();
};

/// One submission e-mail (or its copy to the company's contact): builds the
/// message from the current engine, the application and the site list entry,
/// sends it through its client and writes what happens to the site's report page
/// and the run log. The run creates one for every message between
/// BeginSitePage("EMAIL") and EndSitePage and frees it after finished(); Skip
/// calls client().cancel() meanwhile. What the message needs of the engine
/// is taken when it starts. The Submit page follows the signals (mail
/// status line, progress bar shown only while a message goes out).
class SubmissionMailer : public QObject
{
    Q_OBJECT

public:
    /// Reads the mail format from `formatFile` (the program's "Sendora.ini"
    /// when empty); `filesDirectory` is where "snwascript.tmp" is written.
    SubmissionMailer(EngineLibrary &engines, SubmissionLog &log, const Workspace &workspace,
                     const SiteList &siteList, MailSetup &setup, const QString &filesDirectory,
                     const QString &formatFile = {}, QObject *parent = nullptr);

    /// The client of this message; its events reach the report page and the run log.
    SmtpClient &client() { return m_client; }

    /// Builds the submission (new or update) for site list entry `row`, or
    /// with `copy` its copy to the company's contact, and starts sending it;
    /// finished() follows from the event loop, true when the server took the
    /// message.
    void SendSubmissionMail(bool isNew, int row, bool copy);
    bool busy() const { return m_busy; }

    /// A dry run: SendSubmissionMail writes the message it would send (server,
    /// sender, recipient and the message as composed, attachments listed by
    /// name and size) to the site's page instead of sending it, and succeeds.
    /// Nothing is written outside the report; the mail password is never shown.
    void setDryRun(bool on) { m_dryRun = on; }

    /// Asked to let the user fill in the setup when its server is empty at
    /// sending time (the window shows the mail setup dialog).
    void setQuestions(RunQuestions *questions) { m_questions = questions; }
    /// The run's Skip request, read just before the message goes out.
    void setSkipRequested(std::function<bool()> skipRequested) { m_skipRequested = std::move(skipRequested); }
    const MailFormat &format() const { return m_format; }

    /// "Sendora 2.17": the X-Mailer of every message.
    static QString programTitle();
    /// The notice of the X-Sendora header line.
    static QString noticeText();
    /// The three lines that close a submission (not its copy).
    static QStringList closingText();
    /// The file the script goes in when it is attached.
    static QString scriptFileName() { return QStringLiteral("snwascript.tmp"); }

signals:
    /// The Submit page's mail status line ("Sending Mail...").
    void mailStatusChanged(const QString &text);
    /// The mail progress bar's percent.
    void mailProgressChanged(int percent);
    /// The mail progress bar is shown (true) while a message goes out, hidden after.
    void mailSendingChanged(bool sending);
    /// The message started by SendSubmissionMail ended.
    void finished(bool ok);

private:
    SmtpClient m_client;
    /// The message being built.
    MailMessage m_message;
    /// Set by the error and address-rejected events during a sending.
    bool m_sendFailed = false;

    /// Builds the message; false when it cannot go out.
    bool build(bool isNew, int row, bool copy);
    void sent(bool ok);
    void finishLater(bool ok);
    bool writeDryRun();
    /// The site's page names the message before it goes out: the recipient,
    /// the subject and each attachment's name and size (never a password).
    void describeMessage();
    void setStatus(const QString &text);
    void addLogLine(const QString &text);

    EngineLibrary &m_engines;
    SubmissionLog &m_log;
    const Workspace &m_workspace;
    const SiteList &m_siteList;
    MailSetup &m_setup;
    QString m_filesDirectory;
    MailFormat m_format;
    RunQuestions *m_questions = nullptr;
    std::function<bool()> m_skipRequested;
    bool m_dryRun = false;
    bool m_busy = false;
    /// The message in progress: the engine's name, a copy or not, the contact.
    QString m_site;
    bool m_copy = false;
    QString m_contact;
};
