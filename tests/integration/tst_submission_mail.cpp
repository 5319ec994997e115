/*
 * Drives SubmissionMailer against TestMailServer and checks several things: the parsed message and
 * its SMTP envelope, the run-log and page lines kept in RecordingLog, and the status, sending and
 * progress signals. The fixture sets up one engine and one application in an AppContext over a
 * temporary data root. Each test changes engine, application or MailSetup fields and calls send(),
 * which builds a new SubmissionMailer and waits for its finished signal. Table-driven tests
 * restore all three before every case, so no case leaks into the next. m_server.parsed(n) reads
 * the n-th message received, counting from one across the test.
 */
#include "RecordingLog.h"
#include "SignalWait.h"
#include "TempDataRoot.h"
#include "TestMailServer.h"
#include "submission/RunQuestions.h"
#include "submission/SubmissionSession.h"

#include "engines/EngineLibrary.h"
#include "platform/FlagStore.h"
#include "shell/AppContext.h"
#include "store/Workspace.h"
#include "submission/SubmissionMailer.h"

#include "CoreApplication.h"
#include "store/DataTree.h"
#include "submission/SubmissionSession.h"
#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

// Lower-case hex digest, compared with the sha256 text the server reports for each attachment.
QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

/// The submission e-mail of the site "Tucows" for "My Tool" 1.0 of a company
/// whose contact is contact@company.example, sent to the aiosmtpd server on
/// loopback, with the run log, the site's page and the mail status recorded.
class SubmissionMailTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { SuiteApplication::create(); }
    static void TearDownTestSuite() { SuiteApplication::destroy(); }

    SubmissionMailTest()
    {
        // StartUp comes before any use of the engine library or the session below.
        m_global.StartUp();
        SiteEngine &e = engine();
        e.Name = q("Tucows");
        e.USE_EMAIL = true;
        e.EMAIL_TONAME = q("submit@tucows.example");
        // With the application below, this subject expands to "My Tool 1.0", and the CR LF lines
        // of EMAIL_NEW arrive as "\n" lines in the parsed text.
        e.EMAIL_SUBJECT = q("%APPNAME% %APPVERSION%");
        e.EMAIL_NEW = q("Name: %APPNAME%\r\nVersion: %APPVERSION%");
        e.EMAIL_UPDATE = q("Update of %APPNAME%");
        ApplicationProfile &a = m_workspace.application;
        a.name = q("My Tool");
        a.VERSION = q("1.0");
        a.PATH = file("tool.zip", "PK archive bytes");
        m_workspace.company.CEMAIL = q("contact@company.example");
        setSubmit(q("New"));
        m_setup.SMTPServer = q("127.0.0.1");
        m_setup.EMailAddress = q("author@company.example");
        m_setup.Name = q("Jo Author");
        // m_server is a member built before this body runs, so its port is known here; SetUp then
        // asserts that it started.
        m_setup.Port = m_server.port();
        m_setup.Security = SmtpClient::Security::None;
    }

    void SetUp() override { ASSERT_TRUE(m_server.started()) << m_server.problem().toStdString(); }

    SiteEngine &engine() { return m_global.engineLibrary()->engine(); }

    void setSubmit(const QString &submit)
    {
        // Replaces the whole site list with one Tucows entry whose Submit is "New" or "Update".
        SiteListEntry entry;
        entry.Site = q("Tucows");
        entry.Submit = submit;
        m_global.session().siteList.setEntries({entry});
    }

    /// A file outside the data tree with these bytes; its path.
    QString file(const char *name, const QByteArray &bytes)
    {
        // Files go under outside/, so attachments are read from paths outside the data tree.
        m_root.writeBytes(q("outside/") + q(name), bytes);
        return m_root.file(q("outside/") + q(name));
    }

    /// Sends with a fresh mail window, as the run does for every message.
    bool send(bool isNew, bool copy = false, const std::function<void(SubmissionMailer &)> &prepare = {})
    {
        // The last argument is the path of Sendora.ini in the data root. A test that writes that
        // file changes the message's format.
        SubmissionMailer form(*m_global.engineLibrary(), m_log, m_workspace, m_global.session().siteList,
                              m_setup, m_global.tree().filesDirectory(), m_root.file(q("Sendora.ini")));
        QObject::connect(&form, &SubmissionMailer::mailStatusChanged, &form,
                         [this](const QString &text) { m_status.append(text); });
        QObject::connect(&form, &SubmissionMailer::mailSendingChanged, &form,
                         [this](bool sending) { m_sending.append(sending); });
        // Only positive values are kept, as the highest reached; a test checks that it reaches
        // 100.
        QObject::connect(&form, &SubmissionMailer::mailProgressChanged, &form, [this](int percent) {
            if (percent > 0)
                m_highestPercent = qMax(m_highestPercent, percent);
        });
        // The hook runs after the signals are connected and before sending starts, so it can set
        // skip requests, questions or connections to the client.
        if (prepare)
            prepare(form);
        const std::optional<bool> sent = waitForSignal(form, &SubmissionMailer::finished,
                                                       [&] { form.SendSubmissionMail(isNew, 0, copy); });
        if (!sent)
            ADD_FAILURE() << "the mail did not end";
        return sent.value_or(false);
    }

    QStringList attachmentNames(const QJsonObject &message) const
    {
        QStringList names;
        // Names in the order the parts appear in the message; the tests compare that order.
        for (const QJsonValue &a : message.value(q("attachments")).toArray())
            names.append(a.toObject().value(q("filename")).toString());
        return names;
    }

    static QString closing()
    {
        // Every message that is not a copy ends with five blank-line breaks, the closing text in
        // "\n" lines and a final "\n". E.g. the new-submission text is "Name: My Tool\nVersion:
        // 1.0" followed by this.
        return q("\n\n\n\n\n") + SubmissionMailer::closingText().join(QLatin1Char('\n')) + q("\n");
    }

    TempDataRoot m_root;
    Workspace m_workspace;
    MemoryFlagStore m_flags;
    // Declared after m_root, m_workspace and m_flags because its initializer uses them, and
    // members are built in declaration order.
    AppContext m_global{m_workspace, m_flags, m_root.path()};
    RecordingLog m_log;
    /// The page's lines after those that name the message before it goes out
    /// (its recipient, subject and attachments).
    QStringList events() const
    {
        QStringList lines = m_log.page;
        while (!lines.isEmpty() && (lines.first().startsWith(QStringLiteral("To: ")) ||
                                    lines.first().startsWith(QStringLiteral("Subject: ")) ||
                                    lines.first().startsWith(QStringLiteral("Attachment: "))))
            lines.removeFirst();
        return lines;
    }
    MailSetup m_setup;
    TestMailServer m_server;
    QStringList m_status;
    QList<bool> m_sending;
    int m_highestPercent = 0;

    // The page lines of a delivered message, after the lines that name it.
    const QStringList sentPage{q("Opening SMTP Connection"), q("Preparing Message"),
                               q("Sending Message"),         q("Mail Sent"),
                               q("Closing Connection"),      q("Connection Closed")};
};

} // namespace

TEST_F(SubmissionMailTest, TheMessageOfEachCaseArrivesAsAMailClientShowsIt)
{
    const QString gif = file("icon.gif", "GIF89a bytes");
    const QString ico = file("icon.ico", "ICO bytes");
    const QString shot = file("shot.jpg", "JPEG bytes");
    const QString other = file("readme.txt", "other bytes");
    struct Case
    {
        const char *name;
        std::function<void(SiteEngine &, ApplicationProfile &)> change;
        const char *submit;
        bool isNew;
        bool copy;
        const char *recipient;
        const char *subject;
        QString text;
        QStringList attachments;
        const char *runLog;
    };
    // An update takes its subject from EMAIL_SUBJECT unless EMAIL_SUBJECT_UPDATE is set. The
    // update subject is trimmed, so "  New version %APPVERSION%" gives "New version 1.0", and a
    // blank subject with no update subject falls back to "Submission".
    const Case cases[] = {
        {"new submission",
         {},
         "New",
         true,
         false,
         "submit@tucows.example",
         "My Tool 1.0",
         q("Name: My Tool\nVersion: 1.0") + closing(),
         {},
         "Tucows E-Mailed Information."},
        {"update with its own address, subject from the new one",
         [](SiteEngine &e, ApplicationProfile &) { e.EMAIL_TONAME_UPDATE = q("updates@tucows.example"); },
         "Update",
         false,
         false,
         "updates@tucows.example",
         "My Tool 1.0",
         q("Update of My Tool") + closing(),
         {},
         "Tucows E-Mailed Information."},
        {"update with its own subject",
         [](SiteEngine &e, ApplicationProfile &) {
             e.EMAIL_SUBJECT_UPDATE = q("  New version %APPVERSION%");
         },
         "Update",
         false,
         false,
         "submit@tucows.example",
         "New version 1.0",
         q("Update of My Tool") + closing(),
         {},
         "Tucows E-Mailed Information."},
        {"no subject at all",
         [](SiteEngine &e, ApplicationProfile &) {
             e.EMAIL_SUBJECT = q("   ");
             e.EMAIL_SUBJECT_UPDATE.clear();
         },
         "Update",
         false,
         false,
         "submit@tucows.example",
         "Submission",
         q("Update of My Tool") + closing(),
         {},
         "Tucows E-Mailed Information."},
        {"every attachment, in order",
         [&](SiteEngine &e, ApplicationProfile &a) {
             // Attachments arrive in a fixed order, application, GIF, icon, screenshot, other,
             // whatever order the flags are set in.
             e.EMAIL_ATTACH_OTHER = e.EMAIL_ATTACH_SCREEN = e.EMAIL_ATTACH_ICO = e.EMAIL_ATTACH_GIF = true;
             e.EMAIL_ATTACH_APPLICATION = true;
             a.GIFPATH = gif;
             a.ICOPATH = ico;
             a.SCREENPATH = shot;
             a.OTHERPATH = other;
         },
         "New",
         true,
         false,
         "submit@tucows.example",
         "My Tool 1.0",
         q("Name: My Tool\nVersion: 1.0") + closing(),
         {q("tool.zip"), q("icon.gif"), q("icon.ico"), q("shot.jpg"), q("readme.txt")},
         "Tucows E-Mailed Information."},
        {"the copy: the contact, the site in the subject, no closing text, never the archive",
         [&](SiteEngine &e, ApplicationProfile &a) {
             // The copy goes to the company contact with the site in brackets after the subject
             // and no closing text. The archive is left out even with its flag set, so only the
             // icon remains.
             e.EMAIL_ATTACH_APPLICATION = e.EMAIL_ATTACH_ICO = true;
             a.ICOPATH = ico;
         },
         "New",
         true,
         true,
         "contact@company.example",
         "My Tool 1.0 (Tucows)",
         q("Name: My Tool\nVersion: 1.0\n"),
         {q("icon.ico")},
         "contact@company.example E-Mailed Copy."},
        {"an icon switched on without a file is no error",
         [](SiteEngine &e, ApplicationProfile &a) {
             e.EMAIL_ATTACH_GIF = true;
             // A switched-on attachment with an empty path is skipped and the message still goes
             // out.
             a.GIFPATH.clear();
         },
         "New",
         true,
         false,
         "submit@tucows.example",
         "My Tool 1.0",
         q("Name: My Tool\nVersion: 1.0") + closing(),
         {},
         "Tucows E-Mailed Information."},
        {"script attachment switched on, no mark in the script: the text as usual",
         [](SiteEngine &e, ApplicationProfile &) { e.EMAIL_ATTACH_SCRIPT = true; },
         "New",
         true,
         false,
         "submit@tucows.example",
         "My Tool 1.0",
         q("Name: My Tool\nVersion: 1.0") + closing(),
         {},
         "Tucows E-Mailed Information."},
        {"script with the mark: an empty text and the script as a file",
         [](SiteEngine &e, ApplicationProfile &) {
             e.EMAIL_ATTACH_SCRIPT = true;
             // A script that starts with º is sent as an attachment named snwascript.tmp, with an
             // empty text.
             e.EMAIL_NEW = q("ºName: %APPNAME%\r\nº\r\n");
         },
         "New",
         true,
         false,
         "submit@tucows.example",
         "My Tool 1.0",
         QString(),
         {q("snwascript.tmp")},
         "Tucows E-Mailed Information."},
    };
    // Snapshots taken once; every case starts again from them.
    const SiteEngine engineBefore = engine();
    const ApplicationProfile applicationBefore = m_workspace.application;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine() = engineBefore;
        m_workspace.application = applicationBefore;
        if (c.change)
            c.change(engine(), m_workspace.application);
        setSubmit(q(c.submit));
        m_log = RecordingLog();

        ASSERT_TRUE(send(c.isNew, c.copy)) << m_log.page.join(q(" | ")).toStdString();
        // ++n follows the server's count, since each case delivers exactly one message.
        const QJsonObject message = m_server.parsed(++n);
        const QJsonObject headers = message.value(q("headers")).toObject();
        EXPECT_EQ(headers.value(q("To")).toString(), q(c.recipient));
        EXPECT_EQ(m_server.envelope(n).value(q("rcpt_tos")).toArray(), QJsonArray{q(c.recipient)});
        EXPECT_EQ(headers.value(q("Subject")).toString(), q(c.subject));
        EXPECT_EQ(message.value(q("from_name")).toString(), q("Jo Author"));
        EXPECT_EQ(message.value(q("from_address")).toString(), q("author@company.example"));
        EXPECT_EQ(headers.value(q("X-Mailer")).toString(), q("Sendora 2.17"));
        EXPECT_EQ(headers.value(q("X-Sendora")).toString(), SubmissionMailer::noticeText());
        EXPECT_FALSE(headers.value(q("Date")).toString().isEmpty());
        // The Message-ID ends in the sender's domain, company.example.
        EXPECT_TRUE(headers.value(q("Message-ID")).toString().endsWith(q("@company.example>")));
        EXPECT_EQ(message.value(q("text")).toString(), c.text);
        EXPECT_EQ(attachmentNames(message), c.attachments);
        EXPECT_EQ(message.value(q("defects")).toArray(), QJsonArray());
        // Zero bare line feeds means every line went out ending in CR LF.
        EXPECT_EQ(message.value(q("bare_line_feeds")).toInt(), 0);
        EXPECT_EQ(m_log.runLog, QStringList{q(c.runLog)});
        EXPECT_EQ(events(), sentPage);
        // Before it goes out, the page names the message: recipient, subject, attachments.
        ASSERT_EQ(m_log.page.size(), sentPage.size() + 2 + c.attachments.size());
        EXPECT_TRUE(m_log.page.at(0).startsWith(q("To: ")) && m_log.page.at(0).contains(QLatin1Char('@')));
        EXPECT_TRUE(m_log.page.at(1).startsWith(q("Subject: ")));
        for (qsizetype i = 0; i < c.attachments.size(); ++i)
            EXPECT_TRUE(m_log.page.at(2 + i).startsWith(q("Attachment: ") + c.attachments.at(i) + q(" (")))
                << m_log.page.at(2 + i).toStdString();
    }

    // The attachments arrive byte for byte; the script file holds the
    // expanded script in CR LF lines.
    const QJsonArray all = m_server.parsed(5).value(q("attachments")).toArray();
    const QByteArray expected[] = {"PK archive bytes", "GIF89a bytes", "ICO bytes", "JPEG bytes",
                                   "other bytes"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all.at(i).toObject().value(q("sha256")).toString(), sha256(expected[i])) << i;
    EXPECT_EQ(all.at(1).toObject().value(q("content_type")).toString(), q("image/gif"));
    // Message 9 comes from the script-mark case. The file holds the expanded script in Latin-1,
    // where º is the single byte 0xBA.
    const QJsonObject script = m_server.parsed(9).value(q("attachments")).toArray().at(0).toObject();
    EXPECT_EQ(script.value(q("sha256")).toString(), sha256("\xBAName: My Tool\r\n\xBA\r\n"));
}

TEST_F(SubmissionMailTest, StatusLinesAndProgressBarFollowTheMessageAndItsCopy)
{
    ASSERT_TRUE(send(true));
    // Status lines of a message; sending is reported as true once and then false once.
    EXPECT_EQ(m_status, (QStringList{q("Preparing Email"), q("Preparing to mail to: Tucows"),
                                     q("Preparing Mail"), q("Sending Mail..."), q("Mail Sent")}));
    EXPECT_EQ(m_sending, (QList<bool>{true, false}));
    EXPECT_EQ(m_highestPercent, 100);

    m_status.clear();
    ASSERT_TRUE(send(true, true));
    // For the copy, the status lines name the contact and say "Copy" in place of the plain mail
    // lines.
    EXPECT_EQ(m_status, (QStringList{q("Preparing Email"), q("Preparing to mail to: Tucows"),
                                     q("Preparing Mail Copy To: contact@company.example"),
                                     q("Sending Mail Copy..."), q("Mail Copy Sent")}));
}

TEST_F(SubmissionMailTest, TextBeyondAsciiArrivesIntact)
{
    m_setup.Name = q("Jörg Müller");
    m_workspace.application.name = q("Español Müller");
    // A line of 120 x's follows the script, so the encoded text must be folded to stay within 78
    // characters.
    engine().EMAIL_NEW = q("Name: %APPNAME%\r\nPrice: 10 €? no, 10 EUR\r\n") + QString(120, QLatin1Char('x'));
    ASSERT_TRUE(send(true));
    const QJsonObject message = m_server.parsed();
    EXPECT_EQ(message.value(q("headers")).toObject().value(q("Subject")).toString(), q("Español Müller 1.0"));
    EXPECT_EQ(message.value(q("from_name")).toString(), q("Jörg Müller"));
    EXPECT_EQ(message.value(q("text")).toString(), q("Name: Español Müller\nPrice: 10 €? no, 10 EUR\n") +
                                                       QString(120, QLatin1Char('x')) + closing());
    // US-ASCII is configured; the euro sign needs more than ISO-8859-1.
    EXPECT_EQ(message.value(q("text_charset")).toString(), q("utf-8"));
    // Quoted-printable carries the UTF-8 text; the parser reassembles its folded lines, and no
    // defect may be reported.
    EXPECT_EQ(message.value(q("text_encoding")).toString(), q("quoted-printable"));
    EXPECT_LE(message.value(q("longest_line")).toInt(), 78);
    EXPECT_EQ(message.value(q("defects")).toArray(), QJsonArray());

    // Without the euro sign ISO-8859-1 holds the text.
    engine().EMAIL_NEW = q("Name: %APPNAME%");
    ASSERT_TRUE(send(true));
    const QJsonObject latin = m_server.parsed(2);
    EXPECT_EQ(latin.value(q("text_charset")).toString(), q("iso-8859-1"));
    // Without the euro sign, every character fits ISO-8859-1 and that set is chosen.
    EXPECT_EQ(latin.value(q("text")).toString(), q("Name: Español Müller") + closing());
}

TEST_F(SubmissionMailTest, TheFormatFileChoosesCharacterSetAndUuencodedAttachments)
{
    // This format file switches the message to plain text with uuencoded attachments, and the text
    // goes out as ISO-8859-1.
    m_root.writeBytes(q("Sendora.ini"), "[Setup]\r\nCharSet=1\r\nEncoding=1\r\n");
    engine().EMAIL_ATTACH_APPLICATION = true;
    engine().EMAIL_ATTACH_GIF = true;
    // The explicit length of 9 keeps the leading NUL from cutting the literal short. The GIF holds
    // a NUL, 0xFF, 0x7F and a backtick, and the digest check shows all of them survive uuencoding.
    const QByteArray binary = QByteArray("\x00\xFF\x7F`bytes", 9) + QByteArray(100, '\x01');
    m_workspace.application.GIFPATH = file("icon.gif", binary);
    ASSERT_TRUE(send(true));
    const QJsonObject message = m_server.parsed();
    EXPECT_EQ(message.value(q("content_type")).toString(), q("text/plain"));
    EXPECT_EQ(message.value(q("text_charset")).toString(), q("iso-8859-1"));
    // No MIME attachments at all: both files are uuencoded blocks after the text, archive first.
    EXPECT_TRUE(message.value(q("attachments")).toArray().isEmpty());
    const QJsonArray uu = message.value(q("uu")).toArray();
    ASSERT_EQ(uu.size(), 2);
    EXPECT_EQ(uu.at(0).toObject().value(q("name")).toString(), q("tool.zip"));
    EXPECT_EQ(uu.at(0).toObject().value(q("sha256")).toString(), sha256("PK archive bytes"));
    EXPECT_EQ(uu.at(1).toObject().value(q("name")).toString(), q("icon.gif"));
    EXPECT_EQ(uu.at(1).toObject().value(q("sha256")).toString(), sha256(binary));
    EXPECT_TRUE(message.value(q("text")).toString().startsWith(q("Name: My Tool\nVersion: 1.0") + closing()));
}

TEST_F(SubmissionMailTest, FailuresWriteTheirLines)
{
    struct Case
    {
        const char *name;
        std::function<void()> change;
        QStringList runLog;
        QStringList page;
    };
    // Failures differ in what they write. A blank script gets three run-log lines and no page
    // lines, and an unexpanded variable in the script or the subject gets "SCRIPT ERROR" on the
    // page. A refused recipient writes both logs, while a refused sender or an unreadable
    // attachment writes nothing of its own.
    const Case cases[] = {
        {"no script",
         [this] { engine().EMAIL_NEW = q("  "); },
         {q("No Engine Script For EMAIL Post For: Tucows"), q("Unable to post EMAIL to: Tucows"),
          q("Tucows EMail ERROR!!!")},
         {}},
        {"a script that does not expand",
         [this] { engine().EMAIL_NEW = q("Name: %NOSUCHVARIABLE%"); },
         {q("Unable to post Email to: Tucows")},
         {q("SCRIPT ERROR FOR Tucows")}},
        {"a subject that does not expand stops the message as the script does",
         [this] { engine().EMAIL_SUBJECT = q("%NOSUCHVARIABLE%"); },
         {q("Unable to post Email to: Tucows")},
         {q("SCRIPT ERROR FOR Tucows")}},
        {"a refused recipient",
         [this] { engine().EMAIL_TONAME = q("refuse@tucows.example"); },
         {q("ERROR -> Address Rejected By Server"), q("Tucows EMail ERROR!!!")},
         {q("Opening SMTP Connection"), q("Preparing Message"), q("ERROR -> Address Rejected By Server"),
          q("Closing Connection"), q("Connection Closed")}},
        {"a refused sender: no line of its own",
         [this] { m_setup.EMailAddress = q("refuse@company.example"); },
         {},
         {q("Opening SMTP Connection"), q("Preparing Message"), q("Closing Connection"),
          q("Connection Closed")}},
        {"an attachment that cannot be read: no line of its own",
         [this] {
             engine().EMAIL_ATTACH_APPLICATION = true;
             m_workspace.application.PATH = m_root.file(q("outside/missing.zip"));
         },
         {},
         {}},
    };
    const SiteEngine engineBefore = engine();
    const ApplicationProfile applicationBefore = m_workspace.application;
    const MailSetup setupBefore = m_setup;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine() = engineBefore;
        m_workspace.application = applicationBefore;
        m_setup = setupBefore;
        m_log = RecordingLog();
        c.change();
        EXPECT_FALSE(send(true));
        EXPECT_EQ(m_log.runLog, c.runLog);
        EXPECT_EQ(events(), c.page);
    }
    // Not one message arrived in any failing case.
    EXPECT_EQ(m_server.messageCount(), 0);

    // Nothing listens at the port: the error says where it tried.
    engine() = engineBefore;
    m_workspace.application = applicationBefore;
    m_setup = setupBefore;
    m_setup.Port = unusedLoopbackPort();
    m_log = RecordingLog();
    EXPECT_FALSE(send(true));
    EXPECT_EQ(m_log.runLog, (QStringList{q("SMTP Error"), q("Tucows EMail ERROR!!!")}));
    ASSERT_EQ(events().size(), 2);
    // The error names the host and the exact port it tried.
    EXPECT_TRUE(
        events().at(1).startsWith(q("ERROR -> Failed to connect to 127.0.0.1 port %1").arg(m_setup.Port)))
        << events().at(1).toStdString();
}

TEST_F(SubmissionMailTest, SkipBeforeSendingSendsNothing)
{
    // A skip requested before sending ends the mail with false before any page line or SMTP
    // command.
    EXPECT_FALSE(
        send(true, false, [](SubmissionMailer &form) { form.setSkipRequested([] { return true; }); }));
    EXPECT_TRUE(m_log.page.isEmpty());
    EXPECT_TRUE(m_server.commands().isEmpty());
}

TEST_F(SubmissionMailTest, SkipDuringTheDataAndATimeOutFailTheMessage)
{
    TestMailServer::Options stallData;
    stallData.stall = TestMailServer::Stall::Data;
    const TestMailServer slow(stallData);
    ASSERT_TRUE(slow.started());
    m_setup.Port = slow.port();
    EXPECT_FALSE(send(true, false, [](SubmissionMailer &form) {
        // The cancel goes to the mailer's own client 300 ms after DATA starts; the mailer's page
        // and status then report it as a send error.
        QObject::connect(&form.client(), &SmtpClient::sending, &form,
                         [&form] { QTimer::singleShot(300, &form, [&form] { form.client().cancel(); }); });
    }));
    EXPECT_EQ(events(), (QStringList{q("Opening SMTP Connection"), q("Preparing Message"),
                                     q("Sending Message"), q("MailSend Operation Canceled!"),
                                     q("ERROR -> Operation has been canceled"), q("Connection Closed")}));
    EXPECT_EQ(m_log.runLog, (QStringList{q("SMTP Error"), q("Tucows EMail ERROR!!!")}));
    EXPECT_EQ(m_status.last(), q("Mail Send Error"));
    EXPECT_EQ(slow.messageCount(), 0);

    TestMailServer::Options stallGreeting;
    stallGreeting.stall = TestMailServer::Stall::Greeting;
    const TestMailServer silent(stallGreeting);
    ASSERT_TRUE(silent.started());
    m_setup.Port = silent.port();
    // m_status is not cleared; only its last line was checked above.
    m_log = RecordingLog();
    // The time-out of the settings (SMTPTimeOut) reaches the client.
    m_setup.TimeOut = 1;
    EXPECT_FALSE(send(true, false));
    EXPECT_EQ(events(),
              (QStringList{q("Opening SMTP Connection"), q("ERROR -> No answer from the server for 1 s")}));
    EXPECT_EQ(m_log.runLog, (QStringList{q("SMTP Error"), q("Tucows EMail ERROR!!!")}));
}

TEST_F(SubmissionMailTest, AnEmptyServerLetsTheUserFillInTheSetup)
{
    const quint16 port = m_setup.Port;
    // An empty server makes the mailer ask editMailSetup once. The stub fills in the server and
    // checks that the port it received is the configured one.
    m_setup.SMTPServer.clear();
    // The user fills in the server when the mail setup dialog comes up.
    class SetupQuestions : public RunQuestions
    {
    public:
        explicit SetupQuestions(quint16 port) : m_port(port) {}
        void editMailSetup(MailSetup &setup) override
        {
            ++asked;
            setup.SMTPServer = q("127.0.0.1");
            EXPECT_EQ(setup.Port, m_port);
        }
        // Every other question is answered with a refusal, a cancel or nothing, so only
        // editMailSetup can let the mail go out.
        bool fillMailSettings() override { return false; }
        void refuse(Refusal, const QString &) override {}
        bool confirmRun(const VerificationFigures &) override { return false; }
        bool confirmCancel() override { return false; }
        void offerReport(const QString &, const RunFigures &) override {}
        void passwordNotice(const PasswordNotice &) override {}
        Reply ask(const QString &) override { return Reply::Cancel; }
        bool attempt(const std::function<void()> &) override { return false; }
        void showError(const QString &, const QString &) override {}

        int asked = 0;

    private:
        quint16 m_port;
    } questions(port);
    EXPECT_TRUE(send(true, false, [&](SubmissionMailer &form) { form.setQuestions(&questions); }));
    EXPECT_EQ(questions.asked, 1);
    EXPECT_EQ(m_server.messageCount(), 1);
}

TEST_F(SubmissionMailTest, AFiveMegabyteArchiveArrivesWhole)
{
    // 5 MiB divides by 4, so fillRange writes every byte as quint32 words. Seed 11 makes the
    // content the same on every run.
    QByteArray archive(5 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(11);
    generator.fillRange(reinterpret_cast<quint32 *>(archive.data()), archive.size() / 4);
    m_workspace.application.PATH = file("big.zip", archive);
    engine().EMAIL_ATTACH_APPLICATION = true;
    ASSERT_TRUE(send(true));
    EXPECT_EQ(m_highestPercent, 100);
    const QJsonArray attachments = m_server.parsed().value(q("attachments")).toArray();
    ASSERT_EQ(attachments.size(), 1);
    // The whole archive arrives, with size and digest both equal to the file's.
    EXPECT_EQ(attachments.at(0).toObject().value(q("size")).toInt(), archive.size());
    EXPECT_EQ(attachments.at(0).toObject().value(q("sha256")).toString(), sha256(archive));
}
